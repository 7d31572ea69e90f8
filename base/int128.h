// Integers wider than 64 bits from 64-bit operations alone. Compilers provide
// a 128-bit type on some 64-bit targets only (not on i386, 32-bit ARM or
// wasm32, not with MSVC), and the program must compute the same on every one:
//  - wide::U128 and its helpers: unsigned 128-bit values for the software
//    extended arithmetic and its sine (model/);
//  - TInt128: a signed 128-bit integer for the canvas's clipping of lines whose
//    end points lie far outside the area, where a product of two coordinates
//    needs more than 64 bits (platform/).
// Both multiply through wide::MulWide, the one 64 x 64 -> 128 product.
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
constexpr U128 MulWide(std::uint64_t a, std::uint64_t b) {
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
constexpr std::uint64_t DivideWide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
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
constexpr U128 ShiftRightSticky(U128 x, int n) {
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

constexpr U128 ShiftLeft(U128 x, int n) {
  if (n <= 0) return x;
  if (n >= 128) return U128{};
  if (n >= 64) return U128{x.lo << (n - 64), 0};
  return U128{(x.hi << n) | (x.lo >> (64 - n)), x.lo << n};
}

constexpr U128 Add(U128 a, U128 b, std::uint64_t* carry = nullptr) {
  const std::uint64_t lo = a.lo + b.lo;
  const std::uint64_t c0 = lo < a.lo ? 1 : 0;
  const std::uint64_t hi1 = a.hi + b.hi;
  const std::uint64_t hi = hi1 + c0;
  if (carry) *carry = (hi1 < a.hi || hi < hi1) ? 1 : 0;
  return U128{hi, lo};
}

// a - b for a >= b.
constexpr U128 Sub(U128 a, U128 b) {
  return U128{a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo};
}

constexpr bool Less(U128 a, U128 b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; }

constexpr int CountLeadingZeros(U128 x) {
  return x.hi != 0 ? std::countl_zero(x.hi) : 64 + std::countl_zero(x.lo);
}

}  // namespace ondavel::wide

namespace ondavel {

// Two's complement in two 64-bit halves. Sums, differences and products wrap
// modulo 2^128, as the built-in types do; the canvas never forms one that
// needs more than about 72 bits. Division truncates toward zero and the
// remainder takes the dividend's sign, as for the built-in integers; the
// divisor must not be 0.
class TInt128 {
 public:
  constexpr TInt128() = default;
  // Implicit, so that a 64-bit coordinate mixes with wide values as the
  // built-in integers do.
  constexpr TInt128(std::int64_t v)  // NOLINT(google-explicit-constructor)
      : hi_(v < 0 ? ~std::uint64_t{0} : 0), lo_(static_cast<std::uint64_t>(v)) {}

  // The low 64 bits, as a signed value: exact when the value fits.
  constexpr explicit operator std::int64_t() const { return static_cast<std::int64_t>(lo_); }

  constexpr bool IsNegative() const { return (hi_ >> 63) != 0; }

  friend constexpr TInt128 operator+(TInt128 a, TInt128 b) {
    const std::uint64_t lo = a.lo_ + b.lo_;
    return {a.hi_ + b.hi_ + (lo < a.lo_ ? 1 : 0), lo};
  }
  friend constexpr TInt128 operator-(TInt128 a) { return TInt128{~a.hi_, ~a.lo_} + TInt128{1}; }
  friend constexpr TInt128 operator-(TInt128 a, TInt128 b) { return a + -b; }

  friend constexpr TInt128 operator*(TInt128 a, TInt128 b) {
    TInt128 p = MultiplyHalves(a.lo_, b.lo_);
    p.hi_ += a.hi_ * b.lo_ + a.lo_ * b.hi_;  // the rest lies above bit 127
    return p;
  }

  friend constexpr TInt128 operator/(TInt128 a, TInt128 b) {
    TInt128 r;
    const TInt128 q = DivideMagnitudes(Magnitude(a), Magnitude(b), r);
    return a.IsNegative() != b.IsNegative() ? -q : q;
  }
  friend constexpr TInt128 operator%(TInt128 a, TInt128 b) {
    TInt128 r;
    DivideMagnitudes(Magnitude(a), Magnitude(b), r);
    return a.IsNegative() ? -r : r;
  }

  friend constexpr bool operator==(TInt128 a, TInt128 b) = default;
  friend constexpr bool operator<(TInt128 a, TInt128 b) {
    // Flipping the sign bit turns the signed order into the unsigned one.
    const std::uint64_t ah = a.hi_ ^ kSignBit;
    const std::uint64_t bh = b.hi_ ^ kSignBit;
    return ah < bh || (ah == bh && a.lo_ < b.lo_);
  }
  friend constexpr bool operator>(TInt128 a, TInt128 b) { return b < a; }
  friend constexpr bool operator<=(TInt128 a, TInt128 b) { return !(b < a); }
  friend constexpr bool operator>=(TInt128 a, TInt128 b) { return !(a < b); }

 private:
  static constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;

  constexpr TInt128(std::uint64_t hi, std::uint64_t lo) : hi_(hi), lo_(lo) {}

  // The full 128-bit product of two 64-bit halves.
  static constexpr TInt128 MultiplyHalves(std::uint64_t a, std::uint64_t b) {
    const wide::U128 p = wide::MulWide(a, b);
    return {p.hi, p.lo};
  }

  // |v| as an unsigned 128-bit value (the halves of -2^127 read as 2^127).
  static constexpr TInt128 Magnitude(TInt128 v) { return v.IsNegative() ? -v : v; }

  static constexpr int BitLength(TInt128 v) {
    return v.hi_ ? 128 - std::countl_zero(v.hi_) : 64 - std::countl_zero(v.lo_);
  }

  static constexpr bool UnsignedLess(TInt128 a, TInt128 b) {
    return a.hi_ < b.hi_ || (a.hi_ == b.hi_ && a.lo_ < b.lo_);
  }

  static constexpr TInt128 ShiftLeft(TInt128 v, int s) {
    if (s == 0) return v;
    if (s >= 64) return {v.lo_ << (s - 64), 0};
    return {(v.hi_ << s) | (v.lo_ >> (64 - s)), v.lo_ << s};
  }

  static constexpr TInt128 ShiftRightOne(TInt128 v) {
    return {v.hi_ >> 1, (v.lo_ >> 1) | (v.hi_ << 63)};
  }

  // Unsigned division: in one instruction where the dividend fits in 64 bits
  // (often so even on the canvas's wide path); otherwise long division, one
  // quotient bit per step, and only as many steps as the dividend has bits
  // beyond the divisor's: about 40 for the canvas's far lines.
  static constexpr TInt128 DivideMagnitudes(TInt128 n, TInt128 d, TInt128& remainder) {
    TInt128 quotient;
    remainder = n;
    if (UnsignedLess(n, d)) return quotient;
    if (n.hi_ == 0) {  // then d fits in 64 bits too
      quotient.lo_ = n.lo_ / d.lo_;
      remainder.lo_ = n.lo_ % d.lo_;
      return quotient;
    }
    const int shift = BitLength(n) - BitLength(d);
    TInt128 step = ShiftLeft(d, shift);
    for (int bit = shift; bit >= 0; --bit) {
      if (!UnsignedLess(remainder, step)) {
        remainder = remainder - step;
        if (bit >= 64)
          quotient.hi_ |= std::uint64_t{1} << (bit - 64);
        else
          quotient.lo_ |= std::uint64_t{1} << bit;
      }
      step = ShiftRightOne(step);
    }
    return quotient;
  }

  std::uint64_t hi_ = 0;
  std::uint64_t lo_ = 0;
};

}  // namespace ondavel
