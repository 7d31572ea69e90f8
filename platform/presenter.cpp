#include "platform/presenter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/color.h"

namespace ondavel {

std::int64_t WindowToClient(std::int64_t window_pixels, int scale) {
  if (scale <= 1) return window_pixels;
  const std::int64_t q = window_pixels / scale;
  // Division truncates toward zero, so a negative value with a remainder needs one less: at scale
  // 3, -1 gives 0 and becomes -1, while -3 divides evenly and stays -1.
  return (window_pixels % scale != 0 && window_pixels < 0) ? q - 1 : q;
}

TPresenter::TPresenter(TWindowSurface& surface, TRowConversion convert)
    : surface_(surface), convert_(std::move(convert)) {}

void TPresenter::SetScale(const TExactScale& scale) {
  exact_ = scale;
  if (scale.Block() == scale_) return;
  scale_ = scale.Block();
  present_all_ = true;
}

bool TPresenter::InPlace(const TWindowPixels& pixels) const {
  return scale_ == 1 && pixels.Pixels && pixels.FormLayout &&
         pixels.BytesPerPixel == static_cast<int>(sizeof(TPixel)) &&
         pixels.Pitch % static_cast<std::ptrdiff_t>(sizeof(TPixel)) == 0;
}

void TPresenter::Hand(const TWindowPixels& pixels) {
  const auto stride =
      static_cast<int>(pixels.Pitch / static_cast<std::ptrdiff_t>(sizeof(TPixel)));
  surface_.SetFramebuffer(
      TBitmapView(static_cast<TPixel*>(pixels.Pixels), pixels.Width, pixels.Height, stride));
  handed_ = pixels.Pixels;
  handed_width_ = pixels.Width;
  handed_height_ = pixels.Height;
}

void TPresenter::SetPixels(const TWindowPixels& pixels) {
  if (InPlace(pixels)) {
    Hand(pixels);
  } else {
    surface_.SetFramebuffer({});
    handed_ = nullptr;
  }
  surface_.RepaintAll();
  present_all_ = true;
}

void TPresenter::Drop(const void* pixels) {
  if (!handed_ || handed_ != pixels) return;
  handed_ = nullptr;
  surface_.SetFramebuffer({});
  surface_.RepaintAll();
}

const TPresentation& TPresenter::PresentInto(const TWindowPixels& pixels,
                                             std::vector<TRect> lacking) {
  const TConstBitmapView last = surface_.Framebuffer();
  const bool in_place =
      InPlace(pixels) && pixels.Width == last.Width() && pixels.Height == last.Height();
  // What the pixels lack comes from the pixels the form painted into last
  // at scale 1, else from the form's own.
  TConstBitmapView from;
  if (!in_place) {
    Drop(handed_);
    from = surface_.Framebuffer();
  } else if (handed_ == pixels.Pixels) {
    lacking.clear();  // they hold the picture already
  } else if (handed_ && handed_width_ == pixels.Width && handed_height_ == pixels.Height) {
    from = last;
    Hand(pixels);
  } else {
    Hand(pixels);
    surface_.RepaintAll();
    lacking.clear();
  }
  // Painted: at scale 1 into the pixels themselves; otherwise into the
  // form's, the painted rectangles copied in as blocks (all of them when
  // the whole window is presented).
  const TPresentation& shown = Present(pixels);
  // Nothing painted: nothing to show. The form may now paint into them, so
  // at scale 1 they are brought up to date all the same.
  if (shown.Rects.empty() && !in_place) return shown;
  // Then what else they lack. A drag repaints the same rectangles frame
  // after frame: what this frame painted anew is not copied.
  if (!in_place && shown.Whole) lacking.clear();
  for (const TRect& painted : shown.Painted) lacking = Subtract(lacking, painted);
  const TRect target{0, 0, pixels.Width / scale_, pixels.Height / scale_};
  for (const TRect& lack : lacking) {
    const TRect r = Intersect(Intersect(lack, from.Bounds()), target);
    if (!r.IsEmpty()) CopyBlocks(from, r, pixels);
  }
  return shown;
}

const TPresentation& TPresenter::Present(const TWindowPixels& pixels) {
  std::vector<TRect> damage = surface_.PaintPending();
  const TConstBitmapView fb = surface_.Framebuffer();
  presented_.Painted = damage;
  presented_.Rects.clear();
  presented_.Whole = present_all_;
  if (present_all_) {
    damage.assign(1, fb.Bounds());
    present_all_ = false;
  }
  if (damage.empty()) return presented_;
  // The form painted into these very pixels: nothing to copy.
  const bool direct = scale_ == 1 && pixels.Pixels && fb.Width() == pixels.Width &&
                      fb.Height() == pixels.Height &&
                      fb.Row(0) == static_cast<const TPixel*>(pixels.Pixels);
  const TRect target{0, 0, pixels.Width / scale_, pixels.Height / scale_};
  for (const TRect& d : damage) {
    const TRect r = Intersect(Intersect(d, fb.Bounds()), target);
    if (r.IsEmpty()) continue;
    if (!direct && pixels.Pixels) CopyBlocks(fb, r, pixels);
    presented_.Rects.push_back(ToWindow(r));
  }
  if (presented_.Whole && pixels.Pixels) FillBeyondBlocks(pixels);
  return presented_;
}

void TPresenter::Convert(const TPixel* from, void* to, int count) const {
  if (convert_) {
    convert_(from, to, count);
  } else {
    std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(TPixel));
  }
}

