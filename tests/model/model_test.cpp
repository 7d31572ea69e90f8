// The harmonic model against the worked numbers of the drawing rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "model/harmonics.h"

namespace ondavel {
namespace {

THarmonics Defaults() {
  THarmonics h;
  ResetToDefaults(h);
  return h;
}

// The row of one column, as a view asks for a sample: a run of one.
int StripRowAt(const THarmonic& h, int k, int column, int width, int height) {
  std::int32_t row = 0;
  StripRows(h, k, width, height, column, 1, &row);
  return row;
}

int SumRowAt(const THarmonics& h, int column, int width, int height, int scale) {
  std::int32_t row = 0;
  SumRows(h, width, height, scale, column, 1, &row);
  return row;
}

TEST(Harmonics, StartZeroedAndResetToUnitAmplitudeAndZeroPhase) {
  THarmonics h;
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(h[k].Amplitude, 0.0);
    EXPECT_EQ(h[k].Phase, 0.0);
  }
  ResetToDefaults(h);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(h[k].Amplitude, 1.0);
    EXPECT_EQ(h[k].Phase, 0.0);
  }
}

TEST(SampleGrid, ColumnsAndPositionsForWidth556) {
  const std::vector<int> expected{0,   27,  55,  83,  111, 139, 166, 194, 222, 250, 278,
                                  305, 333, 361, 389, 417, 444, 472, 500, 528, 556};
  for (int j = 0; j < kSampleCount; ++j) EXPECT_EQ(SampleColumn(556, j), expected[j]) << j;
  // The position comes from the column, not from j / 10.
  EXPECT_EQ(ColumnPosition(SampleColumn(556, 1), 556), 54.0 / 556.0);
  EXPECT_NEAR(ColumnPosition(27, 556), 0.0971, 1e-4);
  // W * j must not overflow for the widest areas.
  EXPECT_EQ(SampleColumn(INT32_MAX, 20), INT32_MAX);
  EXPECT_EQ(SampleColumn(INT32_MAX, 10), INT32_MAX / 2);
}

TEST(StripRows, CrestAndTroughOfTheFirstHarmonicAtDefaults) {
  const THarmonic h{1.0, 0.0};
  const int w = 556;
  const int height = 76;
  std::vector<int> rows(w);
  StripRows(h, 1, w, height, 0, w, rows.data());
  EXPECT_EQ(rows[0], 38);
  EXPECT_EQ(*std::min_element(rows.begin(), rows.end()), 4);   // round(0.05 * 76)
  EXPECT_EQ(*std::max_element(rows.begin(), rows.end()), 72);  // round(0.95 * 76)
  EXPECT_EQ(rows[69], 4);  // u = 0.248..., next to the crest at u = 0.25
}

struct RowCase {
  const char* what;
  THarmonic harmonic;
  int column;
  int height;
  int row;
  bool decided_by_last_bit;  // of the sine
};

// Test names and failure messages show the case's description, not its bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.what; }

class StripRowCases : public testing::TestWithParam<RowCase> {};

