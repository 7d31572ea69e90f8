// The x87's extended format (64-bit significand, 15-bit exponent) computed
// in software: every operation gives the exact result rounded to nearest,
// ties to even, as the x87 does in its default modes, and conversions to
// double round that extended value once more. Only 64-bit integer operations
// are used, so it builds and gives the same bits on every processor.
//
// The sine follows the x87's FSIN: the argument is reduced by quarter turns of
// the 66-bit pi the x87 carries, exactly, and the sine or cosine of the
// remainder is rounded to nearest (see soft_sine.cpp).
#pragma once

#include <cstdint>

#include "model/extended_arithmetic.h"

namespace ondavel {

class SoftExtended {
 public:
  enum class Kind : std::uint8_t { kFinite, kInfinite, kNaN };

  // +0.
  constexpr SoftExtended() = default;
  explicit SoftExtended(double value);
  explicit SoftExtended(std::int32_t value) : SoftExtended(static_cast<std::int64_t>(value)) {}
  explicit SoftExtended(std::int64_t value);

  // The finite value (-1)^negative * significand * 2^(exponent - 63), which
  // must fit the format exactly (any significand; it is normalised here).
  static SoftExtended FromParts(bool negative, std::int32_t exponent, std::uint64_t significand);
  static SoftExtended NaN();
  static SoftExtended Infinity(bool negative);

  // The rules' constants: 2*pi as 6.283185307179586477 and the scale 0.45,
  // each rounded to the format.
  static SoftExtended TwoPi() { return FromParts(false, 2, 0xC90FDAA22168C235u); }
  static SoftExtended Scale() { return FromParts(false, -2, 0xE666666666666666u); }

  Kind kind() const { return kind_; }
  bool negative() const { return negative_; }
  // Unbiased exponent of a normalised finite non-zero value (values below
  // the format's smallest normal are also held normalised, with an exponent
  // below -16382).
  std::int32_t exponent() const { return exponent_; }
  // With the integer bit at bit 63; 0 for a zero.
  std::uint64_t significand() const { return significand_; }
  bool IsZero() const { return kind_ == Kind::kFinite && significand_ == 0; }

  friend SoftExtended operator+(const SoftExtended& a, const SoftExtended& b);
  friend SoftExtended operator-(const SoftExtended& a, const SoftExtended& b);
  friend SoftExtended operator*(const SoftExtended& a, const SoftExtended& b);
  friend SoftExtended operator/(const SoftExtended& a, const SoftExtended& b);
  friend SoftExtended operator-(const SoftExtended& a);
  // Ordered comparisons: false whenever a NaN takes part.
  friend bool operator<(const SoftExtended& a, const SoftExtended& b);
  friend bool operator>(const SoftExtended& a, const SoftExtended& b) { return b < a; }
  friend bool operator==(const SoftExtended& a, const SoftExtended& b);

  // The value rounded to double (to nearest, ties to even; overflow to an
  // infinity, gradual underflow).
  friend double ToDouble(const SoftExtended& x);
  friend bool IsNaN(const SoftExtended& x) { return x.kind_ == Kind::kNaN; }
  // Nearest integer, an exact half going to the even one; x must lie in
  // [-2^31, 2^31 - 1].
  friend std::int32_t RoundToInt32(const SoftExtended& x);
  // FSIN's sine, with the arguments FSIN cannot take (|x| >= 2^63) first
  // reduced exactly modulo TwoPi() as FPREM1 does; NaN and infinities give NaN.
  friend SoftExtended Sine(const SoftExtended& x);

  // a / b in extended, rounded to double.
  static double RoundedQuotient(std::int64_t a, std::int64_t b);

  // The exact remainder of x by TwoPi(), its quotient rounded to nearest, as
  // FPREM1 computes it. x must be finite with |x| >= 4.
  static SoftExtended RemainderTwoPi(const SoftExtended& x);

  // Rounds (-1)^negative * s * 2^(exponent - 127) to the format, where s has
  // its top bit set (or is 0) and its bit 0 holds any lower bits that were
  // lost ("sticky").
  static SoftExtended Round(bool negative, std::int32_t exponent, std::uint64_t hi,
                            std::uint64_t lo);

 private:
  bool negative_ = false;
  Kind kind_ = Kind::kFinite;
  std::int32_t exponent_ = 0;
  std::uint64_t significand_ = 0;
};

// The x87 formats' range: a result above it is infinite; one below the
// smallest normal keeps only the bits the format's subnormals hold.
inline constexpr std::int32_t kExtendedMaxExponent = 16383;
inline constexpr std::int32_t kExtendedMinExponent = -16382;

static_assert(ExtendedArithmetic<SoftExtended>);

}  // namespace ondavel
