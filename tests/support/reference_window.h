// An independent picture of the window, for comparing whole renders: every
// pixel computed the slow, obvious way from the drawing rules (each line pixel
// from its closed form, then kept if inside the area), with no clipping
// arithmetic, alignment code or invalidation. Only the rows come from the
// model, whose numbers are tested on their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/harmonics.h"

namespace ondavel::test_support {

// 0x00RRGGBB, as a framebuffer holds them.
inline constexpr std::uint32_t kFace = 0xF0F0F0;
inline constexpr std::uint32_t kHighlight = 0xFFFFFF;
inline constexpr std::uint32_t kShadow = 0xA0A0A0;
inline constexpr std::uint32_t kGray = 0x808080;
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kRed = 0xFF0000;
inline constexpr std::uint32_t kBlue = 0x0000FF;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The window with a client area of width x height (height >= 16, so that
// every drawing area has a size of its own) showing these harmonics.
Picture ReferenceWindow(int width, int height, const THarmonics& harmonics);

// Empty when equal; otherwise how many pixels differ and the first few.
std::string Difference(const Picture& expected, const Picture& actual);

}  // namespace ondavel::test_support