TEST_P(StripRowCases, LiesOnTheExpectedRow) {
  const RowCase& c = GetParam();
  EXPECT_EQ(StripRowAt(c.harmonic, 1, c.column, 556, c.height), c.row) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedRows, StripRowCases,
    testing::Values(
        // A flat harmonic lies on round(0.5 * H): one below the axis for H = 4n + 3.
        RowCase{"amplitude 0, H 91", {0.0, 0.0}, 100, 91, 46, false},
        RowCase{"amplitude 0, H 93", {0.0, 0.0}, 100, 93, 46, false},
        // Zeros of the sine with an odd H: the last bit of FSIN decides.
        RowCase{"u 0.5, H 91", {1.0, 0.0}, 139, 91, 46, true},
        RowCase{"u 0.5, H 91, inverted", {-1.0, 0.0}, 139, 91, 45, true},
        RowCase{"u 0.5, H 93", {1.0, 0.0}, 139, 93, 46, true},
        RowCase{"u 0.5, H 93, inverted", {-1.0, 0.0}, 139, 93, 46, true},
        RowCase{"column 0, phase 0, H 91", {1.0, 0.0}, 0, 91, 46, false},
        RowCase{"column 0, phase 1, H 91", {1.0, 1.0}, 0, 91, 45, true},
        // Phase 0.5 inverts harmonic 1: the crest becomes a trough.
        RowCase{"phase 0.5 at the crest, H 76", {1.0, 0.5}, 69, 76, 72, false}),
    [](const auto& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(StripRows, NegativeAmplitudeMirrorsTheCurveForEvenHeights) {
  for (int k = 1; k <= 5; ++k) {
    std::vector<int> up(556), down(556);
    StripRows({1.0, 0.0}, k, 556, 76, 0, 556, up.data());
    StripRows({-1.0, 0.0}, k, 556, 76, 0, 556, down.data());
    for (int x = 0; x < 556; ++x) EXPECT_EQ(down[x], 76 - up[x]) << x;
  }
}

TEST(SumRows, TheCurveLeavesTheAreaExactlyNearItsPeaksAtDefaults) {
  // W = 556, Hs = 238, P = 78: points outside rows 0..237 lie in columns
  // 13-25, 253-265, 291-303 and 531-543, reaching rows -20 and 258.
  const THarmonics h = Defaults();
  std::vector<int> outside;
  int lowest = 0, highest = 0;
  std::vector<int> rows(556);
  SumRows(h, 556, 238, 78, 0, 556, rows.data());
  for (int x = 0; x < 556; ++x) {
    const int row = rows[x];
    if (row < 0 || row >= 238) outside.push_back(x);
    lowest = std::min(lowest, row);
    highest = std::max(highest, row);
  }
  std::vector<int> expected;
  for (int start : {13, 253, 291, 531})
    for (int x = start; x <= start + 12; ++x) expected.push_back(x);
  EXPECT_EQ(outside, expected);
  EXPECT_EQ(lowest, -20);
  EXPECT_EQ(highest, 258);
}

TEST(StripRows, PlainDoubleArithmeticWouldPutColumn139OneRowHigher) {
  // The precision is real: the same rule in double rounds the other way.
  const double u = 278.0 / 556.0;
  const double row = std::nearbyint((0.5 - std::sin(6.283185307179586 * u) * (0.45 * 1.0)) * 91);
  EXPECT_EQ(row, 45.0);
  EXPECT_EQ(StripRowAt({1.0, 0.0}, 1, 139, 556, 91), 46);
}

TEST(SumRows, TheTwentyOneSamplesAtDefaults) {
  const THarmonics h = Defaults();
  const std::vector<int> expected{119, 6,   120, 92,  119, 119, 121, 143, 120, 226, 119,
                                  6,   120, 92,  119, 119, 121, 143, 120, 226, 119};
  for (int j = 0; j < kSampleCount; ++j) {
    const int x = SampleColumn(556, j);
    EXPECT_EQ(SumRowAt(h, x, 556, 238, 78), expected[j]) << "sample " << j;
  }
}

TEST(SumRows, NarrowAreasPutTheSecondSampleAboveTheTop) {
  const THarmonics h = Defaults();
  for (const auto& [width, column, row] : {std::tuple{118, 5, -11}, {118, 64, -11},
                                           {108, 5, -1}, {108, 59, -1}}) {
    EXPECT_EQ(SumRowAt(h, column, width, 238, 78), row) << "W " << width;
  }
}

TEST(SumRows, NoScaleGivesAFlatLineWhateverTheAmplitudes) {
  THarmonics h = Defaults();
  h[3].Amplitude = 7.5;
  for (int x : {0, 13, 100, 400}) EXPECT_EQ(SumRowAt(h, x, 556, 91, 0), 46);
}

TEST(Rows, ExtremeValuesSaturateOrFallOnTheZeroLine) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const int x = 69;  // of 556: near a crest of harmonic 1
  EXPECT_EQ(StripRowAt({1e300, 0.0}, 1, x, 556, 76), INT32_MIN);
  EXPECT_EQ(StripRowAt({-1e300, 0.0}, 1, x, 556, 76), INT32_MAX);
  // inf * sin(0) is not a number: the zero line 91 div 2 = 45, not round(45.5).
  EXPECT_EQ(StripRowAt({inf, 0.0}, 1, 0, 556, 91), 45);
  EXPECT_EQ(StripRowAt({nan, 0.0}, 1, x, 556, 91), 45);
  EXPECT_EQ(StripRowAt({1.0, inf}, 1, x, 556, 91), 45);
  EXPECT_EQ(StripRowAt({1.0, nan}, 1, x, 556, 91), 45);
  // Phases beyond 2^63 / 2pi are reduced exactly: still a sine, within +-1.
  for (double phase : {1e19, -1e19, 1e300, 0x1p62}) {
    const int row = StripRowAt({1.0, phase}, 1, x, 556, 76);
    EXPECT_GE(row, 4) << phase;
    EXPECT_LE(row, 72) << phase;
  }
  // sin(2*pi*2*u) > 0 here, so an infinite second harmonic sends the sum to
  // +infinity and its row to the top limit.
  THarmonics h = Defaults();
  h[2].Amplitude = inf;
  EXPECT_EQ(SumRowAt(h, x, 556, 238, 78), INT32_MIN);
  EXPECT_EQ(RoundRow(Extended(2147483647.5), 10), INT32_MAX);
  EXPECT_EQ(RoundRow(Extended(-2147483648.5), 10), INT32_MIN);
  EXPECT_EQ(RoundRow(Extended(2.5), 10), 2);
  EXPECT_EQ(RoundRow(Extended(3.5), 10), 4);
  EXPECT_EQ(RoundRow(Extended(-2.5), 10), -2);
}

TEST(ExtendedSine, LargeArgumentsAreReducedNotReturned) {
  const Extended huge = Extended(1e300) * Extended(1e300) * Extended(1e300) *
                        Extended(1e300) * Extended(1e300) * Extended(1e300);  // 1e1800
  for (const Extended& x : {Extended(0x1p63), Extended(-0x1p63), Extended(1e30), huge, -huge}) {
    const Extended s = Sine(x);
    EXPECT_FALSE(IsNaN(s)) << ToDouble(x);
    EXPECT_FALSE(s > Extended(1.0) || s < Extended(-1.0)) << ToDouble(x);
  }
  EXPECT_TRUE(IsNaN(Sine(Extended(std::numeric_limits<double>::infinity()))));
  EXPECT_TRUE(IsNaN(Sine(Extended(std::numeric_limits<double>::quiet_NaN()))));
}

TEST(ColumnPosition, IsAnExtendedQuotientRoundedToDouble) {
  // From W = 2051 on, a plain double division differs for some columns.
  EXPECT_EQ(ColumnPosition(115, 2051), 0.11214041930765481);
}

TEST(AddRatio, TheQuotientAndSumAreExtendedThenRoundedToDouble) {
  // 0.1 + (-999 / 76): carried in double, the last bit differs.
  EXPECT_EQ(AddRatio(0.1, -999, 76), -13.044736842105262);
}

TEST(AddRatio, DragStepsAreExactWhereTheQuotientIs) {
  EXPECT_EQ(AddRatio(1.0, 19, 76), 1.25);
  EXPECT_EQ(AddRatio(0.0, -139, 556), -0.25);
  EXPECT_EQ(AddRatio(0.0, std::int64_t{INT32_MAX} - INT32_MIN, 1), 4294967295.0);
}

}  // namespace
}  // namespace ondavel
