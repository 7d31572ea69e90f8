// What an extended arithmetic must provide for the drawing rules
// (row_rules.h) to be written once over it: a 64-bit-significand format whose
// products, sums and quotients round to nearest, ties to even, with
// conversions to double rounding that value once more, round-to-integer half
// to even, the x87's sine, and the constants 2*pi and 0.45 of that format.
// X87Extended (x87_extended.h) and SoftExtended (soft_extended.h) both meet
// it; each checks so where it is defined, and the rules require it, so that
// the two cannot drift apart unnoticed.
#pragma once

#include <concepts>
#include <cstdint>

namespace ondavel {

template <class E>
concept ExtendedArithmetic =
    std::copyable<E> &&
    // Exact conversions in.
    std::constructible_from<E, double> && std::constructible_from<E, std::int32_t> &&
    std::constructible_from<E, std::int64_t> &&
    requires(const E a, const E b, std::int64_t i64) {
      // Rounded operations and ordered comparisons.
      { a + b } -> std::same_as<E>;
      { a - b } -> std::same_as<E>;
      { a * b } -> std::same_as<E>;
      { a / b } -> std::same_as<E>;
      { -a } -> std::same_as<E>;
      { a < b } -> std::same_as<bool>;
      { a > b } -> std::same_as<bool>;
      { a == b } -> std::same_as<bool>;
      // Out: to double (one more rounding), NaN, half-to-even for the int32 range.
      { ToDouble(a) } -> std::same_as<double>;
      { IsNaN(a) } -> std::same_as<bool>;
      { RoundToInt32(a) } -> std::same_as<std::int32_t>;
      // FSIN's sine, and the rules' constants.
      { Sine(a) } -> std::same_as<E>;
      { E::TwoPi() } -> std::same_as<E>;
      { E::Scale() } -> std::same_as<E>;
      // The two integers' quotient in extended, rounded to double.
      { E::RoundedQuotient(i64, i64) } -> std::same_as<double>;
    };

}  // namespace ondavel
