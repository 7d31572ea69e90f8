// The software extended arithmetic and its sine against the x87 itself, bit
// for bit, and the rows of the fast double path and of the software
// arithmetic against the rows the x87 gives. Without an x87 (other
// processors) only the tests that need no oracle are built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "model/fast_rows.h"
#include "model/harmonics.h"
#include "model/row_rules.h"
#include "model/soft_extended.h"
#include "tests/support/x87_oracle.h"

namespace ondavel {
namespace {

using test_support::Describe;
using test_support::PartsOf;

TEST(SoftExtended, ConstantsAndConversionsAreExact) {
  EXPECT_EQ(ToDouble(SoftExtended::TwoPi()), 6.283185307179586);
  EXPECT_EQ(ToDouble(SoftExtended::Scale()), 0.45);
  for (double d : {0.0, -0.0, 1.0, -2.5, 0.1, 1e-310, -4.9e-324, 1.7976931348623157e308}) {
    EXPECT_EQ(ToDouble(SoftExtended(d)), d);
    EXPECT_EQ(std::signbit(ToDouble(SoftExtended(d))), std::signbit(d));
  }
  for (std::int64_t n : {std::int64_t{0}, std::int64_t{-1}, INT64_MAX, INT64_MIN}) {
    const SoftExtended x(n);
    EXPECT_EQ(ToDouble(x), static_cast<double>(n)) << n;
  }
  // 2^64 - 1 is exact in extended, and rounds (up, to 2^64) only as a double.
  const SoftExtended all_ones = SoftExtended::FromParts(false, 63, ~std::uint64_t{0});
  EXPECT_EQ(all_ones.significand(), ~std::uint64_t{0});
  EXPECT_EQ(ToDouble(all_ones), 0x1p64);
}

TEST(SoftExtended, RoundsToDoubleTwiceAsTheRulesDo) {
  // 1 + 2^-53 is a double tie and goes to even (1); 1 + 2^-53 + 2^-63 is
  // exact in extended and rounds up as a double.
  const SoftExtended one(1.0);
  EXPECT_EQ(ToDouble(one + SoftExtended(0x1p-53)), 1.0);
  EXPECT_EQ(ToDouble(one + SoftExtended(0x1p-53) + SoftExtended(0x1p-63)), 1.0 + 0x1p-52);
  // A sum whose exact value lies just above a double tie but rounds to the
  // tie in extended: 1 + 2^-53 + 2^-70 -> 1 + 2^-53 (extended) -> 1 (double).
  EXPECT_EQ(ToDouble(one + (SoftExtended(0x1p-53) + SoftExtended(0x1p-70))), 1.0);
  // Overflow and the subnormals of double.
  const SoftExtended huge = SoftExtended(1e300) * SoftExtended(1e300);
  EXPECT_EQ(ToDouble(huge), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ToDouble(SoftExtended(0x1p-1074) * SoftExtended(0.5)), 0.0);
  EXPECT_EQ(ToDouble(SoftExtended(0x1p-1074) * SoftExtended(0.75)), 0x1p-1074);
  EXPECT_EQ(ToDouble(SoftExtended(0x1p-1074) * SoftExtended(1.5)), 0x1p-1073);
}

TEST(SoftExtended, SpecialValuesFollowIeee) {
  const SoftExtended inf(std::numeric_limits<double>::infinity());
  const SoftExtended zero(0.0), one(1.0);
  EXPECT_TRUE(IsNaN(inf - inf));
  EXPECT_TRUE(IsNaN(inf * zero));
  EXPECT_TRUE(IsNaN(zero / zero));
  EXPECT_TRUE(IsNaN(inf / inf));
  EXPECT_EQ(ToDouble(one / zero), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ToDouble(-one / zero), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::signbit(ToDouble(-zero + -zero)));
  EXPECT_FALSE(std::signbit(ToDouble(one - one)));
  EXPECT_FALSE(SoftExtended::NaN() < one || SoftExtended::NaN() > one);
  EXPECT_TRUE(IsNaN(Sine(inf)));
  EXPECT_TRUE(std::signbit(ToDouble(Sine(-zero))));
}

// The live x87 as the oracle, where there is one to trust: qemu's emulation
// of it (the i386 cross build) keeps only double precision, and there the
// results recorded from a real FSIN below stand in for it.
#if ONDAVEL_HAS_X87 && !defined(ONDAVEL_X87_EMULATED)

// Random extended values of many shapes: random bits, runs of ones and
// zeros (which make ties and carries), doubles, integers.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : random_(seed) {}
  long double Next(int max_exponent) {
    std::uniform_int_distribution<int> exponent(-max_exponent, max_exponent);
    const std::uint64_t bits = random_();
    std::uint64_t significand;
    switch (random_() % 6) {
      case 0: significand = bits; break;
      case 1: significand = bits & (~std::uint64_t{0} << (random_() % 64)); break;
      case 2: significand = bits | ((std::uint64_t{1} << (random_() % 64)) - 1); break;
      case 3: significand = (std::uint64_t{1} << 63) | (std::uint64_t{1} << (random_() % 63)); break;
      case 4: {
        double d;
        do {
          const std::uint64_t b = random_();
          std::memcpy(&d, &b, sizeof d);
        } while (!std::isfinite(d) || std::fabs(d) > 0x1p200 || std::fabs(d) < 0x1p-200);
        return d;
      }
      default: return static_cast<long double>(static_cast<std::int64_t>(bits) >> (random_() % 64));
    }
    if (significand == 0) significand = 1;
    return test_support::X87Of((random_() & 1) != 0, exponent(random_), significand);
  }
  std::mt19937_64& random() { return random_; }

