// Rounding a row: RoundRow against the plain rule (round half to even, then
// saturate to 32 bits; NaN to the zero line) over many extended values,
// halves and their neighbours and both limits among them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "model/harmonics.h"

namespace ondavel {
namespace {

// An extended value and an integer within two of it.
struct Value {
  Extended x;
  std::int64_t near;
};

// Round half to even and saturate, from the exact difference x - near.
std::int32_t PlainRoundRow(const Value& v) {
  const Extended half(0.5);
  std::int64_t n = v.near;
  Extended d = v.x - Extended(n);  // exact: x is near n
  while (d > half) d = v.x - Extended(++n);
  while (d < -half) d = v.x - Extended(--n);
  if (d == half && n % 2 != 0) ++n;
  if (d == -half && n % 2 != 0) --n;
  if (n >= INT32_MAX) return INT32_MAX;
  if (n <= INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(n);
}

// The neighbour of x (not 0) one ulp away, away from or towards zero.
Extended Neighbour(const Extended& x, bool away) {
  const double magnitude = std::fabs(ToDouble(x));
  int e = std::ilogb(magnitude);
  // ToDouble may have rounded up to the next power of two.
  if (Extended(std::ldexp(1.0, e)) > (x < Extended(0.0) ? -x : x)) --e;
  double ulp = std::ldexp(1.0, e - 63);
  // Below a power of two the ulp is half as large.
  if (!away && Extended(std::ldexp(1.0, e)) == (x < Extended(0.0) ? -x : x)) ulp /= 2;
  const Extended step(x < Extended(0.0) ? -ulp : ulp);
  return away ? x + step : x - step;
}

std::vector<Value> Values() {
  std::vector<Value> v;
  for (double d : {0.0, -0.0, 0.5, -0.5, 1.5, -1.5})
    v.push_back({Extended(d), static_cast<std::int64_t>(d)});
  // Both limits, and the halves and neighbours either side of them.
  for (std::int64_t limit : {std::int64_t{2147483647}, std::int64_t{-2147483648}})
    for (double d : {-1.5, -1.0, -0.5, -0x1p-32, 0.0, 0x1p-32, 0.5, 1.0, 1.5})
      v.push_back({Extended(limit) + Extended(d), limit});

  std::mt19937_64 random(20260315);
  std::uniform_int_distribution<std::int64_t> whole(-3'000'000'000LL, 3'000'000'000LL);
  std::uniform_int_distribution<std::int64_t> small(-5000, 5000);
  std::uniform_real_distribution<double> fraction(-1.0, 1.0);
  for (int i = 0; i < 100'000; ++i) {
    const std::int64_t n = i % 2 ? whole(random) : small(random);
    const Extended half = Extended(n) + Extended(0.5);
    v.push_back({half, n});                                     // exact halves
    v.push_back({Extended(n) + Extended(fraction(random)), n});  // anything between
    if (n != 0 && n != -1) {                                     // just either side of a half
      v.push_back({Neighbour(half, false), n});
      v.push_back({Neighbour(half, true), n});
    }
  }
  return v;
}

TEST(RoundRow, AgreesWithRoundingHalfToEvenThenSaturating) {
  for (const Value& value : Values()) {
    for (std::int32_t height : {1, 91, 238}) {
      ASSERT_EQ(RoundRow(value.x, height), PlainRoundRow(value))
          << "row " << ToDouble(value.x) << " near " << value.near << ", H " << height;
    }
  }
}

TEST(RoundRow, InfinitiesSaturateAndNaNGivesTheZeroLine) {
  const double inf = std::numeric_limits<double>::infinity();
  const Extended huge = Extended(1e300) * Extended(1e300);  // beyond double's range
  EXPECT_EQ(RoundRow(Extended(inf), 91), INT32_MAX);
  EXPECT_EQ(RoundRow(Extended(-inf), 91), INT32_MIN);
  EXPECT_EQ(RoundRow(huge, 91), INT32_MAX);
  EXPECT_EQ(RoundRow(-huge, 91), INT32_MIN);
  EXPECT_EQ(RoundRow(Extended(std::numeric_limits<double>::quiet_NaN()), 91), 45);
  EXPECT_EQ(RoundRow(Extended(std::numeric_limits<double>::denorm_min()), 91), 0);
  EXPECT_EQ(RoundRow(Extended(-std::numeric_limits<double>::denorm_min()), 91), 0);
}

}  // namespace
}  // namespace ondavel
