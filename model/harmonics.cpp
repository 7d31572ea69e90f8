#include "model/harmonics.h"

#include <cmath>

#include "model/x87_sine.h"

namespace ondavel {

namespace {
constexpr long double kScale = 0.45L;  // amplitude 1 reaches 0.45 of the height
}  // namespace

void ResetToDefaults(THarmonics& harmonics) {
  for (int k = 1; k <= kHarmonicCount; ++k) harmonics[k] = THarmonic{1.0, 0.0};
}

double ColumnPosition(std::int64_t x, std::int64_t width) {
  const long double twice = static_cast<long double>(2 * x);
  return static_cast<double>(twice / static_cast<long double>(width));
}

long double Contribution(const THarmonic& harmonic, int k, double u) {
  const long double turns = static_cast<long double>(k) * u + harmonic.Phase;
  const long double sine = ExtendedSine(turns * kTwoPi);
  return sine * (kScale * harmonic.Amplitude);
}

double SumAt(const THarmonics& harmonics, double u) {
  double sum = 0.0;
  for (int k = 1; k <= kHarmonicCount; ++k) {
    // The addition is extended; storing it rounds to double, as the x87 does.
    sum = static_cast<double>(static_cast<long double>(sum) + Contribution(harmonics[k], k, u));
  }
  return sum;
}

std::int32_t ZeroLine(std::int32_t height) { return height / 2; }

std::int32_t RoundRow(long double row, std::int32_t height) {
  if (std::isnan(row)) return ZeroLine(height);
  // Saturate before converting: a conversion of an out-of-range value to an
  // integer is undefined. Every row beyond a limit rounds to that limit or
  // past it, and every row within them rounds to a 32-bit integer.
  constexpr long double kMax = 2147483647.0L;
  constexpr long double kMin = -2147483648.0L;
  if (row > kMax) return INT32_MAX;
  if (row < kMin) return INT32_MIN;
  return RoundToInt32(row);  // half to even
}

std::int32_t StripRow(const THarmonic& harmonic, int k, double u, std::int32_t height) {
  const long double value = Contribution(harmonic, k, u);
  return RoundRow((0.5L - value) * height, height);
}

std::int32_t SumRow(const THarmonics& harmonics, double u, std::int32_t height,
                    std::int32_t scale) {
  const double sum = SumAt(harmonics, u);
  return RoundRow(0.5L * height - static_cast<long double>(scale) * sum, height);
}

double AddRatio(double value, std::int64_t delta, std::int64_t size) {
  return static_cast<double>(value + static_cast<long double>(delta) / size);
}

std::int32_t SampleColumn(std::int32_t width, int j) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(width) * j / 20);
}

}  // namespace ondavel
