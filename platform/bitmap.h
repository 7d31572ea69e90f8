// A block of framebuffer pixels, row after row with no padding.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/color.h"
#include "platform/geometry.h"

namespace ondavel {

class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(int width, int height, TPixel fill = 0) { Resize(width, height, fill); }

  // Negative sizes count as 0.
  void Resize(int width, int height, TPixel fill = 0) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill);
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  TRect Bounds() const { return TRect{0, 0, width_, height_}; }

  TPixel* Row(std::int64_t y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const TPixel* Row(std::int64_t y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * width_;
  }
  TPixel At(std::int64_t x, std::int64_t y) const { return Row(y)[x]; }
  const std::vector<TPixel>& Pixels() const { return pixels_; }
  void Fill(TPixel pixel) { std::fill(pixels_.begin(), pixels_.end(), pixel); }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TPixel> pixels_;
};

}  // namespace ondavel
