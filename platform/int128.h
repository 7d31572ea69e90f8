// A signed 128-bit integer in plain 64-bit arithmetic, for the canvas's
// clipping of lines whose end points lie far outside the area: there a product
// of two coordinates needs more than 64 bits. Compilers provide such a type on
// some 64-bit targets only (not on i386 or 32-bit ARM, not with MSVC), and the
// canvas must give the same pixels everywhere.
//
// Two's complement in two 64-bit halves. Sums, differences and products wrap
// modulo 2^128, as the built-in types do; the canvas never forms one that
// needs more than about 72 bits. Division truncates toward zero and the
// remainder takes the dividend's sign, as for the built-in integers; the
// divisor must not be 0.
#pragma once

#include <bit>
#include <cstdint>

namespace ondavel {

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

  // The full 128-bit product of two 64-bit halves, from 32-bit pieces.
  static constexpr TInt128 MultiplyHalves(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
    const std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    // The middle column: at most 3 * (2^32 - 1), no overflow.
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32),
            (middle << 32) | (p00 & 0xFFFFFFFFu)};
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
