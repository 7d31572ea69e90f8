/*
 * Keeps one record per buffer and turns what each has missed into the rectangles the presenter
 * must fill. A frame goes through Pick, then Add when Pick answers kNew, then Paint, which calls
 * Attached if something was painted; Released makes the buffer free again. Ids of erased records
 * gather in dropped_ until TakeDropped hands them over.
 */
#include "platform/backends/wayland/buffer_pool.h"

#include <algorithm>
#include <cstddef>

namespace ondavel::wayland {

void TLack::Add(const TRect& r) {
  if (Whole || r.IsEmpty()) return;
  Rects.push_back(r);
  // The ninth rectangle folds the list into one, and later ones are added beside that. The bounds
  // may take in pixels the buffer already has, which costs extra copying but misses nothing.
  if (Rects.size() > kMostRects) Rects.assign(1, Bounds(Rects));
}

int TBufferPool::Pick(int width, int height) {
  width_ = width;
  height_ = height;
  TBufferState* best = nullptr;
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
      // best points into the vector while the loop may still erase records. An erase moves only
      // the records behind it, and best lies before it, so the pointer stays good.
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
  TBufferState b;
  b.Id = next_id_++;
  b.Width = width;
  b.Height = height;
  b.Lack.Whole = true;
  buffers_.push_back(b);
  return b.Id;
}

TBufferPool::TBufferState* TBufferPool::Find(int id) {
  for (TBufferState& b : buffers_)
    if (b.Id == id) return &b;
  return nullptr;
}

const TBufferPool::TBufferState* TBufferPool::Find(int id) const {
  for (const TBufferState& b : buffers_)
    if (b.Id == id) return &b;
  return nullptr;
}

const TLack& TBufferPool::Lacks(int id) const {
  // Static, so that the reference returned for an unknown id outlives the call.
  static const TLack kNothing;
  const TBufferState* b = Find(id);
  return b ? b->Lack : kNothing;
}

void TBufferPool::Attached(int id, const std::vector<TRect>& damage) {
  TBufferState* b = Find(id);
  if (!b) return;
  b->Held = true;
  // Counted up before use: the first attach gets 1, above the 0 of a buffer never attached, so
  // Pick prefers any free buffer that has been shown.
  b->Attached = ++attaches_;
  b->Lack = TLack{};
  for (TBufferState& other : buffers_) {
    if (other.Id == id) continue;
    for (const TRect& r : damage) other.Lack.Add(r);
  }
}

void TBufferPool::Released(int id) {
  for (auto it = buffers_.begin(); it != buffers_.end(); ++it) {
    if (it->Id != id) continue;
    it->Held = false;
    // The size kept has changed while the compositor held this buffer, so Pick had to leave it in
    // the list. The erase ends the use of the iterator, hence the return right after.
    if (it->Width != width_ || it->Height != height_) {
      dropped_.push_back(id);
      buffers_.erase(it);
    }
    return;
  }
}

std::vector<int> TBufferPool::TakeDropped() {
  std::vector<int> out;
  out.swap(dropped_);
  return out;
}

std::vector<TRect> TBufferPool::Paint(int id, TPresenter& presenter, TBitmapView buffer) {
  const int n = presenter.Scale();
  // A reference into the record itself: it must not be read once the record's Lack is reset below.
  const TLack& lack = Lacks(id);
  // A new buffer whose device size is not a whole number of blocks (at a
  // fractional scale) lacks the edge beyond the last block too, which only
  // the whole window presented fills.
  if (lack.Whole && (buffer.Width() % n != 0 || buffer.Height() % n != 0)) presenter.PresentAll();
  const TPresentation& shown = presenter.PresentInto(
      TWindowPixels{buffer.Row(0), buffer.Width(), buffer.Height(),
                    static_cast<std::ptrdiff_t>(buffer.Stride()) * 4, 4, true},
      lack.Whole ? std::vector<TRect>{TRect{0, 0, buffer.Width() / n, buffer.Height() / n}}
                 : lack.Rects);
  // The form paints into it: up to date, attached or not.
  if (TBufferState* b = Find(id); b && presenter.Direct()) b->Lack = TLack{};
  if (shown.Rects.empty()) return {};
  std::vector<TRect> damage;
  // Back to client pixels, the unit of TLack, rounded outwards so that a block painted in part
  // counts whole: at n = 2, window columns 3 to 5 become client columns 1 to 3.
  for (const TRect& r : shown.Rects)
    damage.push_back(TRect{r.Left / n, r.Top / n, (r.Right + n - 1) / n, (r.Bottom + n - 1) / n});
  Attached(id, damage);
  return shown.Rects;
}

}  // namespace ondavel::wayland
