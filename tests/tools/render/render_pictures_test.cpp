// ondavel-render's pictures, read back with libpng and giflib and checked
// against the independent reference picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/render_cli_fixture.h"
#include "tests/support/picture_files.h"
#include "tests/support/reference_window.h"

namespace ondavel {
namespace {

using namespace test_support;

// The picture in the top-left corner of a screen of this size, the face
// colour beyond it.
Picture OnScreen(const Picture& p, int width, int height) {
  Picture screen{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, kFace)};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      screen.pixels[static_cast<std::size_t>(y) * width + x] = p.At(x, y);
  return screen;
}

TEST_F(RenderCli, WritesTheWindowAsPpmAndPng) {
  // Harmonic 2 set, then harmonic 1 dragged up 10 rows and 20 columns right.
  const std::string script = "set 2 0.5 0.25\npress 100 170\nmove 120 160\n";
  for (const char* name : {"w.ppm", "w.png"}) {
    const TChildResult r = RenderScript({"--size", "300x400", "--out", dir_ / name}, script);
    ASSERT_EQ(r.exit_code, 0) << name << ": " << r.stderr_text;
  }

  THarmonics h;
  ResetToDefaults(h);
  h[2] = {0.5, 0.25};
  // Strips of 50 from row 400 - 250 = 150; harmonic 1's area is 298 x 48.
  h[1] = {AddRatio(1.0, 10, 48), AddRatio(0.0, -20, 298)};
  const Picture expected = ReferenceWindow(300, 400, h);
  EXPECT_EQ(Difference(expected, FromPpm(Read(dir_ / "w.ppm"))), "");
  EXPECT_EQ(Difference(expected, FromPng(dir_ / "w.png")), "");
}

TEST_F(RenderCli, AnAnimationHasAFrameForEachPaintAndOneAtTheEnd) {
  // Frames of 300x240, 240x320, 240x320 and 260x200: the screen is the
  // largest width and the largest height, 300x320.
  const std::string script =
      "set 2 0.5 0.25\npaint\n"
      "resize 240 320\npaint\n"
      "set 3 0 0\npaint\n"
      "resize 260 200\n";
  const fs::path gif = dir_ / "drag.GIF";
  const fs::path png = dir_ / "drag.png";
  const TChildResult animated =
      RenderScript({"--size", "300x240", "--delay", "125", "--out", gif}, script);
  ASSERT_EQ(animated.exit_code, 0) << animated.stderr_text;
  const TChildResult still = RenderScript({"--size", "300x240", "--out", png}, script);
  ASSERT_EQ(still.exit_code, 0) << still.stderr_text;

  const Animation a = FromGif(gif);
  ASSERT_EQ(a.frames.size(), 4u);
  EXPECT_EQ(a.width, 300);
  EXPECT_EQ(a.height, 320);
  // 125 ms is 12.5 hundredths, rounded up.
  for (int delay : a.delays) EXPECT_EQ(delay, 13);

  THarmonics h;
  ResetToDefaults(h);
  h[2] = {0.5, 0.25};
  EXPECT_EQ(Difference(OnScreen(ReferenceWindow(300, 240, h), 300, 320), a.frames[0]), "");
  EXPECT_EQ(Difference(OnScreen(ReferenceWindow(240, 320, h), 300, 320), a.frames[1]), "");
  h[3] = {0.0, 0.0};
  EXPECT_EQ(Difference(OnScreen(ReferenceWindow(240, 320, h), 300, 320), a.frames[2]), "");
  EXPECT_EQ(Difference(OnScreen(FromPng(png), 300, 320), a.frames[3]), "");
  EXPECT_EQ(Difference(OnScreen(ReferenceWindow(260, 200, h), 300, 320), a.frames[3]), "");
}

}  // namespace
}  // namespace ondavel
