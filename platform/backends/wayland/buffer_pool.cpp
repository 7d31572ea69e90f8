#include "platform/backends/wayland/buffer_pool.h"

#include <algorithm>
#include <cstdint>

namespace ondavel::wayland {

void TLack::Add(const TRect& r) {
  if (Whole || r.IsEmpty()) return;
  Rects.push_back(r);
  if (Rects.size() > kMostRects) Rects.assign(1, Bounds(Rects));
}

int TBufferPool::Pick(int width, int height) {
  width_ = width;
  height_ = height;
  TBuffer* best = nullptr;
  int of_size = 0;
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (it->Width != width || it->Height != height) {
      if (!it->Held) {
        dropped_.push_back(it->Id);
        it = buffers_.erase(it);
        continue;
      }
    } else {
      ++of_size;
      if (!it->Held && (!best || it->Attached > best->Attached)) best = &*it;
    }
    ++it;
  }
  if (best) return best->Id;
  return of_size < kMostBuffers ? kNew : kNone;
}

int TBufferPool::Add(int width, int height) {
  width_ = width;
  height_ = height;
  TBuffer b;
  b.Id = next_id_++;
  b.Width = width;
  b.Height = height;
  b.Lack.Whole = true;
  buffers_.push_back(b);
  return b.Id;
}

TBufferPool::TBuffer* TBufferPool::Find(int id) {
  for (TBuffer& b : buffers_)
    if (b.Id == id) return &b;
  return nullptr;
}

const TBufferPool::TBuffer* TBufferPool::Find(int id) const {
  for (const TBuffer& b : buffers_)
    if (b.Id == id) return &b;
  return nullptr;
}

const TLack& TBufferPool::Lacks(int id) const {
  static const TLack kNothing;
  const TBuffer* b = Find(id);
  return b ? b->Lack : kNothing;
}

void TBufferPool::Attached(int id, const std::vector<TRect>& damage) {
  TBuffer* b = Find(id);
  if (!b) return;
  b->Held = true;
  b->Attached = ++attaches_;
  b->Lack = TLack{};
  for (TBuffer& other : buffers_) {
    if (other.Id == id) continue;
    for (const TRect& r : damage) other.Lack.Add(r);
  }
}

void TBufferPool::Released(int id) {
  for (auto it = buffers_.begin(); it != buffers_.end(); ++it) {
    if (it->Id != id) continue;
    it->Held = false;
    if (it->Width != width_ || it->Height != height_) {
      dropped_.push_back(id);
      buffers_.erase(it);
    }
    return;
  }
}

bool TBufferPool::Held(int id) const {
  const TBuffer* b = Find(id);
  return b && b->Held;
}

std::vector<int> TBufferPool::TakeDropped(TWindowSurface& surface) {
  if (std::find(dropped_.begin(), dropped_.end(), form_in_) != dropped_.end())
    LeaveBuffers(surface);
  std::vector<int> out;
  out.swap(dropped_);
  return out;
}

void TBufferPool::LeaveBuffers(TWindowSurface& surface) {
  if (form_in_ == 0) return;
  form_in_ = 0;
  surface.SetFramebuffer({});
}

namespace {

// The rectangles `lack` leaves once `cut` is taken out of it; a whole lack
// is `bounds`.
TLack Without(const TLack& lack, const std::vector<TRect>& cut, const TRect& bounds) {
  std::vector<TRect> rest = lack.Whole ? std::vector<TRect>{bounds} : lack.Rects;
  for (const TRect& c : cut) rest = Subtract(rest, c);
  return TLack{false, std::move(rest)};
}

}  // namespace

std::vector<TRect> TBufferPool::Paint(int id, TWindowSurface& surface, TPresenter& presenter,
                                      TBitmapView buffer) {
  const int n = presenter.Scale();
  const TConstBitmapView last = surface.Framebuffer();
  const bool direct = n == 1 && buffer.Width() == last.Width() && buffer.Height() == last.Height();
  // What the buffer lacks comes from the buffer the form painted into last
  // at scale 1, else from the form's own pixels.
  TLack lack = Lacks(id);
  TConstBitmapView from;
  if (!direct) {
    LeaveBuffers(surface);
    from = surface.Framebuffer();
  } else if (form_in_ == id) {
    lack = TLack{};  // it holds the picture already
  } else {
    const TBuffer* painted_last = Find(form_in_);
    if (painted_last && painted_last->Width == buffer.Width() &&
        painted_last->Height == buffer.Height()) {
      surface.MoveFramebuffer(buffer);
      from = last;
    } else {
      surface.SetFramebuffer(buffer);  // the form repaints it whole
      lack = TLack{};
    }
    form_in_ = id;
  }
  // Painted: at scale 1 into the buffer itself; otherwise into the form's
  // pixels, the painted rectangles copied in as blocks (all of them when
  // the whole window is presented).
  const TPresentation& shown = presenter.Present(
      TWindowPixels{buffer.Row(0), buffer.Width(), buffer.Height(),
                    static_cast<std::ptrdiff_t>(buffer.Stride()) * 4, 4, false});
  std::vector<TRect> damage;
  for (const TRect& r : shown.Rects)
    damage.push_back(TRect{r.Left / n, r.Top / n, (r.Right + n - 1) / n, (r.Bottom + n - 1) / n});
  // Nothing painted: the buffer is not attached. The form may now paint
  // into it, so at scale 1 it is brought up to date all the same.
  if (damage.empty() && !direct) return {};
  // Then what else the buffer lacks. A drag repaints the same rectangles
  // frame after frame: what this frame painted anew is not copied.
  if (!direct && shown.Whole) lack = TLack{};
  if (!lack.Empty()) {
    lack = Without(lack, shown.Painted, TRect{0, 0, buffer.Width() / n, buffer.Height() / n});
    CopyLacking(from, lack, buffer, n);
  }
  if (TBuffer* b = Find(id); b && direct) b->Lack = TLack{};
  if (damage.empty()) return {};
  Attached(id, damage);
  return shown.Rects;
}

void CopyLacking(TConstBitmapView from, const TLack& lack, TBitmapView to, int scale) {
  if (scale < 1) scale = 1;
  const TRect target = Intersect(from.Bounds(), TRect{0, 0, to.Width() / scale, to.Height() / scale});
  const std::vector<TRect> whole{from.Bounds()};
  for (const TRect& lacking : lack.Whole ? whole : lack.Rects) {
    const TRect r = Intersect(lacking, target);
    if (r.IsEmpty()) continue;
    const std::int64_t width = r.Width();
    for (std::int64_t y = r.Top; y < r.Bottom; ++y) {
      const TPixel* src = from.Row(y) + r.Left;
      TPixel* dst = to.Row(y * scale) + r.Left * scale;
      if (scale == 1) {
        std::copy(src, src + width, dst);
        continue;
      }
      // Each client pixel widened into a block's row, the row then copied
      // to the block's other rows.
      TPixel* out = dst;
      for (std::int64_t x = 0; x < width; ++x, out += scale) std::fill_n(out, scale, src[x]);
      for (int i = 1; i < scale; ++i)
        std::copy(dst, dst + width * scale, to.Row(y * scale + i) + r.Left * scale);
    }
  }
}

}  // namespace ondavel::wayland
