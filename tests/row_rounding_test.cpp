// Rounding a row: the one-instruction path against the plain rule (round half
// to even with the C library, then saturate to 32 bits; NaN to the zero line)
// over many values, halves and limits among them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "model/harmonics.h"

namespace ondavel {
namespace {

std::int32_t PlainRoundRow(long double row, std::int32_t height) {
  if (std::isnan(row)) return height / 2;
  const long double rounded = std::nearbyint(row);
  if (rounded >= 2147483647.0L) return INT32_MAX;
  if (rounded <= -2147483648.0L) return INT32_MIN;
  return static_cast<std::int32_t>(rounded);
}

std::vector<long double> Values() {
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  std::vector<long double> v{0.0L, -0.0L, 0.5L, -0.5L, 1.5L, -1.5L, inf, -inf, nan,
                             std::numeric_limits<long double>::denorm_min(),
                             std::numeric_limits<long double>::max(),
                             -std::numeric_limits<long double>::max()};
  // Both limits, and the halves and neighbours either side of them.
  for (long double limit : {2147483647.0L, -2147483648.0L})
    for (long double d : {-1.5L, -1.0L, -0.5L, -0x1p-32L, 0.0L, 0x1p-32L, 0.5L, 1.0L, 1.5L})
      v.push_back(limit + d);

  std::mt19937_64 random(20260315);
  std::uniform_int_distribution<std::int64_t> whole(-3'000'000'000LL, 3'000'000'000LL);
  std::uniform_int_distribution<std::int64_t> small(-5000, 5000);
  std::uniform_real_distribution<double> fraction(-1.0, 1.0);
  for (int i = 0; i < 100'000; ++i) {
    const auto n = static_cast<long double>(i % 2 ? whole(random) : small(random));
    v.push_back(n + 0.5L);                                     // exact halves
    v.push_back(n + static_cast<long double>(fraction(random)));  // anything between
    v.push_back(std::nextafter(n + 0.5L, n));                  // just either side of a half
    v.push_back(std::nextafter(n + 0.5L, n + 1));
  }
  return v;
}

TEST(RoundRow, AgreesWithRoundingHalfToEvenThenSaturating) {
  for (long double row : Values()) {
    for (std::int32_t height : {1, 91, 238}) {
      ASSERT_EQ(RoundRow(row, height), PlainRoundRow(row, height))
          << "row " << static_cast<double>(row) << ", H " << height;
    }
  }
}

}  // namespace
}  // namespace ondavel
