// Unsigned integer arithmetic wider than 64 bits, from 64-bit operations
// alone: every target has those, where a 128-bit integer type is missing on
// 32-bit ones. Used by the software extended arithmetic and its sine.
#pragma once

#include <bit>
#include <cstdint>

namespace ondavel::wide {

// A 128-bit unsigned value, hi * 2^64 + lo.
struct U128 {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
};

// The full 128-bit product of two 64-bit values.
inline U128 MulWide(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
  const std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  // The middle sum has at most 34 bits: it cannot overflow.
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  return U128{p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32),
              (middle << 32) | (p00 & 0xFFFFFFFFu)};
}

// (hi * 2^64 + lo) / d for hi < d (so that the quotient fits in 64 bits);
// the remainder goes to *remainder. Long division by 32-bit digits with the
// divisor normalised, after Knuth's algorithm D for two digits.
inline std::uint64_t DivideWide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                                std::uint64_t* remainder) {
  constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
  const int s = std::countl_zero(d);
  d <<= s;
  const std::uint64_t d1 = d >> 32, d0 = d & 0xFFFFFFFFu;
  const std::uint64_t n32 = s == 0 ? hi : (hi << s) | (lo >> (64 - s));
  const std::uint64_t n10 = lo << s;
  const std::uint64_t n1 = n10 >> 32, n0 = n10 & 0xFFFFFFFFu;

  std::uint64_t q1 = n32 / d1;
  std::uint64_t rhat = n32 - q1 * d1;
  while (q1 >= kBase || q1 * d0 > ((rhat << 32) | n1)) {
    --q1;
    rhat += d1;
    if (rhat >= kBase) break;
  }
  const std::uint64_t n21 = (n32 << 32) + n1 - q1 * d;

  std::uint64_t q0 = n21 / d1;
  rhat = n21 - q0 * d1;
  while (q0 >= kBase || q0 * d0 > ((rhat << 32) | n0)) {
    --q0;
    rhat += d1;
    if (rhat >= kBase) break;
  }
  *remainder = ((n21 << 32) + n0 - q0 * d) >> s;
  return (q1 << 32) + q0;
}

// x shifted right by n (0..), with every bit shifted out folded into bit 0
// ("sticky"), so that rounding still sees that something was lost.
inline U128 ShiftRightSticky(U128 x, int n) {
  if (n <= 0) return x;
  if (n >= 128) return U128{0, (x.hi | x.lo) != 0 ? 1u : 0u};
  std::uint64_t lost;
  if (n >= 64) {
    lost = x.lo | (n > 64 ? x.hi << (128 - n) : 0);
    x = U128{0, n == 64 ? x.hi : x.hi >> (n - 64)};
  } else {
    lost = x.lo << (64 - n);
    x = U128{x.hi >> n, (x.lo >> n) | (x.hi << (64 - n))};
  }
  if (lost != 0) x.lo |= 1;
  return x;
}

inline U128 ShiftLeft(U128 x, int n) {
  if (n <= 0) return x;
  if (n >= 128) return U128{};
  if (n >= 64) return U128{x.lo << (n - 64), 0};
  return U128{(x.hi << n) | (x.lo >> (64 - n)), x.lo << n};
}

inline U128 Add(U128 a, U128 b, std::uint64_t* carry = nullptr) {
  const std::uint64_t lo = a.lo + b.lo;
  const std::uint64_t c0 = lo < a.lo ? 1 : 0;
  const std::uint64_t hi1 = a.hi + b.hi;
  const std::uint64_t hi = hi1 + c0;
  if (carry) *carry = (hi1 < a.hi || hi < hi1) ? 1 : 0;
  return U128{hi, lo};
}

// a - b for a >= b.
inline U128 Sub(U128 a, U128 b) {
  return U128{a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo};
}

inline bool Less(U128 a, U128 b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; }

inline int CountLeadingZeros(U128 x) {
  return x.hi != 0 ? std::countl_zero(x.hi) : 64 + std::countl_zero(x.lo);
}

}  // namespace ondavel::wide
