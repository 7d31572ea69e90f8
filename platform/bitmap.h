// Blocks of framebuffer pixels, row after row.
//
// TBitmap owns its pixels, tightly packed. A view (TBitmapView, or
// TConstBitmapView to read only) points at pixels owned elsewhere, with rows
// Stride() pixels apart: a bitmap's, or a window system's own surface, which
// must outlive the view. Painting and the picture writers work on views, so
// they never care who owns the memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/color.h"
#include "platform/geometry.h"

namespace ondavel {

template <class Pixel>
class TBasicBitmapView {
 public:
  TBasicBitmapView() = default;
  // stride >= width, in pixels; negative sizes count as 0.
  TBasicBitmapView(Pixel* pixels, int width, int height, int stride)
      : base_(pixels),
        width_(std::max(width, 0)),
        height_(std::max(height, 0)),
        stride_(std::max(stride, width_)) {}
  // A writable view reads as well.
  template <class Other, class = std::enable_if_t<std::is_same_v<const Other, Pixel> &&
                                                  !std::is_same_v<Other, Pixel>>>
  TBasicBitmapView(const TBasicBitmapView<Other>& other)  // NOLINT: implicit on purpose
      : TBasicBitmapView(other.Row(0), other.Width(), other.Height(), other.Stride()) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return stride_; }
  TRect Bounds() const { return TRect{0, 0, width_, height_}; }

  Pixel* Row(std::int64_t y) const { return base_ + static_cast<std::size_t>(y) * stride_; }
  TPixel At(std::int64_t x, std::int64_t y) const { return Row(y)[x]; }

  // The pixels row after row, without padding: a copy.
  std::vector<TPixel> Pixels() const {
    std::vector<TPixel> out;
    out.reserve(static_cast<std::size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) out.insert(out.end(), Row(y), Row(y) + width_);
    return out;
  }

 private:
  Pixel* base_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
};

using TBitmapView = TBasicBitmapView<TPixel>;
using TConstBitmapView = TBasicBitmapView<const TPixel>;

class TBitmap {
 public:
  TBitmap() = default;
  // Negative sizes count as 0.
  TBitmap(int width, int height, TPixel fill = 0) { Resize(width, height, fill); }

  // A new block of this size, every pixel `fill`.
  void Resize(int width, int height, TPixel fill = 0) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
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

  TBitmapView View() { return TBitmapView(pixels_.data(), width_, height_, width_); }
  TConstBitmapView View() const {
    return TConstBitmapView(pixels_.data(), width_, height_, width_);
  }
  operator TBitmapView() { return View(); }                // NOLINT: implicit on purpose
  operator TConstBitmapView() const { return View(); }     // NOLINT: implicit on purpose

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TPixel> pixels_;
};

}  // namespace ondavel
