// The drawing rules' arithmetic, written once for any ExtendedArithmetic E
// (extended_arithmetic.h): the program instantiates it with `Extended`;
// tests, the sweep and the fuzz target also with the x87's and the software
// one side by side.
#pragma once

#include <cstdint>

#include "model/extended_arithmetic.h"
#include "model/harmonic_set.h"

namespace ondavel::rules {

template <ExtendedArithmetic E>
double ColumnPosition(std::int64_t x, std::int64_t width) {
  return E::RoundedQuotient(2 * x, width);
}

template <ExtendedArithmetic E>
E Contribution(const THarmonic& harmonic, int k, double u) {
  const E turns = E(k) * E(u) + E(harmonic.Phase);
  const E sine = Sine(turns * E::TwoPi());
  return sine * (E::Scale() * E(harmonic.Amplitude));
}

template <ExtendedArithmetic E>
double SumAt(const THarmonics& harmonics, double u) {
  double sum = 0.0;
  for (int k = 1; k <= kHarmonicCount; ++k) {
    // The addition is extended; storing it rounds to double, as the x87 does.
    sum = ToDouble(E(sum) + Contribution<E>(harmonics[k], k, u));
  }
  return sum;
}

template <ExtendedArithmetic E>
std::int32_t RoundRow(const E& row, std::int32_t height) {
  if (IsNaN(row)) return height / 2;  // the zero line
  // Saturate before converting: every row beyond a limit rounds to that limit
  // or past it, and every row within them rounds to a 32-bit integer.
  if (row > E(std::int32_t{2147483647})) return INT32_MAX;
  if (row < E(std::int32_t{-2147483647 - 1})) return INT32_MIN;
  return RoundToInt32(row);  // half to even
}

template <ExtendedArithmetic E>
std::int32_t StripRow(const THarmonic& harmonic, int k, double u, std::int32_t height) {
  const E value = Contribution<E>(harmonic, k, u);
  return RoundRow((E(0.5) - value) * E(height), height);
}

template <ExtendedArithmetic E>
std::int32_t SumRow(const THarmonics& harmonics, double u, std::int32_t height,
                    std::int32_t scale) {
  const double sum = SumAt<E>(harmonics, u);
  return RoundRow(E(0.5) * E(height) - E(scale) * E(sum), height);
}

template <ExtendedArithmetic E>
double AddRatio(double value, std::int64_t delta, std::int64_t size) {
  return ToDouble(E(value) + E(delta) / E(size));
}

}  // namespace ondavel::rules
