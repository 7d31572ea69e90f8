// Pixel facts of the sum view and the strips, read from whole renders.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/window_fixture.h"

namespace ondavel {
namespace {

using namespace test_support;

// A render plus the origin of one drawing area within it.
struct AreaView {
  Picture picture;
  int left, top;
  std::uint32_t At(int x, int y) const { return picture.At(left + x, top + y); }
};

AreaView Render(int width, int height, const std::string& script, int strip /* 0: sum */) {
  TRenderedWindow w(width, height);
  w.Play(Script(script));
  const Picture p = ToPicture(w.Finish());
  const TPaintBox* box = strip == 0 ? w.Form().SumView() : w.Form().StripOf(strip);
  const TRect r = box->ClientRect();
  return AreaView{p, static_cast<int>(r.Left), static_cast<int>(r.Top)};
}

TEST(SumView, SamplePointsCarryTheBlueLineOverRedStemsAtDefaults) {
  // W = 556, Hs = 238, P = 78: the sample rows, and the zero line on row 119.
  const AreaView v = Render(kDefaultClientWidth, kDefaultClientHeight, "", 0);
  const int rows[] = {119, 6,   120, 92,  119, 119, 121, 143, 120, 226, 119,
                      6,   120, 92,  119, 119, 121, 143, 120, 226, 119};
  const int columns[] = {0,   27,  55,  83,  111, 139, 166, 194, 222, 250, 278,
                         305, 333, 361, 389, 417, 444, 472, 500, 528, 556};
  for (int j = 1; j < 20; ++j) {
    // The blue line starts its next segment on the sample point itself.
    EXPECT_EQ(v.At(columns[j], rows[j]), kBlue) << "sample " << j;
    // The square's outline row above the point is red where blue does not cross.
    int red = 0;
    for (int x = columns[j] - 2; x < columns[j] + 2; ++x) red += v.At(x, rows[j] - 2) == kRed;
    EXPECT_GE(red, 2) << "sample " << j;
  }
  // Far from curve and samples the zero line is grey.
  EXPECT_EQ(v.At(180, 119), kGray);
}

TEST(SumView, CurveLeavesTheAreaNearItsPeaks) {
  // The curve's own points in columns 13..25 lie above the area: between
  // the steep joins where it leaves and comes back, its top row is empty.
  const AreaView v = Render(kDefaultClientWidth, kDefaultClientHeight, "", 0);
  for (int x = 15; x <= 23; ++x) EXPECT_EQ(v.At(x, 0), kFace) << x;
}

TEST(SumView, NarrowViewsPutTheSecondSampleAtOrAboveTheTop) {
  // W = 118: samples 1 and 11 (columns 5 and 64) lie on row -11; their squares
  // are out of sight and their stems run from row 0 to row 118.
  const AreaView narrow = Render(120, 630, "", 0);
  for (int x : {5, 64}) {
    for (int y = 0; y <= 118; ++y) {
      const std::uint32_t p = narrow.At(x, y);
      EXPECT_TRUE(p == kRed || p == kBlue) << x << "," << y;
    }
    EXPECT_NE(narrow.At(x, 119), kRed) << "stem end drawn at " << x;
  }
  // W = 108: samples 1 and 11 (columns 5 and 59) lie on row -1; only the
  // bottom row of each square shows.
  const AreaView w108 = Render(110, 630, "", 0);
  for (int x : {5, 59}) {
    EXPECT_EQ(w108.At(x - 2, 0), kRed) << x;
    EXPECT_NE(w108.At(x - 2, 1), kRed) << x;
  }
}

TEST(SumView, FlatWhenAllAmplitudesAreZero) {
  // A client height of 248 gives strips of 31 and a sum panel of 93, so
  // Hs = 91: the flat sum lies on round(45.5) = 46, one row
  // below the zero line 45.
  const AreaView v = Render(kDefaultClientWidth, 248,
                            "set 1 0 0\nset 2 0 0\nset 3 0 0\nset 4 0 0\nset 5 0 0\n", 0);
  // The blue join of the flat samples covers the black curve there.
  EXPECT_EQ(v.At(100, 46), kBlue);
  EXPECT_EQ(v.At(100, 45), kGray);
}

TEST(Strip, DefaultsShowPartlyVisibleEndSquaresAndAZeroLineOnRow38) {
  const AreaView v = Render(kDefaultClientWidth, kDefaultClientHeight, "", 1);  // W = 556, H = 76
  EXPECT_EQ(v.At(69, 38), kGray);
  EXPECT_EQ(v.At(69, 4), kBlack);  // the crest
  // The first square (column 0, row 38) shows only its columns 0 and 1.
  for (int y = 36; y <= 39; ++y) EXPECT_EQ(v.At(1, y), kRed) << y;
  EXPECT_EQ(v.At(0, 36), kRed);
  EXPECT_EQ(v.At(0, 39), kRed);
  EXPECT_EQ(v.At(0, 37), kFace);
  EXPECT_EQ(v.At(0, 38), kFace);
  // The last (column 556) shows only columns 554 and 555; its stem is outside.
  const int y20 = 38;
  EXPECT_EQ(v.At(554, y20 - 2), kRed);
  EXPECT_EQ(v.At(554, y20), kRed);
  EXPECT_EQ(v.At(555, y20 - 2), kRed);
  EXPECT_EQ(v.At(555, y20), kFace);
  EXPECT_EQ(v.At(555, y20 - 1), kFace);
}

TEST(Strip, ASampleSquareAndItsStem) {
  // Sample 1 of harmonic 1 lies at column 27; its stem runs to row 37, the
  // zero line on row 38 untouched by it.
  const AreaView v = Render(kDefaultClientWidth, kDefaultClientHeight, "", 1);
  int y = 0;
  while (y < 76 && v.At(27, y) != kRed) ++y;  // top of the square's outline
  ASSERT_LT(y, 70);
  const int row = y + 2;
  for (int x = 25; x <= 28; ++x) EXPECT_EQ(v.At(x, row - 2), kRed);
  EXPECT_EQ(v.At(26, row - 1), kFace);
  EXPECT_EQ(v.At(26, row), kFace);
  for (int r = row; r <= 37; ++r) EXPECT_EQ(v.At(27, r), kRed) << r;
  EXPECT_NE(v.At(27, 38), kRed);
  EXPECT_NE(v.At(27, 38), kFace);
}

TEST(Strip, AFlatCurveLeavesTheLastColumnWithoutBlack) {
  const AreaView v = Render(kDefaultClientWidth, 744, "set 1 0 0\n", 1);  // H = 91
  EXPECT_EQ(v.At(100, 46), kBlack);  // flat on round(45.5)
  EXPECT_EQ(v.At(100, 45), kGray);   // the zero line, 91 div 2
  for (int y = 0; y < 91; ++y) EXPECT_NE(v.At(555, y), kBlack) << y;
}

TEST(Strip, TallWavesAreClippedWhileStemsStillReachTheZeroLine) {
  // Amplitude 1.5: the crest would be above the area; at sample column 55
  // (row -11) the stem fills the column from the top down to row 37.
  const AreaView v = Render(kDefaultClientWidth, kDefaultClientHeight, "set 1 1.5 0\n", 1);
  for (int y = 0; y <= 37; ++y) EXPECT_EQ(v.At(55, y), kRed) << y;
}

}  // namespace
}  // namespace ondavel
