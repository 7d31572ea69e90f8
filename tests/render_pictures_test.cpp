// ondavel-render's pictures, read back with libpng and giflib and checked
// against the independent reference picture.
#include <gtest/gtest.h>
#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/render_cli_fixture.h"
#include "tests/support/reference_window.h"

namespace ondavel {
namespace {

using namespace test_support;

Picture FromPpm(const std::string& data) {
  // "P6\n<w> <h>\n255\n" then RGB triples.
  int w = 0, h = 0, header_length = 0;
  if (std::sscanf(data.c_str(), "P6\n%d %d\n255\n%n", &w, &h, &header_length) < 2) return {};
  const auto header = static_cast<std::size_t>(header_length);
  Picture p{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h)};
  for (std::size_t i = 0; i < p.pixels.size() && header + 3 * i + 2 < data.size(); ++i) {
    const auto* rgb = reinterpret_cast<const unsigned char*>(data.data() + header + 3 * i);
    p.pixels[i] = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
  }
  return p;
}

Picture FromPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  Picture p{static_cast<int>(image.width), static_cast<int>(image.height),
            std::vector<std::uint32_t>(static_cast<std::size_t>(image.width) * image.height)};
  for (std::size_t i = 0; i < p.pixels.size(); ++i)
    p.pixels[i] = (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  return p;
}

// A GIF's frames as a viewer shows them, decoded by giflib's reader: each
// drawn over the ones before ("do not dispose"), its transparent pixels
// leaving what was there. Pixels no frame has covered hold kNeverDrawn.
constexpr std::uint32_t kNeverDrawn = 0xFF000000;

struct Animation {
  int width = 0;
  int height = 0;
  std::vector<Picture> frames;
  std::vector<int> delays;  // hundredths of a second
};

Animation FromGif(const fs::path& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return {};
  Animation result;
  if (DGifSlurp(gif) == GIF_OK) {
    result.width = gif->SWidth;
    result.height = gif->SHeight;
    Picture screen{gif->SWidth, gif->SHeight,
                   std::vector<std::uint32_t>(static_cast<std::size_t>(gif->SWidth) * gif->SHeight,
                                              kNeverDrawn)};
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      const GifImageDesc& d = image.ImageDesc;
      GraphicsControlBlock control{};
      control.TransparentColor = NO_TRANSPARENT_COLOR;
      DGifSavedExtensionToGCB(gif, i, &control);
      EXPECT_TRUE(control.DisposalMode == DISPOSE_DO_NOT || control.DisposalMode == DISPOSAL_UNSPECIFIED);
      EXPECT_TRUE(d.Left >= 0 && d.Top >= 0 && d.Left + d.Width <= screen.width &&
                  d.Top + d.Height <= screen.height) << "frame " << i << " outside the screen";
      const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
      for (int y = 0; y < d.Height; ++y) {
        for (int x = 0; x < d.Width; ++x) {
          const int index = image.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
          if (index == control.TransparentColor) continue;
          const GifColorType c = map->Colors[index];
          screen.pixels[static_cast<std::size_t>(d.Top + y) * screen.width + d.Left + x] =
              (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
        }
      }
      result.frames.push_back(screen);
      result.delays.push_back(control.DelayTime);
    }
  }
  DGifCloseFile(gif, &error);
  return result;
}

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
