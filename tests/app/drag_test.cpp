// Dragging in a strip: what reaches the handlers, what changes in the model,
// and what is repainted.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "tests/support/paint_counter.h"
#include "tests/support/window_fixture.h"

namespace ondavel {
namespace {

using namespace test_support;

// A default window whose paints are counted per drawing area.
class Drag : public testing::Test {
 protected:
  void SetUp() override { window_.Finish(); }  // the first paints, not counted by PaintAll
  TForm1& F() { return window_.Form(); }
  void Play(const std::string& script) { window_.Play(Script(script)); }
  TPaintCounter::TCounts PaintAll() {
    paints_.Clear();
    F().PaintPending();
    return paints_.Counts();
  }
  // What a drag in strip k repaints: that strip and the sum view, once each.
  TPaintCounter::TCounts StripAndSum(int k) {
    return {{F().StripOf(k)->Name, 1}, {F().SumView()->Name, 1}};
  }

  // Client position of a point in the drawing area of strip k.
  std::string At(int k, int x, int y) {
    const TRect r = F().StripOf(k)->ClientRect();
    return std::to_string(r.Left + x) + " " + std::to_string(r.Top + y);
  }

  TRenderedWindow window_{kDefaultClientWidth, kDefaultClientHeight};
  TPaintCounter paints_{F()};
};

TEST_F(Drag, UpRaisesTheAmplitudeAndRightLowersThePhase) {
  // Strip of harmonic 2, W = 556, H = 76.
  Play("press " + At(2, 100, 40) + "\nmove " + At(2, 100, 21) + "\n");
  EXPECT_EQ(F().Harmonics[2].Amplitude, 1.25);
  EXPECT_EQ(F().Harmonics[2].Phase, 0.0);
  EXPECT_EQ(PaintAll(), StripAndSum(2));

  Play("move " + At(2, 239, 21) + "\n");
  EXPECT_EQ(F().Harmonics[2].Phase, -0.25);
  EXPECT_EQ(F().Harmonics[2].Amplitude, 1.25);
  for (int k : {1, 3, 4, 5}) {
    EXPECT_EQ(F().Harmonics[k].Amplitude, 1.0);
    EXPECT_EQ(F().Harmonics[k].Phase, 0.0);
  }
  EXPECT_EQ(PaintAll(), StripAndSum(2));
  // The strip shows the edited wave: phase -0.25 moves it 34.75 pixels right.
  const Picture expected =
      ReferenceWindow(kDefaultClientWidth, kDefaultClientHeight, F().Harmonics);
  EXPECT_EQ(Difference(expected, ToPicture(window_.Finish())), "");
}

TEST_F(Drag, OnlyTheLeftButtonEdits) {
  Play("press " + At(3, 50, 30) + " right\nmove " + At(3, 10, 5) + "\n");
  EXPECT_EQ(F().Harmonics[3].Amplitude, 1.0);
  EXPECT_EQ(F().Harmonics[3].Phase, 0.0);
  // The press stored its position; the right-button move did not.
  EXPECT_EQ(F().LastX, 50);
  EXPECT_EQ(F().LastY, 30);
  EXPECT_TRUE(PaintAll().empty());
  Play("release 0 0 right\npress " + At(3, 50, 30) + " middle\nmove " + At(3, 60, 40) + "\n");
  EXPECT_EQ(F().Harmonics[3].Amplitude, 1.0);
}

TEST_F(Drag, APressOutsideAStripNeverEditsOne) {
  // On the frame of harmonic 1's panel, in the sum view, and outside the
  // client area: the moves go to that control (or nowhere), not to a strip.
  for (const std::string& press : {std::string("0 250"), std::string("300 100"),
                                  std::string("-5 300"), std::string("300 640")}) {
    Play("press " + press + "\nmove " + At(1, 100, 10) + "\nmove " + At(1, 200, 60) +
         "\nrelease 0 0\n");
    EXPECT_EQ(F().Harmonics[1].Amplitude, 1.0) << press;
    EXPECT_EQ(F().Harmonics[1].Phase, 0.0) << press;
  }
}

TEST_F(Drag, TheCaptureKeepsDeliveringMovesOutsideTheStrip) {
  Play("press " + At(4, 100, 38) + "\nmove " + At(4, 100, 38 + 76) + "\n");
  EXPECT_EQ(F().Harmonics[4].Amplitude, 0.0);  // dragged a full height down
  Play("move " + At(4, 100, 38 + 3 * 76) + "\n");
  EXPECT_EQ(F().Harmonics[4].Amplitude, -2.0);
  Play("move -400 -1000\n");  // far outside the window, relative to the strip
  EXPECT_EQ(F().LastX, -400 - F().StripOf(4)->ClientRect().Left);
  // From 38 + 3 * 76 up to -1000 - 475 (the strip's top edge lies at 475).
  EXPECT_DOUBLE_EQ(F().Harmonics[4].Amplitude, -2.0 + (38 + 3 * 76 + 1000 + 475) / 76.0);
  // Released, the capture ends: moves over the strip without a button edit nothing.
  Play("release 0 0\nmove " + At(4, 10, 10) + "\n");
  const double a = F().Harmonics[4].Amplitude;
  Play("move " + At(4, 30, 60) + "\n");
  EXPECT_EQ(F().Harmonics[4].Amplitude, a);
}

TEST_F(Drag, ManySmallMovesAddUpToOneLargeOne) {
  std::string steps = "press " + At(5, 0, 70) + "\n";
  // A zigzag that ends where one straight move would.
  for (int i = 1; i <= 300; ++i) steps += "move " + At(5, i, 70 - i % 2) + "\n";
  Play(steps + "release 0 0\n");
  const double many = F().Harmonics[5].Phase;
  TRenderedWindow one(kDefaultClientWidth, kDefaultClientHeight);
  const TRect r = one.Form().StripOf(5)->ClientRect();
  one.Play(Script("press " + std::to_string(r.Left) + " " + std::to_string(r.Top + 70) +
                  "\nmove " + std::to_string(r.Left + 300) + " " + std::to_string(r.Top + 70) +
                  "\n"));
  EXPECT_NEAR(many, one.Form().Harmonics[5].Phase, 1e-12);
  EXPECT_NEAR(many, -300.0 / 556.0, 1e-12);
  EXPECT_NEAR(F().Harmonics[5].Amplitude, 1.0, 1e-12);
}

TEST_F(Drag, FarApartCoordinatesNeitherOverflowNorStall) {
  Play("press " + At(1, 0, 0) + "\nmove 2147483647 2147483647\nmove -2147483648 -2147483648\n");
  EXPECT_TRUE(std::isfinite(F().Harmonics[1].Phase));
  // Net travel: from 0 to 2147483646 (the strip's left edge is at 1) and
  // back to the saturated -2147483648.
  EXPECT_NEAR(F().Harmonics[1].Phase, 2147483648.0 / 556.0, 1e-6);
  EXPECT_EQ(F().LastX, INT32_MIN);
  window_.Finish();  // rows saturate; the paint completes
}

TEST_F(Drag, AStripThatLostItsRowsIsNotEditedButTracksThePointer) {
  Play("press " + At(2, 100, 40) + "\nresize 558 20\n");  // strip panels 2 high
  ASSERT_EQ(F().StripOf(2)->Height(), 0);
  Play("move 150 5\n");
  EXPECT_EQ(F().Harmonics[2].Amplitude, 1.0);
  EXPECT_EQ(F().Harmonics[2].Phase, 0.0);
  const TRect r = F().StripOf(2)->ClientRect();
  EXPECT_EQ(F().LastX, 150 - r.Left);
  EXPECT_EQ(F().LastY, 5 - r.Top);
}

TEST_F(Drag, EditsSurviveDeactivationAndReactivation) {
  Play("press " + At(1, 10, 10) + "\nmove " + At(1, 10, 0) + "\nrelease 0 0\n"
       "deactivate\nactivate\ndeactivate\nactivate\n");
  EXPECT_DOUBLE_EQ(F().Harmonics[1].Amplitude, 1.0 + 10 / 76.0);
  EXPECT_EQ(F().Harmonics[1].Phase, 0.0);
}

TEST_F(Drag, ASecondButtonGoesToTheControlHoldingTheCapture) {
  // Right button down in strip 2, then the left one over strip 3: the left
  // press and the moves that follow belong to strip 2 until both are up.
  Play("press " + At(2, 100, 40) + " right\npress " + At(3, 100, 40) + " left\nmove " +
       At(3, 100, 30) + "\n");
  // Relative to strip 2 (78 rows higher), the left press stored y = 118 and
  // the move went to 108: harmonic 2 rose by 10 rows.
  EXPECT_EQ(F().Harmonics[3].Amplitude, 1.0);
  EXPECT_DOUBLE_EQ(F().Harmonics[2].Amplitude, 1.0 + 10 / 76.0);
  Play("release 0 0 left\nmove " + At(3, 100, 20) + "\n");
  EXPECT_DOUBLE_EQ(F().Harmonics[2].Amplitude, 1.0 + 10 / 76.0);  // right alone: no edit
  EXPECT_EQ(F().Harmonics[3].Amplitude, 1.0);
  Play("release 0 0 right\npress " + At(3, 100, 40) + "\nmove " + At(3, 100, 21) + "\n");
  EXPECT_EQ(F().Harmonics[3].Amplitude, 1.25);  // all up: the capture ended
}

TEST_F(Drag, EveryPressStoresItsPositionWhateverTheButton) {
  Play("press " + At(1, 12, 34) + " middle\n");
  EXPECT_EQ(F().LastX, 12);
  EXPECT_EQ(F().LastY, 34);
}

}  // namespace
}  // namespace ondavel
