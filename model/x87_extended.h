// The drawing rules' extended arithmetic on the x87 unit itself: long double
// with GCC and Clang on x86 is the x87's 80-bit format, its operations round
// to nearest with a 64-bit significand (the unit's default precision on
// Linux), and the sine is FSIN. A thin wrapper, so that the rules are written
// once for this and for the software arithmetic (soft_extended.h).
#pragma once

// Built where the build says the target has an x87 (ONDAVEL_HAS_X87, set by
// CMakeLists.txt).
#if ONDAVEL_HAS_X87

#include <cstdint>

#include "model/extended_arithmetic.h"
#include "model/x87_sine.h"

namespace ondavel {

class X87Extended {
 public:
  constexpr X87Extended() = default;
  explicit constexpr X87Extended(double value) : v_(value) {}
  explicit constexpr X87Extended(std::int32_t value) : v_(value) {}
  explicit constexpr X87Extended(std::int64_t value) : v_(static_cast<long double>(value)) {}
  static constexpr X87Extended Of(long double value) {
    X87Extended x;
    x.v_ = value;
    return x;
  }
  long double value() const { return v_; }

  static constexpr X87Extended TwoPi() { return Of(kTwoPi); }
  static constexpr X87Extended Scale() { return Of(0.45L); }

  friend X87Extended operator+(X87Extended a, X87Extended b) { return Of(a.v_ + b.v_); }
  friend X87Extended operator-(X87Extended a, X87Extended b) { return Of(a.v_ - b.v_); }
  friend X87Extended operator*(X87Extended a, X87Extended b) { return Of(a.v_ * b.v_); }
  friend X87Extended operator/(X87Extended a, X87Extended b) { return Of(a.v_ / b.v_); }
  friend X87Extended operator-(X87Extended a) { return Of(-a.v_); }
  friend bool operator<(X87Extended a, X87Extended b) { return a.v_ < b.v_; }
  friend bool operator>(X87Extended a, X87Extended b) { return a.v_ > b.v_; }
  friend bool operator==(X87Extended a, X87Extended b) { return a.v_ == b.v_; }

  friend double ToDouble(X87Extended x) { return static_cast<double>(x.v_); }
  friend bool IsNaN(X87Extended x) { return x.v_ != x.v_; }
  friend std::int32_t RoundToInt32(X87Extended x) { return ondavel::RoundToInt32(x.v_); }
  friend X87Extended Sine(X87Extended x) { return Of(ExtendedSine(x.v_)); }

  // a / b in extended, rounded to double.
  static double RoundedQuotient(std::int64_t a, std::int64_t b) {
    return static_cast<double>(static_cast<long double>(a) / static_cast<long double>(b));
  }

 private:
  long double v_ = 0.0L;
};

static_assert(ExtendedArithmetic<X87Extended>);

}  // namespace ondavel

#endif
