// The main window's layout, resize rule, frames and repaints, through the
// in-memory backend that ondavel-render uses.
#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "tests/support/paint_counter.h"
#include "tests/support/window_fixture.h"

namespace ondavel {
namespace {

using namespace test_support;

struct Heights {
  int client;
  int strip_panel;
  int sum_panel;
};

void PrintTo(const Heights& h, std::ostream* os) { *os << "client height " << h.client; }

class ResizeRule : public testing::TestWithParam<Heights> {};

TEST_P(ResizeRule, StripsTakeAnEighthEachAndTheSumViewTheRest) {
  const Heights c = GetParam();
  TRenderedWindow w(kDefaultClientWidth, c.client);
  TForm1& f = w.Form();
  for (int k = 1; k <= 5; ++k) {
    const TPanel* strip = f.StripPanelOf(k);
    EXPECT_EQ(strip->Height(), c.strip_panel) << strip->Name;
    EXPECT_EQ(strip->Width(), kDefaultClientWidth) << strip->Name;
    EXPECT_EQ(f.StripOf(k)->Height(), c.strip_panel - 2) << f.StripOf(k)->Name;
  }
  EXPECT_EQ(f.SumPanel()->Height(), c.sum_panel);
  EXPECT_EQ(f.SumView()->Width(), 556);
  EXPECT_EQ(f.SumView()->Height(), c.sum_panel - 2);
  // The last strip sits on the bottom edge.
  EXPECT_EQ(f.StripPanelOf(5)->Top() + f.StripPanelOf(5)->Height(), c.client);
}

INSTANTIATE_TEST_SUITE_P(ClientHeights, ResizeRule,
                         testing::Values(Heights{630, 78, 240}, Heights{631, 78, 241},
                                         Heights{632, 79, 237}, Heights{640, 80, 240}),
                         [](const auto& info) {
                           return "client" + std::to_string(info.param.client);
                         });

// From top to bottom: sum view, then the strips of harmonics 1 to 5.
void ExpectStripOrder(TForm1& f, const char* when) {
  const auto order = f.Panels();
  for (std::size_t i = 1; i < order.size(); ++i) {
    EXPECT_EQ(order[i]->Top(), order[i - 1]->Top() + order[i - 1]->Height())
        << when << ": " << order[i]->Name << " does not follow " << order[i - 1]->Name;
  }
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(f.StripOf(k)->Tag, k);
}

TEST(Layout, StripsKeepTheirOrderThroughTinyAndZeroHeights) {
  TRenderedWindow w(kDefaultClientWidth, kDefaultClientHeight);
  TForm1& f = w.Form();
  ExpectStripOrder(f, "at start");
  for (int height : {15, 9, 7, 0, 3, 12, 630, 0, 1000}) {
    w.Form().SetClientSize(kDefaultClientWidth, height);
    w.Form().PaintPending();
    ExpectStripOrder(f, ("at height " + std::to_string(height)).c_str());
  }
  // Below 8 the strips are 0 high and the sum panel is the whole client.
  w.Form().SetClientSize(kDefaultClientWidth, 7);
  EXPECT_EQ(f.StripPanelOf(1)->Height(), 0);
  EXPECT_EQ(f.SumPanel()->Height(), 7);
  // Grown again, the window is the one a fresh start shows.
  w.Form().SetClientSize(kDefaultClientWidth, kDefaultClientHeight);
  TRenderedWindow fresh(kDefaultClientWidth, kDefaultClientHeight);
  EXPECT_EQ(Difference(ToPicture(fresh.Finish()), ToPicture(w.Finish())), "");
}

TEST(Layout, AStripPanelWithNoInsideKeepsItsAreaOutOfSight) {
  TRenderedWindow w(kDefaultClientWidth, kDefaultClientHeight);
  TForm1& f = w.Form();
  w.Form().SetClientSize(kDefaultClientWidth, 12);  // strip panels 1 high: no row inside the frame
  EXPECT_EQ(f.StripPanelOf(1)->Height(), 1);
  EXPECT_EQ(f.StripOf(1)->Height(), 76);  // kept, never negative
  EXPECT_TRUE(f.StripOf(1)->VisibleRect().IsEmpty());
  // A press there reaches the panel, not the area.
  const int y = f.StripPanelOf(1)->Top();
  EXPECT_EQ(w.Form().ControlAt(100, y), f.StripPanelOf(1));
}

TEST(Layout, TheSumViewIsRedrawnWithTheNewScaleWhenOnlyTheStripsChange) {
  // 635 and 640 both leave the sum panel 240 high, but the strip panels go
  // from 79 to 80, which is the sum view's scale.
  TRenderedWindow w(kDefaultClientWidth, 635);
  const Picture at79 = ToPicture(w.Finish());
  w.Form().SetClientSize(kDefaultClientWidth, 640);
  const Picture at80 = ToPicture(w.Finish());
  TRenderedWindow fresh(kDefaultClientWidth, 640);
  EXPECT_EQ(Difference(ToPicture(fresh.Finish()), at80), "");
  EXPECT_NE(Difference(at79, at80), "");
}

TEST(Frames, EveryPanelHasARaisedFrameWithTheShadowWinningTheCorners) {
  TRenderedWindow w(kDefaultClientWidth, kDefaultClientHeight);
  const Picture p = ToPicture(w.Finish());
  TForm1& f = w.Form();
  for (TPanel* panel : f.Panels()) {
    const int l = panel->Left(), t = panel->Top();
    const int r = l + panel->Width() - 1, b = t + panel->Height() - 1;
    EXPECT_EQ(p.At(l, t), kHighlight) << panel->Name;
    EXPECT_EQ(p.At(r, t), kShadow) << panel->Name;
    EXPECT_EQ(p.At(l, b), kShadow) << panel->Name;
    EXPECT_EQ(p.At(r, b), kShadow) << panel->Name;
    EXPECT_EQ(p.At(l + 5, t), kHighlight) << panel->Name;
    EXPECT_EQ(p.At(l, t + 5), kHighlight) << panel->Name;
    EXPECT_EQ(p.At(r, t + 5), kShadow) << panel->Name;
    EXPECT_EQ(p.At(l + 5, b), kShadow) << panel->Name;
  }
}

TEST(Frames, APanelOnePixelHighIsAllShadow) {
  TRenderedWindow w(kDefaultClientWidth, 12);
  const Picture p = ToPicture(w.Finish());
  const int y = w.Form().StripPanelOf(5)->Top();
  for (int x : {0, 1, 300, 557}) EXPECT_EQ(p.At(x, y), kShadow) << x;
}

TEST(Window, WholeRendersMatchTheReferencePicture) {
  struct Case {
    int width, height;
    const char* script;
  };
  const Case cases[] = {
      {558, 630, ""},
      {558, 744, "set 1 0 0\nset 3 -1 0.25\n"},         // strip areas 91 high
      {558, 760, "set 2 -1 0\nset 4 0.5 0.1\n"},        // strip areas 93 high
      {558, 630, "set 1 1.5 0\nset 5 2 -0.3\n"},        // clipped at the top
      {120, 630, ""},  {110, 630, ""}, {12, 630, ""},   // sum views 118, 108 and 10 wide
      {1280, 800, "set 2 0.7 0.33\n"},
      {558, 16, ""},                                    // strip areas 0 high
  };
  for (const Case& c : cases) {
    TRenderedWindow w(c.width, c.height);
    w.Play(Script(c.script));
    const Picture actual = ToPicture(w.Finish());
    EXPECT_EQ(Difference(ReferenceWindow(c.width, c.height, w.Form().Harmonics), actual), "")
        << c.width << "x" << c.height << " " << c.script;
  }
}

// The fuzzer keeps one reference picture and, as harmonics change, draws
// again only what they change: that must give the picture drawn afresh.
TEST(Window, AnUpdatedReferencePictureIsTheOneDrawnAfresh) {
  THarmonics was;
  ResetToDefaults(was);
  struct Case {
    const char* what;
    std::vector<std::pair<int, THarmonic>> changes;
  };
  const Case cases[] = {
      {"one strip", {{3, {-0.5, 0.25}}}},
      {"the first and last strips", {{1, {0.0, 0.0}}, {5, {2.0, -0.3}}}},
      {"every strip", {{1, {0.1, 0.1}}, {2, {0.2, 0.2}}, {3, {0.3, 0.3}}, {4, {0.4, 0.4}},
                       {5, {0.5, 0.5}}}},
      {"nothing", {}},
  };
  for (const auto& [width, height] : {std::pair{558, 630}, {40, 17}, {3, 9}, {0, 0}}) {
    for (const Case& c : cases) {
      THarmonics now = was;
      for (const auto& [k, h] : c.changes) now[k] = h;
      Picture p;
      DrawReferenceWindow(p, width, height, was);
      UpdateReferenceWindow(p, was, now);
      EXPECT_EQ(Difference(ReferenceWindow(width, height, now), p), "")
          << width << "x" << height << ", " << c.what;
    }
  }
}

TEST(Window, TheFirstActivationSetsTheDefaultsBeforeTheFirstPaint) {
  TRenderedWindow w(kDefaultClientWidth, kDefaultClientHeight);
  TForm1& f = w.Form();
  EXPECT_TRUE(f.Initialised);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(f.Harmonics[k].Amplitude, 1.0);
    EXPECT_EQ(f.Harmonics[k].Phase, 0.0);
  }
}

TEST(Window, RepaintRequestsAreMergedIntoOnePaint) {
  TRenderedWindow w(kDefaultClientWidth, kDefaultClientHeight);
  w.Finish();
  TPaintCounter paints(w.Form());
  for (int i = 0; i < 50; ++i) w.Form().SumView()->Invalidate();
  w.Form().PaintPending();
  w.Form().PaintPending();
  EXPECT_EQ(paints.Counts(), (TPaintCounter::TCounts{{w.Form().SumView()->Name, 1}}));
}

TEST(Window, PaintHandlersIgnoreASenderThatIsNotADrawingArea) {
  TRenderedWindow w(kDefaultClientWidth, kDefaultClientHeight);
  const Picture before = ToPicture(w.Finish());
  TForm1& f = w.Form();
  f.PaintBox1Paint(f.SumPanel());
  f.PaintBox2Paint(f.StripPanelOf(1));
  f.PaintBox2Paint(nullptr);
  EXPECT_EQ(Difference(before, ToPicture(w.Finish())), "");
}

// A backend hands the window pixels to paint into: handed over and asked
// to repaint, they are repainted whole; handed over alone (a copy of the
// picture, as a buffer brought up to date), they are painted on and nothing
// is repainted; handed over with another size, the form paints into its
// own pixels, repainted whole.
TEST(Window, PixelsHandedOverArePaintedOnAndRepaintedWholeOnlyWhenAsked) {
  TRenderedWindow w(kDefaultClientWidth, kDefaultClientHeight);
  TForm1& f = w.Form();
  const Picture first = ToPicture(w.Finish());
  TBitmap handed(first.width, first.height, 0xBADBAD);
  f.SetFramebuffer(handed);
  f.RepaintAll();
  ASSERT_TRUE(f.HasPendingPaint());
  f.PaintPending();
  EXPECT_EQ(Difference(first, ToPicture(handed.View())), "");

  TBitmap moved = handed;
  f.SetFramebuffer(moved);
  EXPECT_FALSE(f.HasPendingPaint());
  EXPECT_EQ(f.Framebuffer().Row(0), moved.Row(0));
  f.SetHarmonic(3, {2.0, 0.5});
  f.PaintPending();
  EXPECT_EQ(Difference(first, ToPicture(handed.View())), "") << "pixels moved from are left";
  TRenderedWindow fresh(kDefaultClientWidth, kDefaultClientHeight);
  fresh.Form().SetHarmonic(3, {2.0, 0.5});
  EXPECT_EQ(Difference(ToPicture(fresh.Finish()), ToPicture(moved.View())), "");

  TBitmap narrower(first.width - 1, first.height, 0);
  f.SetFramebuffer(narrower);
  EXPECT_NE(f.Framebuffer().Row(0), narrower.Row(0)) << "not the client area's size";
  EXPECT_TRUE(f.HasPendingPaint());
}

}  // namespace
}  // namespace ondavel
