// A block of framebuffer pixels, row after row, each row `Stride()` pixels
// apart. A bitmap owns its pixels, or views memory that a window system owns
// (the window's own surface), which then outlives the view.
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

  // A bitmap over pixels owned elsewhere; stride >= width, in pixels.
  static TBitmap View(TPixel* pixels, int width, int height, int stride) {
    TBitmap b;
    b.width_ = std::max(width, 0);
    b.height_ = std::max(height, 0);
    b.stride_ = std::max(stride, b.width_);
    b.base_ = pixels;
    return b;
  }

  TBitmap(const TBitmap& other) { *this = other; }
  TBitmap& operator=(const TBitmap& other) {
    if (this == &other) return *this;
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    storage_ = other.storage_;
    base_ = other.Owning() ? storage_.data() : other.base_;
    return *this;
  }
  // Moving a vector keeps its buffer, so base_ stays valid.
  TBitmap(TBitmap&&) noexcept = default;
  TBitmap& operator=(TBitmap&&) noexcept = default;

  // Owns a new block of this size; negative sizes count as 0.
  void Resize(int width, int height, TPixel fill = 0) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    stride_ = width_;
    storage_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill);
    base_ = storage_.data();
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return stride_; }
  TRect Bounds() const { return TRect{0, 0, width_, height_}; }

  TPixel* Row(std::int64_t y) { return base_ + static_cast<std::size_t>(y) * stride_; }
  const TPixel* Row(std::int64_t y) const {
    return base_ + static_cast<std::size_t>(y) * stride_;
  }
  TPixel At(std::int64_t x, std::int64_t y) const { return Row(y)[x]; }

  void Fill(TPixel pixel) {
    for (int y = 0; y < height_; ++y) std::fill(Row(y), Row(y) + width_, pixel);
  }

  // The pixels row after row, without padding: a copy.
  std::vector<TPixel> Pixels() const {
    std::vector<TPixel> out;
    out.reserve(static_cast<std::size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) out.insert(out.end(), Row(y), Row(y) + width_);
    return out;
  }

 private:
  bool Owning() const { return base_ == storage_.data(); }

  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  TPixel* base_ = nullptr;
  std::vector<TPixel> storage_;
};

}  // namespace ondavel
