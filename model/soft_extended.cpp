#include "model/soft_extended.h"

#include <bit>
#include <cfloat>
#include <cstring>

#include "base/int128.h"

namespace ondavel {

using wide::U128;

SoftExtended SoftExtended::NaN() {
  SoftExtended x;
  x.kind_ = Kind::kNaN;
  return x;
}

SoftExtended SoftExtended::Infinity(bool negative) {
  SoftExtended x;
  x.kind_ = Kind::kInfinite;
  x.negative_ = negative;
  return x;
}

SoftExtended SoftExtended::FromParts(bool negative, std::int32_t exponent,
                                     std::uint64_t significand) {
  SoftExtended x;
  x.negative_ = negative;
  if (significand == 0) return x;
  const int shift = std::countl_zero(significand);
  x.significand_ = significand << shift;
  x.exponent_ = exponent - shift;
  return x;
}

SoftExtended::SoftExtended(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  negative_ = (bits >> 63) != 0;
  const auto biased = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    kind_ = fraction != 0 ? Kind::kNaN : Kind::kInfinite;
    return;
  }
  if (biased == 0) {  // zero or subnormal: fraction * 2^-1074
    *this = FromParts(negative_, -1074 + 63, fraction);
    return;
  }
  exponent_ = biased - 1023;
  significand_ = ((std::uint64_t{1} << 52) | fraction) << 11;
}

SoftExtended::SoftExtended(std::int64_t value) {
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  *this = FromParts(negative, 63, magnitude);
}

SoftExtended SoftExtended::Round(bool negative, std::int32_t exponent, std::uint64_t hi,
                                 std::uint64_t lo) {
  if (hi == 0) {
    SoftExtended zero;
    zero.negative_ = negative;
    return zero;
  }
  U128 s{hi, lo};
  // Below the smallest normal the format keeps fewer bits: shift them to the
  // fixed position of its subnormals.
  int denormal_shift = 0;
  if (exponent < kExtendedMinExponent) {
    const std::int64_t shift = std::int64_t{kExtendedMinExponent} - exponent;
    denormal_shift = shift > 130 ? 130 : static_cast<int>(shift);
    s = wide::ShiftRightSticky(s, denormal_shift);
  }
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  std::uint64_t kept = s.hi;
  const bool up = s.lo > kHalf || (s.lo == kHalf && (kept & 1) != 0);
  std::int32_t e = exponent + denormal_shift;
  if (up) {
    ++kept;
    if (kept == 0) {  // carried out of the top: 2^64
      kept = kHalf;
      ++e;
    }
  }
  if (denormal_shift == 0 && e > kExtendedMaxExponent) return Infinity(negative);
  if (kept == 0) {
    SoftExtended zero;
    zero.negative_ = negative;
    return zero;
  }
  return FromParts(negative, e, kept);
}

namespace {

// |a| < |b| for finite values.
bool MagnitudeLess(const SoftExtended& a, const SoftExtended& b) {
  if (a.IsZero() || b.IsZero()) return a.IsZero() && !b.IsZero();
  if (a.exponent() != b.exponent()) return a.exponent() < b.exponent();
  return a.significand() < b.significand();
}

}  // namespace

SoftExtended operator-(const SoftExtended& a) {
  SoftExtended x = a;
  x.negative_ = !a.negative_;
  return x;
}

SoftExtended operator+(const SoftExtended& a, const SoftExtended& b) {
  using Kind = SoftExtended::Kind;
  if (a.kind_ == Kind::kNaN || b.kind_ == Kind::kNaN) return SoftExtended::NaN();
  if (a.kind_ == Kind::kInfinite || b.kind_ == Kind::kInfinite) {
    if (a.kind_ == Kind::kInfinite && b.kind_ == Kind::kInfinite && a.negative_ != b.negative_)
      return SoftExtended::NaN();
    return a.kind_ == Kind::kInfinite ? a : b;
  }
  if (a.IsZero() && b.IsZero()) {
    SoftExtended zero;  // -0 only for -0 + -0, rounding to nearest
    zero.negative_ = a.negative_ && b.negative_;
    return zero;
  }
  if (a.IsZero()) return b;
  if (b.IsZero()) return a;

  const SoftExtended& big = MagnitudeLess(a, b) ? b : a;
  const SoftExtended& small = MagnitudeLess(a, b) ? a : b;
  const std::int64_t distance = std::int64_t{big.exponent_} - small.exponent_;
  const U128 x{big.significand_, 0};
  const U128 y =
      wide::ShiftRightSticky(U128{small.significand_, 0}, distance > 130 ? 130 : static_cast<int>(distance));
  if (big.negative_ == small.negative_) {
    std::uint64_t carry = 0;
    U128 s = wide::Add(x, y, &carry);
    std::int32_t e = big.exponent_;
    if (carry) {
      s = wide::ShiftRightSticky(s, 1);
      s.hi |= std::uint64_t{1} << 63;
      ++e;
    }
    return SoftExtended::Round(big.negative_, e, s.hi, s.lo);
  }
  U128 s = wide::Sub(x, y);
  if (s.hi == 0 && s.lo == 0) return SoftExtended();  // x - x = +0
  const int shift = wide::CountLeadingZeros(s);
  s = wide::ShiftLeft(s, shift);
  return SoftExtended::Round(big.negative_, big.exponent_ - shift, s.hi, s.lo);
}