// Each pixel of r a scale_ x scale_ block: one window row is made from a
// widened row of the form's, and copied to the block's other rows.
void TPresenter::CopyBlocks(TConstBitmapView from, const TRect& r, const TWindowPixels& to) {
  const int n = scale_;
  const int window_width = static_cast<int>(r.Width()) * n;
  const std::size_t row_bytes = static_cast<std::size_t>(window_width) * to.BytesPerPixel;
  if (n > 1 && convert_ && row_.size() < static_cast<std::size_t>(window_width))
    row_.resize(static_cast<std::size_t>(window_width));
  for (std::int64_t y = r.Top; y < r.Bottom; ++y) {
    const TPixel* src = from.Row(y) + r.Left;
    auto* dst = static_cast<std::uint8_t*>(to.Pixels) + y * n * to.Pitch +
                r.Left * n * to.BytesPerPixel;
    if (n == 1) {
      Convert(src, dst, window_width);
    } else if (!convert_) {
      // Laid out as the form's: widened straight into the window's row.
      auto* wide = reinterpret_cast<TPixel*>(dst);
      // At scale 3, x of 0 to 2 reads src[0] and 3 to 5 reads src[1].
      for (int x = 0; x < window_width; ++x) wide[x] = src[x / n];
    } else {
      for (int x = 0; x < window_width; ++x) row_[x] = src[x / n];
      Convert(row_.data(), dst, window_width);
    }
    // Copies finished window bytes, so the conversion runs once per form row, whatever the scale.
    for (int i = 1; i < n; ++i) std::memcpy(dst + i * to.Pitch, dst, row_bytes);
  }
}

// The window pixels right of and below the last whole block, in the face
// colour: the part of the window that has no client pixel of its own.
void TPresenter::FillBeyondBlocks(const TWindowPixels& to) {
  const int covered_w = to.Width / scale_ * scale_;
  const int covered_h = to.Height / scale_ * scale_;
  // The strips do not overlap, the corner belonging to the first: 101x75 at scale 2 covers 100x74,
  // leaving a column 75 high and a row 100 wide. At scale 1 both are empty.
  for (const TRect strip : {TRect{covered_w, 0, to.Width, to.Height},
                            TRect{0, covered_h, covered_w, to.Height}}) {
    if (strip.IsEmpty()) continue;
    const int width = static_cast<int>(strip.Width());
    if (row_.size() < static_cast<std::size_t>(width)) row_.resize(static_cast<std::size_t>(width));
    std::fill(row_.begin(), row_.begin() + width, ToPixel(clBtnFace));
    for (std::int64_t y = strip.Top; y < strip.Bottom; ++y)
      Convert(row_.data(),
              static_cast<std::uint8_t*>(to.Pixels) + y * to.Pitch + strip.Left * to.BytesPerPixel,
              width);
    presented_.Rects.push_back(strip);
  }
}

}  // namespace ondavel
