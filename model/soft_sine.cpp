// FSIN's sine in software.
//
// The argument is reduced by quarter turns of p66, the 66-bit pi the x87
// carries (0xC90FDAA22168C234C x 2^-66, pi truncated): n is the integer
// nearest to x / (p66 / 2) and r = x - n * (p66 / 2), computed exactly (r
// needs about 67 bits: keeping only 64 of them changes results). The result is
// sin(r), cos(r), -sin(r) or -cos(r) for n mod 4 = 0, 1, 2, 3, rounded to
// nearest. The x87 itself agrees with this everywhere near multiples of pi/2,
// and elsewhere differs only in the last bit of results that lie within a few
// hundredths of an ulp of a rounding midpoint, where FSIN is not correctly
// rounded.
//
// The sine or cosine of r is evaluated in fixed point with F = 128 fraction
// bits (two 64-bit limbs), with a bound on its error; when the two ends of that
// error interval round differently, it is evaluated again with 256 and then 512
// bits. The sine of a non-zero number is never exactly a rounding midpoint, so
// enough bits always decide; 512 go far past the hardest cases known for the
// format.
#include <array>
#include <cstdint>

#include "model/soft_extended.h"
#include "base/int128.h"

namespace ondavel {
namespace {

using wide::U128;

// An unsigned fixed-point fraction of 64 * L bits: limbs[0] is the least
// significant, and the value is the integer they form times 2^(-64 L).
template <int L>
struct Fixed {
  std::array<std::uint64_t, L> limbs{};
};

// The product, its lower half dropped (so too small by less than one unit of
// the last place).
template <int L>
Fixed<L> Mul(const Fixed<L>& a, const Fixed<L>& b) {
  std::array<std::uint64_t, 2 * L> p{};
  for (int i = 0; i < L; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < L; ++j) {
      const U128 t = wide::MulWide(a.limbs[i], b.limbs[j]);
      std::uint64_t lo = t.lo + carry;
      std::uint64_t hi = t.hi + (lo < carry ? 1 : 0);
      const std::uint64_t before = p[i + j];
      p[i + j] = before + lo;
      hi += p[i + j] < before ? 1 : 0;
      carry = hi;
    }
    p[i + L] = carry;
  }
  Fixed<L> r;
  for (int i = 0; i < L; ++i) r.limbs[i] = p[i + L];
  return r;
}

// a - b, for a >= b.
template <int L>
Fixed<L> Sub(const Fixed<L>& a, const Fixed<L>& b) {
  Fixed<L> r;
  std::uint64_t borrow = 0;
  for (int i = 0; i < L; ++i) {
    const std::uint64_t d = a.limbs[i] - b.limbs[i];
    const std::uint64_t b1 = a.limbs[i] < b.limbs[i] ? 1 : 0;
    r.limbs[i] = d - borrow;
    borrow = b1 | (d < borrow ? 1 : 0);
  }
  return r;
}

template <int L>
Fixed<L> Add(const Fixed<L>& a, const Fixed<L>& b) {
  Fixed<L> r;
  std::uint64_t carry = 0;
  for (int i = 0; i < L; ++i) {
    const std::uint64_t s = a.limbs[i] + carry;
    const std::uint64_t c1 = s < carry ? 1 : 0;
    r.limbs[i] = s + b.limbs[i];
    carry = c1 | (r.limbs[i] < s ? 1 : 0);
  }
  return r;
}

// 1 - a, for 0 < a < 1.
template <int L>
Fixed<L> OneMinus(const Fixed<L>& a) {
  return Sub(Fixed<L>{}, a);  // 2^F - a, modulo 2^F
}

// floor(a / d) for 0 < d < 2^32, by 32-bit digits so that each step's
// dividend fits 64 bits.
template <int L>
Fixed<L> DivSmall(const Fixed<L>& a, std::uint64_t d) {
  Fixed<L> q;
  std::uint64_t rem = 0;
  for (int i = L - 1; i >= 0; --i) {
    const std::uint64_t hi = (rem << 32) | (a.limbs[i] >> 32);
    const std::uint64_t qh = hi / d;
    rem = hi - qh * d;
    const std::uint64_t lo = (rem << 32) | (a.limbs[i] & 0xFFFFFFFFu);
    const std::uint64_t ql = lo / d;
    rem = lo - ql * d;
    q.limbs[i] = (qh << 32) | ql;
  }
  return q;
}

// floor(2^F / j!) for j = 2 .. kTerms - 1: each from the one before by one
// more division, since floor(floor(a / b) / c) = floor(a / (b c)).
template <int L>
struct InverseFactorials {
  static constexpr int kTerms = L == 2 ? 36 : L == 4 ? 58 : 98;
  std::array<Fixed<L>, kTerms> c{};
  InverseFactorials() {
    c[2].limbs[L - 1] = std::uint64_t{1} << 63;  // 1/2
    for (int j = 3; j < kTerms; ++j) c[j] = DivSmall(c[j - 1], static_cast<std::uint64_t>(j));
  }
};

template <int L>
const InverseFactorials<L>& Coefficients() {
  static const InverseFactorials<L> table;
  return table;
}

// The highest index of the series used: the first term left out is below
// 2^-F for |r| <= pi/4 (0.786^35 / 35! < 2^-128, 0.786^57 / 57! < 2^-256,
// 0.786^97 / 97! < 2^-512).
template <int L>
constexpr int LastTerm() {
  return L == 2 ? 33 : L == 4 ? 55 : 95;
}

// A bound, in units of 2^-F, on the error of SineOrCosine below. Every
// truncating product or coefficient is at most 1 unit low. In the Horner step
// p = c_j - rho * p' the error grows by at most 3 units (coefficient, rho,
// product) plus the error of p' times rho < 0.62, so it stays below
// 3 / (1 - 0.62) < 8 units; the last product and r (< 0.79) add at most 2
// more, and the series left out less than 1: 11 units, rounded up.
constexpr std::uint64_t kErrorUnits = 16;

// sin(r) or cos(r) for r = value * 2^-F (0 <= r <= pi/4), as a fraction of F
// bits.
template <int L>
Fixed<L> SineOrCosine(const Fixed<L>& r, bool cosine) {
  const InverseFactorials<L>& k = Coefficients<L>();
  const Fixed<L> rho = Mul(r, r);
  constexpr int last = LastTerm<L>();
  if (cosine) {
    // cos r = 1 - rho (1/2! - rho (1/4! - rho (...)))
    Fixed<L> p = k.c[last + 1];
    for (int j = last - 1; j >= 2; j -= 2) p = Sub(k.c[j], Mul(rho, p));
    return OneMinus(Mul(rho, p));
  }
  // sin r = r - r rho (1/3! - rho (1/5! - rho (...)))
  Fixed<L> p = k.c[last];
  for (int j = last - 2; j >= 3; j -= 2) p = Sub(k.c[j], Mul(rho, p));
  return Sub(r, Mul(r, Mul(rho, p)));
}

// r = magnitude * 2^-scale (scale <= 128) as a fraction of 64 L bits.
template <int L>
Fixed<L> ToFixed(U128 magnitude, int scale) {
  Fixed<L> f;
  const int shift = 64 * L - scale;  // >= 0
  const int limb = shift / 64, bit = shift % 64;
  const std::uint64_t parts[3] = {magnitude.lo << bit,
                                  bit == 0 ? magnitude.hi : (magnitude.hi << bit) | (magnitude.lo >> (64 - bit)),
                                  bit == 0 ? 0 : magnitude.hi >> (64 - bit)};
  for (int i = 0; i < 3; ++i)
    if (limb + i < L) f.limbs[limb + i] = parts[i];
  return f;
}

// The fraction rounded to the extended format.
template <int L>
SoftExtended Rounded(const Fixed<L>& f, bool negative) {
  int top = L - 1;
  while (top > 0 && f.limbs[top] == 0) --top;
  if (f.limbs[top] == 0) return SoftExtended::Round(negative, 0, 0, 0);
  const int lead = std::countl_zero(f.limbs[top]);
  // 128 bits from the leading one on, and a sticky bit for the rest.
  auto limb = [&](int i) { return i >= 0 ? f.limbs[i] : std::uint64_t{0}; };
  U128 window{limb(top), limb(top - 1)};
  std::uint64_t below = limb(top - 2);
  window = wide::ShiftLeft(window, lead);
  if (lead != 0) window.lo |= below >> (64 - lead);
  bool sticky = (lead == 0 ? below : below << lead) != 0;
  for (int i = top - 3; i >= 0 && !sticky; --i) sticky = f.limbs[i] != 0;
  if (sticky) window.lo |= 1;
  const std::int32_t exponent = (top + 1) * 64 - lead - 1 - 64 * L;
  return SoftExtended::Round(negative, exponent, window.hi, window.lo);
}

bool SameValue(const SoftExtended& a, const SoftExtended& b) {
  return a.exponent() == b.exponent() && a.significand() == b.significand();
}

// Rounds sin(r) or cos(r) for r = magnitude * 2^-scale, with just enough bits.
template <int L>
bool TryRounded(U128 magnitude, int scale, bool cosine, bool negative, SoftExtended* result) {
  const Fixed<L> y = SineOrCosine(ToFixed<L>(magnitude, scale), cosine);
  Fixed<L> error;
  error.limbs[0] = kErrorUnits;
  const SoftExtended low = Rounded(Sub(y, error), negative);
  const SoftExtended high = Rounded(Add(y, error), negative);
  *result = low;
  return SameValue(low, high);
}

SoftExtended RoundedSineOrCosine(U128 magnitude, int scale, bool cosine, bool negative) {
  SoftExtended result;
  if (TryRounded<2>(magnitude, scale, cosine, negative, &result)) return result;
  if (TryRounded<4>(magnitude, scale, cosine, negative, &result)) return result;
  Fixed<8> y = SineOrCosine(ToFixed<8>(magnitude, scale), cosine);
  return Rounded(y, negative);
}

// p66 / 2 in units of 2^-65: 66 bits.
constexpr U128 kHalfP66{0x3, 0x243F6A8885A308D3u};
constexpr U128 kQuarterP66{0x1, 0x921FB54442D18469u};  // floor(p66 / 4 * 2^65)

}  // namespace

