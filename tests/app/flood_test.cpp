// A flood of pointer moves: however many moves arrive before the message loop
// is next idle, the strip being dragged and the sum view are painted once
// each, and nothing else is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/main_window.h"
#include "tests/support/default_window.h"
#include "tests/support/paint_counter.h"

namespace ondavel {
namespace {

class Flood : public testing::TestWithParam<int> {
 protected:
  Flood() {
    form_.Show(test_support::kDefaultClientWidth, test_support::kDefaultClientHeight);
    form_.PaintPending();
    paints_.Clear();  // count the paints each drawing area receives from here on
  }

  TForm1 form_;
  test_support::TPaintCounter paints_{form_};
};

TEST_P(Flood, TenThousandMovesGiveOnePaintOfTheStripAndOneOfTheSumView) {
  const int k = GetParam();
  TPaintBox* strip = form_.StripOf(k);
  const TRect r = strip->ClientRect();
  const std::int64_t x = r.Left + 100;
  const std::int64_t y = r.Top + 40;
  form_.MouseDown(mbLeft, x, y);
  // A walk that ends 19 rows above the press (a quarter of the strip): the
  // moves are all handled, up to the rounding of each addition.
  for (int i = 0; i < 10'000; ++i) form_.MouseMove(x + i % 7, y - (i * 19) / 9'999);
  EXPECT_NEAR(form_.Harmonics[k].Amplitude, 1.25, 1e-12);

  const std::vector<TRect> damage = form_.PaintPending();
  for (TPaintBox* box : form_.DrawingAreas()) {
    const int expected = box == strip || box == form_.SumView() ? 1 : 0;
    EXPECT_EQ(paints_[box], expected) << box->Name;
  }
  ASSERT_EQ(damage.size(), 2u);
  EXPECT_NE(std::find(damage.begin(), damage.end(), strip->VisibleRect()), damage.end());
  EXPECT_NE(std::find(damage.begin(), damage.end(), form_.SumView()->VisibleRect()), damage.end());

  // Nothing is left to paint, and the next move paints the two areas again.
  EXPECT_FALSE(form_.HasPendingPaint());
  EXPECT_TRUE(form_.PaintPending().empty());
  form_.MouseMove(x, y);
  EXPECT_EQ(form_.PaintPending().size(), 2u);
  EXPECT_EQ(paints_[strip], 2);
  EXPECT_EQ(paints_[form_.SumView()], 2);
}

INSTANTIATE_TEST_SUITE_P(EachStrip, Flood, testing::Range(1, 6),
                         [](const auto& info) { return "harmonic" + std::to_string(info.param); });

}  // namespace
}  // namespace ondavel
