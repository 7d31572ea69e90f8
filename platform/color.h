// Colours as the window's components name them: 0x00BBGGRR (blue in the
// highest byte), and the framebuffer's pixel format, 0x00RRGGBB.
#pragma once

#include <cstdint>

namespace ondavel {

using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clWhite = 0xFFFFFF;

// System colours of the window's face and of a raised frame.
inline constexpr TColor clBtnFace = 0xF0F0F0;
inline constexpr TColor clBtnHighlight = 0xFFFFFF;
inline constexpr TColor clBtnShadow = 0xA0A0A0;

// A framebuffer pixel, 0x00RRGGBB (SDL's XRGB8888).
using TPixel = std::uint32_t;

constexpr TPixel ToPixel(TColor c) {
  return ((c & 0x0000FFu) << 16) | (c & 0x00FF00u) | ((c & 0xFF0000u) >> 16);
}

}  // namespace ondavel
