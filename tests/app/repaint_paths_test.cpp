// The ways a window gets repainted must agree pixel for pixel: shown afresh,
// after its panels are invalidated (their faces then already clear the areas
// inside them, which are not cleared again), and after only its drawing areas
// are invalidated (each cleared before its handler runs). The window is first
// painted with other harmonics, so a clearing wrongly left out shows as a
// stale curve.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "app/main_window.h"

namespace ondavel {
namespace {

struct TCase {
  int width;
  int height;
  THarmonic before[6];
  THarmonic after[6];
};

std::vector<TCase> RandomCases() {
  std::mt19937_64 random(77);
  std::uniform_int_distribution<int> width(0, 700);
  std::uniform_int_distribution<int> height(0, 500);
  std::uniform_real_distribution<double> value(-3.0, 3.0);
  std::vector<TCase> cases;
  // Heights under 16 leave the strips' areas outside their panels' frames.
  for (int i = 0; i < 40; ++i) {
    TCase c{width(random), i % 4 == 0 ? height(random) % 20 : height(random), {}, {}};
    for (int k = 1; k <= 5; ++k) {
      c.before[k] = {value(random), value(random)};
      c.after[k] = {value(random), value(random)};
    }
    cases.push_back(c);
  }
  return cases;
}

void SetAll(TForm1& form, const THarmonic (&h)[6]) {
  for (int k = 1; k <= 5; ++k) form.SetHarmonic(k, h[k]);
}

std::vector<TPixel> ShownAfresh(const TCase& c) {
  TForm1 form;
  form.Show(c.width, c.height);
  SetAll(form, c.after);
  form.PaintPending();
  return form.Framebuffer().Pixels();
}

enum class TInvalidate { Panels, Areas };

std::vector<TPixel> RepaintedAfterChange(const TCase& c, TInvalidate what) {
  TForm1 form;
  form.Show(c.width, c.height);
  SetAll(form, c.before);
  form.PaintPending();
  SetAll(form, c.after);
  if (what == TInvalidate::Panels) {
    for (TPanel* p : form.Panels()) p->Invalidate();
  } else {
    for (TPaintBox* b : form.DrawingAreas()) b->Invalidate();
  }
  form.PaintPending();
  return form.Framebuffer().Pixels();
}

TEST(RepaintPaths, AfreshAfterPanelsAndAfterAreasGiveTheSamePixels) {
  for (const TCase& c : RandomCases()) {
    const std::vector<TPixel> fresh = ShownAfresh(c);
    EXPECT_EQ(RepaintedAfterChange(c, TInvalidate::Panels), fresh) << c.width << "x" << c.height;
    EXPECT_EQ(RepaintedAfterChange(c, TInvalidate::Areas), fresh) << c.width << "x" << c.height;
  }
}

TEST(RepaintPaths, AnAreaOverItsPanelsFrameIsClearedWhole) {
  // A drawing area placed over its panel's frame: the area paints after its
  // panel, so it is cleared whole, over the frame.
  TForm form;
  auto* panel = form.CreateControl<TPanel>("Panel", &form);
  panel->Align = alClient;
  auto* box = form.CreateControl<TPaintBox>("Box", panel);
  box->SetDesignBounds(0, 0, 30, 20);
  form.Show(60, 40);
  form.PaintPending();
  panel->Invalidate();
  form.PaintPending();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(form.Framebuffer().At(x, y), ToPixel(clBtnFace)) << x << ", " << y;
  EXPECT_EQ(form.Framebuffer().At(30, 0), ToPixel(clBtnHighlight));  // the frame beside it
}

}  // namespace
}  // namespace ondavel