SoftExtended operator-(const SoftExtended& a, const SoftExtended& b) { return a + (-b); }

SoftExtended operator*(const SoftExtended& a, const SoftExtended& b) {
  using Kind = SoftExtended::Kind;
  const bool negative = a.negative_ != b.negative_;
  if (a.kind_ == Kind::kNaN || b.kind_ == Kind::kNaN) return SoftExtended::NaN();
  if (a.kind_ == Kind::kInfinite || b.kind_ == Kind::kInfinite) {
    if (a.IsZero() || b.IsZero()) return SoftExtended::NaN();
    return SoftExtended::Infinity(negative);
  }
  if (a.IsZero() || b.IsZero()) {
    SoftExtended zero;
    zero.negative_ = negative;
    return zero;
  }
  U128 p = wide::MulWide(a.significand_, b.significand_);
  std::int32_t e = a.exponent_ + b.exponent_ + 1;
  if ((p.hi >> 63) == 0) {  // the product lies in [2^126, 2^127)
    p = wide::ShiftLeft(p, 1);
    --e;
  }
  return SoftExtended::Round(negative, e, p.hi, p.lo);
}

SoftExtended operator/(const SoftExtended& a, const SoftExtended& b) {
  using Kind = SoftExtended::Kind;
  const bool negative = a.negative_ != b.negative_;
  if (a.kind_ == Kind::kNaN || b.kind_ == Kind::kNaN) return SoftExtended::NaN();
  if (a.kind_ == Kind::kInfinite) {
    if (b.kind_ == Kind::kInfinite) return SoftExtended::NaN();
    return SoftExtended::Infinity(negative);
  }
  if (b.kind_ == Kind::kInfinite || a.IsZero()) {
    if (b.IsZero()) return SoftExtended::NaN();
    SoftExtended zero;
    zero.negative_ = negative;
    return zero;
  }
  if (b.IsZero()) return SoftExtended::Infinity(negative);

  // 128 bits of the quotient of the significands, the first one set, and
  // whether anything remains.
  const std::uint64_t n = a.significand_, d = b.significand_;
  std::int32_t e = a.exponent_ - b.exponent_;
  std::uint64_t remainder;
  std::uint64_t q1;
  if (n >= d) {
    q1 = wide::DivideWide(n >> 1, n << 63, d, &remainder);
  } else {
    q1 = wide::DivideWide(n, 0, d, &remainder);
    --e;
  }
  std::uint64_t q0 = wide::DivideWide(remainder, 0, d, &remainder);
  if (remainder != 0) q0 |= 1;
  return SoftExtended::Round(negative, e, q1, q0);
}

bool operator<(const SoftExtended& a, const SoftExtended& b) {
  using Kind = SoftExtended::Kind;
  if (a.kind_ == Kind::kNaN || b.kind_ == Kind::kNaN) return false;
  if (a.IsZero() && b.IsZero()) return false;
  const bool a_neg = a.negative_ && !a.IsZero();
  const bool b_neg = b.negative_ && !b.IsZero();
  if (a_neg != b_neg) return a_neg;
  auto magnitude_less = [](const SoftExtended& x, const SoftExtended& y) {
    if (x.kind_ == Kind::kInfinite) return false;
    if (y.kind_ == Kind::kInfinite) return true;
    return MagnitudeLess(x, y);
  };
  return a_neg ? magnitude_less(b, a) : magnitude_less(a, b);
}

bool operator==(const SoftExtended& a, const SoftExtended& b) {
  using Kind = SoftExtended::Kind;
  if (a.kind_ == Kind::kNaN || b.kind_ == Kind::kNaN) return false;
  return !(a < b) && !(b < a);
}