SoftExtended Sine(const SoftExtended& input) {
  if (input.kind() != SoftExtended::Kind::kFinite) return SoftExtended::NaN();
  if (input.IsZero()) return input;
  SoftExtended x = input;
  if (x.exponent() >= 63) {
    x = SoftExtended::RemainderTwoPi(x);
    if (x.IsZero()) return x;
  }
  const bool x_negative = x.negative();
  const std::int32_t e = x.exponent();
  const std::uint64_t s = x.significand();

  // Tiny arguments: sin x = x (1 - x^2/6 + ...) rounds to x itself once
  // x^2 / 6 is below half an ulp's share, 2^-65.
  if (e < -32) return x;

  // |x| < p66 / 4: n = 0 and r = x.
  if (e < -1 || (e == -1 && s <= 0xC90FDAA22168C234u)) {
    return RoundedSineOrCosine(U128{0, s}, 63 - e, false, x_negative);
  }

  // x = X * 2^-65 exactly (1 <= e + 2 <= 64), then R = X - n * (p66 / 2) in
  // three limbs, n starting from a double estimate and moved until
  // |R| <= p66 / 4.
  const U128 big = wide::ShiftLeft(U128{0, s}, e + 2);
  const double estimate = ToDouble(x_negative ? -x : x) * 0.63661977236758134308;
  std::uint64_t n = static_cast<std::uint64_t>(estimate + 0.5);
  bool r_negative = false;
  U128 r{};
  const double half_p66 = 3.0 * 18446744073709551616.0 + static_cast<double>(kHalfP66.lo);
  for (int attempt = 0;; ++attempt) {
    // n * p66/2 in three limbs [top, mid, bottom].
    const U128 low = wide::MulWide(n, kHalfP66.lo);
    const U128 high = wide::MulWide(n, kHalfP66.hi);
    std::uint64_t mid = low.hi + high.lo;
    const std::uint64_t top = high.hi + (mid < low.hi ? 1 : 0);
    const std::uint64_t bottom = low.lo;
    // D = n * p66/2 - X, in three limbs modulo 2^192, and |D|.
    std::uint64_t d0 = bottom - big.lo;
    std::uint64_t borrow = bottom < big.lo ? 1 : 0;
    std::uint64_t d1 = mid - big.hi - borrow;
    borrow = (mid < big.hi || (mid == big.hi && borrow)) ? 1 : 0;
    std::uint64_t d2 = top - borrow;
    r_negative = (d2 >> 63) == 0;  // R = X - n * p66/2 = -D
    if (!r_negative) {  // negate D
      d0 = ~d0 + 1;
      d1 = ~d1 + (d0 == 0 ? 1 : 0);
      d2 = ~d2 + (d0 == 0 && d1 == 0 ? 1 : 0);
    }
    if (d2 == 0 && r_negative && d0 == 0 && d1 == 0) r_negative = false;
    r = U128{d1, d0};
    if (d2 == 0 && !wide::Less(kQuarterP66, r)) break;
    // Move n by the nearest whole number of steps, at least one.
    const double magnitude = (static_cast<double>(d2) * 18446744073709551616.0 +
                              static_cast<double>(d1)) * 18446744073709551616.0 +
                             static_cast<double>(d0);
    auto whole = static_cast<std::uint64_t>(magnitude / half_p66 + 0.5);
    if (whole == 0) whole = 1;
    n = r_negative ? n - whole : n + whole;
    if (attempt > 64) break;  // not reached: each step leaves |R| well below p66/2
  }
  const unsigned quadrant = static_cast<unsigned>(n & 3);
  const bool cosine = (quadrant & 1) != 0;
  bool negative = x_negative != (quadrant >= 2);
  if (!cosine) negative = negative != r_negative;
  // Tiny remainders, as above: sin r = r (exact: |R| < 2^33), and cos r
  // = 1 - r^2/2 + ... rounds to 1 once r^2 / 2 < 2^-66.
  if (r.hi == 0 && r.lo < (std::uint64_t{1} << 32)) {
    if (cosine) return SoftExtended::FromParts(negative, 0, std::uint64_t{1} << 63);
    return SoftExtended::FromParts(negative, -2, r.lo);  // r.lo * 2^-65
  }
  return RoundedSineOrCosine(r, 65, cosine, negative);
}

}  // namespace ondavel
