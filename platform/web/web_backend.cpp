#include "platform/web/web_backend.h"

#include <algorithm>
#include <cstddef>

namespace ondavel {
namespace {

TWebBackend* current = nullptr;

// 0x00RRGGBB to the bytes R, G, B, A of a canvas on a little-endian machine
// (WebAssembly always is one), opaque.
constexpr std::uint32_t ToCanvas(TPixel p) {
  return 0xFF000000u | ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

}  // namespace

TWebBackend* CurrentWebBackend() { return current; }

int TWebBackend::Run(TForm& form) {
  form_ = &form;
  current = this;
  form.Show(width_, height_);
  return 0;
}

bool TWebBackend::Step() {
  damage_.clear();
  if (!form_ || !form_->HasPendingPaint()) return false;
  const std::vector<TRect> painted = form_->PaintPending();
  const TBitmap& fb = form_->Framebuffer();
  const std::size_t size = static_cast<std::size_t>(fb.Width()) * fb.Height();
  if (canvas_.size() != size) canvas_.assign(size, 0);
  for (const TRect& rect : painted) {
    const TRect r{std::max<std::int64_t>(rect.Left, 0), std::max<std::int64_t>(rect.Top, 0),
                  std::min<std::int64_t>(rect.Right, fb.Width()),
                  std::min<std::int64_t>(rect.Bottom, fb.Height())};
    if (r.Left >= r.Right || r.Top >= r.Bottom) continue;
    CopyToCanvas(r);
    damage_.insert(damage_.end(), {static_cast<std::int32_t>(r.Left), static_cast<std::int32_t>(r.Top),
                                   static_cast<std::int32_t>(r.Right),
                                   static_cast<std::int32_t>(r.Bottom)});
  }
  return !damage_.empty();
}

void TWebBackend::CopyToCanvas(const TRect& r) {
  const TBitmap& fb = form_->Framebuffer();
  for (std::int64_t y = r.Top; y < r.Bottom; ++y) {
    const TPixel* from = fb.Row(y);
    std::uint32_t* to = canvas_.data() + static_cast<std::size_t>(y) * fb.Width();
    for (std::int64_t x = r.Left; x < r.Right; ++x) to[x] = ToCanvas(from[x]);
  }
}

}  // namespace ondavel