 private:
  std::mt19937_64 random_;
};

TEST(SoftExtended, OperationsAgreeWithTheX87BitForBit) {
  Operands operands(1234);
  int mismatches = 0;
  for (int i = 0; i < 400'000 && mismatches < 10; ++i) {
    const long double a = operands.Next(80);
    // Near a, to reach cancellation; or anywhere.
    long double b = (i % 3 == 0) ? a * (1.0L + operands.Next(0) * 0x1p-60L) : operands.Next(80);
    if (i % 7 == 0) b = -b;
    const SoftExtended sa = test_support::SoftOf(a), sb = test_support::SoftOf(b);
    const struct {
      const char* what;
      test_support::Parts soft, x87;
    } results[] = {
        {"+", PartsOf(sa + sb), PartsOf(a + b)},
        {"-", PartsOf(sa - sb), PartsOf(a - b)},
        {"*", PartsOf(sa * sb), PartsOf(a * b)},
        {"/", PartsOf(sa / sb), PartsOf(a / b)},
    };
    for (const auto& r : results) {
      if (!(r.soft == r.x87)) {
        ++mismatches;
        ADD_FAILURE() << Describe(PartsOf(a)) << " " << r.what << " " << Describe(PartsOf(b))
                      << ": soft " << Describe(r.soft) << ", x87 " << Describe(r.x87);
      }
    }
    const double da = ToDouble(sa), x87_da = static_cast<double>(a);
    if (std::memcmp(&da, &x87_da, sizeof da) != 0) {
      ++mismatches;
      ADD_FAILURE() << "to double " << Describe(PartsOf(a)) << ": " << da << " vs " << x87_da;
    }
    EXPECT_EQ(sa < sb, a < b);
    EXPECT_EQ(sa == sb, a == b);
  }
}

TEST(SoftExtended, ConversionsToDoubleAgreeAtTiesAndAtTheEdgesOfTheRange) {
  Operands operands(99);
  for (int i = 0; i < 100'000; ++i) {
    // Significands whose lowest 11 bits make a double tie, or miss one by 1.
    std::uint64_t s = operands.random()() | (std::uint64_t{1} << 63);
    s = (s & ~std::uint64_t{0x7FF}) | (0x400 + static_cast<std::uint64_t>(i % 3) - 1);
    // Exponents through double's normal range, its subnormals and beyond.
    const int exponent = static_cast<int>(operands.random()() % 2200) - 1100;
    const long double x = test_support::X87Of(i % 2 != 0, exponent, s);
    const double soft = ToDouble(test_support::SoftOf(x)), x87 = static_cast<double>(x);
    ASSERT_EQ(std::memcmp(&soft, &x87, sizeof soft), 0) << Describe(PartsOf(x));
  }
}

TEST(SoftExtended, ColumnPositionsAgreeWithTheX87) {
  for (std::int64_t width : {1, 2, 3, 7, 556, 1918, 2051, 3838, 4095, 65521, 1000003}) {
    for (std::int64_t x = 0; x < std::min<std::int64_t>(width, 200'000); ++x) {
      ASSERT_EQ(SoftExtended::RoundedQuotient(2 * x, width),
                X87Extended::RoundedQuotient(2 * x, width))
          << x << " / " << width;
    }
  }
  std::mt19937_64 random(5);
  for (int i = 0; i < 200'000; ++i) {
    const auto a = static_cast<std::int64_t>(random()) >> (random() % 64);
    auto b = static_cast<std::int64_t>(random()) >> (random() % 64);
    if (b == 0) b = 1;
    ASSERT_EQ(SoftExtended::RoundedQuotient(a, b), X87Extended::RoundedQuotient(a, b))
        << a << " / " << b;
  }
}

// FSIN's result against the software sine, in ulps of the x87's result.
long double UlpsApart(long double soft, long double x87) {
  if (soft == x87) return 0;
  const int e = std::ilogb(x87);
  return std::fabs(soft - x87) / std::ldexp(1.0L, e - 63);
}

TEST(SoftSine, AgreesWithFsinNearEveryQuarterTurnAndHalfTurn) {
  // Arguments a few ulps from multiples of p66 / 2 (the x87's pi / 2): here
  // the 66-bit reduction decides the result and FSIN is exact.
  std::mt19937_64 random(31);
  const long double half_p66 = 0xC90FDAA22168C234Cp-67L;
  for (int i = 0; i < 100'000; ++i) {
    const auto n = static_cast<std::int64_t>(random() % (i % 2 ? 1'000'000 : 2'000)) + 1;
    long double x = static_cast<long double>(n) * half_p66;
    for (int step = static_cast<int>(random() % 5); step > 0; --step)
      x = std::nextafter(x, (random() & 1) ? 1e30L : -1e30L);
    if (random() & 1) x = -x;
    const X87Extended fsin = Sine(X87Extended::Of(x));
    const SoftExtended soft = Sine(test_support::SoftOf(x));
    ASSERT_EQ(PartsOf(soft), PartsOf(fsin)) << Describe(PartsOf(x));
  }
  // Every half turn of the rules' 2 pi, as the rules form it, up to 10^5
  // turns (turns * 2pi rounded to extended).
  for (std::int64_t half_turns = 0; half_turns < 200'000; ++half_turns) {
    const X87Extended a = X87Extended(half_turns) * X87Extended(0.5) * X87Extended::TwoPi();
    const SoftExtended sa = SoftExtended(half_turns) * SoftExtended(0.5) * SoftExtended::TwoPi();
    ASSERT_EQ(PartsOf(Sine(sa)), PartsOf(Sine(a))) << half_turns;
  }
}

TEST(SoftSine, IsWithinOneUlpOfFsinElsewhereAndUsuallyEqual) {
  Operands operands(77);
  int equal = 0, total = 0;
  for (int i = 0; i < 200'000; ++i) {
    long double x = operands.Next(20);
    if (i % 10 == 0) x = operands.Next(62);           // large, still below 2^63
    if (i % 50 == 0) x = operands.Next(0) * 0x1p-40L;  // tiny
    const long double fsin = Sine(X87Extended::Of(x)).value();
    const SoftExtended soft = Sine(test_support::SoftOf(x));
    const long double s = test_support::ToLongDouble(soft);
    ASSERT_LE(UlpsApart(s, fsin), 1.0L) << Describe(PartsOf(x));
    equal += s == fsin;
    ++total;
  }
  EXPECT_GT(equal, total * 97 / 100);
}

TEST(SoftSine, HugeArgumentsAreReducedExactlyAsFprem1Does) {
  Operands operands(3);
  for (int i = 0; i < 20'000; ++i) {
    std::uint64_t s = operands.random()() | (std::uint64_t{1} << 63);
    const int exponent = 63 + static_cast<int>(operands.random()() % (i % 4 ? 200 : 16000));
    const long double x = test_support::X87Of(i % 2 != 0, exponent, s);
    ASSERT_EQ(PartsOf(SoftExtended::RemainderTwoPi(test_support::SoftOf(x))),
              PartsOf(RemainderTwoPi(x)))
        << Describe(PartsOf(x));
    const long double fsin = ExtendedSine(x);
    ASSERT_LE(UlpsApart(test_support::ToLongDouble(Sine(test_support::SoftOf(x))), fsin), 1.0L);
  }
}

// Harmonics, positions and heights like the program's, and the edges where
// the last bit decides: zero crossings (u and phases on multiples of 1/4 and
// 1/8), odd heights, amplitude 0.
struct RowCase {
  THarmonics harmonics;
  int k;
  double u;
  std::int32_t height;
  std::int32_t scale;
};

RowCase RandomRowCase(std::mt19937_64& random) {
  RowCase c;
  std::uniform_real_distribution<double> any(-3.0, 3.0);
  const int kind = static_cast<int>(random() % 4);
  for (int k = 1; k <= kHarmonicCount; ++k) {
    double amplitude = kind == 0 ? 1.0 : any(random);
    double phase = kind == 0 ? 0.0 : (kind == 1 ? static_cast<double>(random() % 16) / 8 - 1 : any(random));
    if (random() % 16 == 0) amplitude = 0.0;
    c.harmonics[k] = THarmonic{amplitude, phase};
  }
  c.k = static_cast<int>(random() % 5) + 1;
  const std::int32_t width = static_cast<std::int32_t>(random() % 4096) + 1;
  const std::int32_t x = static_cast<std::int32_t>(random() % static_cast<std::uint64_t>(width));
  c.u = ColumnPosition(kind == 1 ? SampleColumn(width, static_cast<int>(x % 21)) : x, width);
  c.height = static_cast<std::int32_t>(random() % 4096) + 1;
  c.scale = static_cast<std::int32_t>(random() % 600);
  return c;
}

TEST(Rows, SoftwareAndFastRowsAgreeWithTheX87s) {
  std::mt19937_64 random(8);
  int fast_open = 0;
  for (int i = 0; i < 300'000; ++i) {
    const RowCase c = RandomRowCase(random);
    const THarmonic& h = c.harmonics[c.k];
    const std::int32_t strip = rules::StripRow<X87Extended>(h, c.k, c.u, c.height);
    ASSERT_EQ(rules::StripRow<SoftExtended>(h, c.k, c.u, c.height), strip) << i;
    const std::int32_t sum = rules::SumRow<X87Extended>(c.harmonics, c.u, c.height, c.scale);
    ASSERT_EQ(rules::SumRow<SoftExtended>(c.harmonics, c.u, c.height, c.scale), sum) << i;
    std::int32_t row;
    if (fast::StripRow(h, c.k, c.u, c.height, &row)) {
      ASSERT_EQ(row, strip) << i;
    } else {
      ++fast_open;
    }
    if (fast::SumRow(c.harmonics, c.u, c.height, c.scale, &row)) {
      ASSERT_EQ(row, sum) << i;
    } else {
      ++fast_open;
    }
  }
  // The exact path is the exception (zero crossings at odd heights here).
  EXPECT_LT(fast_open, 60'000);
}

TEST(Rows, BatchesOfColumnsAgreeWithTheX87s) {
  // Whole widths, odd heights among them, and widths from 2051 on, where
  // some positions need the extended quotient.
  std::mt19937_64 random(12);
  int open = 0, total = 0;
  for (std::int32_t width : {1, 2, 7, 556, 1918, 2051, 2052, 3838, 4096}) {
    for (int trial = 0; trial < 4; ++trial) {
      const RowCase c = RandomRowCase(random);
      const auto height = static_cast<std::int32_t>(2 * (random() % 300) + 1 + trial % 2);
      for (std::int32_t first = 0; first < width; first += fast::kBatch) {
        const int n = std::min<std::int32_t>(fast::kBatch, width - first);
        std::int32_t rows[fast::kBatch];
        bool decided[fast::kBatch];
        fast::StripRows(c.harmonics[c.k], c.k, width, height, first, n, rows, decided);
        for (int i = 0; i < n; ++i) {
          const double u = X87Extended::RoundedQuotient(2 * std::int64_t{first + i}, width);
          ++total;
          if (!decided[i]) {
            ++open;
            continue;
          }
          ASSERT_EQ(rows[i], rules::StripRow<X87Extended>(c.harmonics[c.k], c.k, u, height))
              << "column " << first + i << " of " << width;
        }
        fast::SumRows(c.harmonics, width, height, c.scale, first, n, rows, decided);
        for (int i = 0; i < n; ++i) {
          const double u = X87Extended::RoundedQuotient(2 * std::int64_t{first + i}, width);
          if (decided[i]) {
            ASSERT_EQ(rows[i], rules::SumRow<X87Extended>(c.harmonics, u, height, c.scale))
                << "column " << first + i << " of " << width;
          }
        }
      }
    }
  }
  EXPECT_LT(open, total / 10);
}

#endif  // ONDAVEL_HAS_X87 && !defined(ONDAVEL_X87_EMULATED)

// On every processor: the software sine gives FSIN's recorded results.
struct RecordedSine {
  int argument_negative, argument_exponent;
  std::uint64_t argument_significand;
  int result_negative, result_exponent;
  std::uint64_t result_significand;
};
constexpr RecordedSine kRecordedSines[] = {
#include "tests/support/fsin_table.inc"
};

TEST(SoftSine, GivesTheResultsRecordedFromFsin) {
  for (const RecordedSine& r : kRecordedSines) {
    const SoftExtended x = SoftExtended::FromParts(r.argument_negative != 0, r.argument_exponent,
                                                   r.argument_significand);
    const SoftExtended s = Sine(x);
    EXPECT_EQ(s.negative(), r.result_negative != 0) << r.argument_significand;
    EXPECT_EQ(s.exponent(), r.result_exponent) << r.argument_significand;
    EXPECT_EQ(s.significand(), r.result_significand) << r.argument_significand;
  }
}

TEST(Rows, BatchesAreTheRowsAtTheColumnPositions) {
  // Whatever decides them, the batch rows are the extended rules' rows at
  // the columns' positions, also for flat harmonics and where the double
  // path cannot be used (a huge phase).
  THarmonics h;
  ResetToDefaults(h);
  h[2] = THarmonic{0.0, 0.3};
  h[4] = THarmonic{-1.5, 0.25};
  h[5] = THarmonic{1.0, 1e7};
  for (std::int32_t width : {1, 3, 556, 2051, 3001}) {
    std::vector<std::int32_t> rows(static_cast<std::size_t>(width));
    for (std::int32_t height : {1, 76, 91}) {
      for (int k = 1; k <= kHarmonicCount; ++k) {
        StripRows(h[k], k, width, height, 0, width, rows.data());
        for (std::int32_t x = 0; x < width; ++x)
          ASSERT_EQ(rows[static_cast<std::size_t>(x)],
                    rules::StripRow<Extended>(h[k], k, ColumnPosition(x, width), height))
              << "k " << k << ", column " << x << " of " << width << ", H " << height;
      }
      SumRows(h, width, height, 78, 0, width, rows.data());
      for (std::int32_t x = 0; x < width; ++x)
        ASSERT_EQ(rows[static_cast<std::size_t>(x)],
                  rules::SumRow<Extended>(h, ColumnPosition(x, width), height, 78))
            << "column " << x << " of " << width << ", H " << height;
    }
  }
}

TEST(FastRows, AreAvailableWhereDoublesAreDoubles) {
  std::int32_t row;
  ASSERT_EQ(fast::Available(), FLT_EVAL_METHOD == 0);
  if (!fast::Available()) {
    // Doubles in wider registers: nothing is decided in double.
    EXPECT_FALSE(fast::StripRow({1.0, 0.0}, 1, ColumnPosition(69, 556), 76, &row));
    return;
  }
  // A row on an exact half is always left to the extended rules: harmonic 1
  // at u = 0.5 with H = 91 (0.5 - sin(pi) * 0.45 lies within 2^-60 of 0.5).
  EXPECT_FALSE(fast::StripRow({1.0, 0.0}, 1, 0.5, 91, &row));
  // An amplitude of 0 is exactly the half 45.5, which rounds to even.
  ASSERT_TRUE(fast::StripRow({0.0, 0.3}, 2, 0.7, 91, &row));
  EXPECT_EQ(row, 46);
  ASSERT_TRUE(fast::StripRow({0.0, 0.3}, 2, 0.7, 93, &row));
  EXPECT_EQ(row, 46);
  // Ordinary rows are decided here.
  ASSERT_TRUE(fast::StripRow({1.0, 0.0}, 1, ColumnPosition(69, 556), 76, &row));
  EXPECT_EQ(row, 4);
}

}  // namespace
}  // namespace ondavel
