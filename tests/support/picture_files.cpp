/*
 * Decodes three image formats into row-by-row arrays of 0x00RRGGBB values, the layout Difference
 * compares. The decoders share no state, and input they cannot open or recognise gives a
 * default-constructed result instead of an exception. The still formats convert one buffer of byte
 * triples, while the GIF path keeps a running canvas and stores a copy of it after each frame.
 */
#include "tests/support/picture_files.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

namespace ondavel::test_support {

Picture FromPpm(const std::string& data) {
  // "P6\n<w> <h>\n255\n" then RGB triples.
  int w = 0, h = 0, header_length = 0;
  // %n adds nothing to the return value, so 2 means both sizes were read.
  if (std::sscanf(data.c_str(), "P6\n%d %d\n255\n%n", &w, &h, &header_length) < 2) return {};
  const auto header = static_cast<std::size_t>(header_length);
  Picture p{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h)};
  // A pixel is taken only if its third byte exists; after an 11-byte header, pixel 1 needs bytes
  // 14 to 16. Pixels missing from short data stay 0, black.
  for (std::size_t i = 0; i < p.pixels.size() && header + 3 * i + 2 < data.size(); ++i) {
    const auto* rgb = reinterpret_cast<const unsigned char*>(data.data() + header + 3 * i);
    p.pixels[i] = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
  }
  return p;
}

Picture FromPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Must precede PNG_IMAGE_SIZE, which computes the buffer size from the format.
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  Picture p{static_cast<int>(image.width), static_cast<int>(image.height),
            std::vector<std::uint32_t>(static_cast<std::size_t>(image.width) * image.height)};
  for (std::size_t i = 0; i < p.pixels.size(); ++i)
    p.pixels[i] = (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  return p;
}

Animation FromGif(const std::filesystem::path& path) {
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
      // Set beforehand because a frame without a control block leaves control untouched, and a
      // zero here would make colour index 0 transparent.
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
          // Frame coordinates become screen coordinates: on a screen 10 wide, the first pixel of a
          // frame at Left 2, Top 1 lands at index 12.
          screen.pixels[static_cast<std::size_t>(d.Top + y) * screen.width + d.Left + x] =
              (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
        }
      }
      // Stores a copy, so later frames build on screen without altering this one.
      result.frames.push_back(screen);
      result.delays.push_back(control.DelayTime);
    }
  }
  // Reached after a failed slurp too, so the handle is released either way.
  DGifCloseFile(gif, &error);
  return result;
}

}  // namespace ondavel::test_support