double ToDouble(const SoftExtended& x) {
  using Kind = SoftExtended::Kind;
  const std::uint64_t sign = x.negative_ ? std::uint64_t{1} << 63 : 0;
  std::uint64_t bits;
  if (x.kind_ == Kind::kNaN) {
    bits = 0x7FF8000000000000u;
  } else if (x.kind_ == Kind::kInfinite) {
    bits = sign | 0x7FF0000000000000u;
  } else if (x.IsZero()) {
    bits = sign;
  } else {
    // Keep 53 bits, or fewer below double's smallest normal (2^-1022).
    const std::int64_t e = x.exponent_;
    const std::int64_t drop = 11 + (e < -1022 ? -1022 - e : 0);
    const std::uint64_t s = x.significand_;
    std::uint64_t kept;
    if (drop >= 65) {
      kept = 0;
    } else if (drop == 64) {
      kept = s > (std::uint64_t{1} << 63) ? 1 : 0;
    } else {
      kept = s >> drop;
      const std::uint64_t rest = s & ((std::uint64_t{1} << drop) - 1);
      const std::uint64_t half = std::uint64_t{1} << (drop - 1);
      if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
    }
    // Adding the significand with its integer bit carries into the exponent
    // field, also when rounding reaches the next power of two.
    const std::uint64_t base = e >= -1022 ? static_cast<std::uint64_t>(e + 1022) << 52 : 0;
    if (e > 1023 || base + kept >= 0x7FF0000000000000u) {
      bits = sign | 0x7FF0000000000000u;
    } else {
      bits = sign | (base + kept);
    }
  }
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

std::int32_t RoundToInt32(const SoftExtended& x) {
  if (x.kind_ != SoftExtended::Kind::kFinite || x.IsZero() || x.exponent_ < -1) return 0;
  const int shift = 63 - x.exponent_;  // 32 .. 64 within the range
  std::uint64_t whole = shift >= 64 ? 0 : x.significand_ >> shift;
  const std::uint64_t fraction = shift >= 64 ? x.significand_ : x.significand_ << (64 - shift);
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  if (fraction > kHalf || (fraction == kHalf && (whole & 1) != 0)) ++whole;
  const auto value = static_cast<std::int64_t>(whole);
  return static_cast<std::int32_t>(x.negative_ ? -value : value);
}

double SoftExtended::RoundedQuotient(std::int64_t a, std::int64_t b) {
#if FLT_EVAL_METHOD == 0
  // The double quotient q = RN53(a / b) is the answer unless rounding a / b
  // to 64 bits first lands on a midpoint between q and a neighbour, which
  // needs a / b within 2^-64 of its own size of that midpoint. The residual
  // e = a - q b is exact (Dekker's product, then the residual of a correctly
  // rounded quotient is representable), and a / b = q + e / b: q stands when
  // |e / b| keeps a clear distance below half an ulp of q. Needs each
  // operation rounded once, to double (no x87 registers, no fused
  // multiply-add: the model is built with -ffp-contract=off).
  constexpr std::int64_t kExact = std::int64_t{1} << 53;
  if (a > -kExact && a < kExact && b > -kExact && b < kExact && b != 0) {
    const auto da = static_cast<double>(a), db = static_cast<double>(b);
    const double q = da / db;
    if (a == 0) return q;
    constexpr double kSplit = 134217729.0;  // 2^27 + 1
    const double cq = kSplit * q, qh = cq - (cq - q), ql = q - qh;
    const double cb = kSplit * db, bh = cb - (cb - db), bl = db - bh;
    const double p = q * db;
    const double p_error = ((qh * bh - p) + qh * bl + ql * bh) + ql * bl;
    const double e = (da - p) - p_error;
    std::uint64_t bits;
    std::memcpy(&bits, &q, sizeof bits);
    const std::uint64_t biased = (bits >> 52) & 0x7FF;  // q is normal here
    double half_ulp;
    // Below a power of two the grid is twice as fine.
    const bool power_of_two = (bits & ((std::uint64_t{1} << 52) - 1)) == 0;
    const std::uint64_t half_ulp_bits = (biased - (power_of_two ? 54 : 53)) << 52;
    std::memcpy(&half_ulp, &half_ulp_bits, sizeof half_ulp);
    const double limit = (db < 0 ? -db : db) * half_ulp * 0.999;
    if ((e < 0 ? -e : e) < limit) return q;
  }
#endif
  return ToDouble(SoftExtended(a) / SoftExtended(b));
}

SoftExtended SoftExtended::RemainderTwoPi(const SoftExtended& x) {
  if (x.IsZero()) return x;
  // With x = s * 2^(e - 63) and TwoPi() = t * 2^-61: the remainder of
  // s * 2^(e - 2) by t, in units of 2^-61, shifting in at most 63 bits at a
  // time so that each step's dividend fits 128 bits below t * 2^64.
  constexpr std::uint64_t t = 0xC90FDAA22168C235u;
  std::uint64_t r = x.significand_ >= t ? x.significand_ - t : x.significand_;
  std::int64_t shift = std::int64_t{x.exponent_} - 2;
  while (shift > 0) {
    const int step = shift > 63 ? 63 : static_cast<int>(shift);
    wide::DivideWide(r >> (64 - step), r << step, t, &r);
    shift -= step;
  }
  // Nearest quotient: t is odd, so the remainder is never exactly t / 2.
  bool negative = x.negative_;
  if (r > (t >> 1)) {
    r = t - r;
    negative = !negative;
  }
  if (r == 0) {
    SoftExtended zero;
    zero.negative_ = x.negative_;
    return zero;
  }
  return FromParts(negative, 2, r);
}

}  // namespace ondavel
