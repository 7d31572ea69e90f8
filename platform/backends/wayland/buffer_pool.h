// Which of the window's shared-memory buffers the next frame goes into, and
// what each buffer lacks of the picture: the bookkeeping alone, without the
// buffers themselves (wayland_window.cpp makes and destroys them by the ids
// given here), and without their pixels: the presenter paints and copies
// (TPresenter::PresentInto), and decides where the form paints.
//
// The compositor reads an attached buffer until it releases it, so a held
// buffer is never written. Two buffers of the window's size take turns; a
// third is made only while both are held; with three held the frame waits
// for a release. Each buffer lacks what was painted into the others since
// it was last attached (a new one lacks the whole picture), and is brought
// up to date along with the new paint, save what the paint covers.
//
// At scale 1 the form paints straight into the buffer, and what else the
// buffer lacks comes from the buffer it painted into last, which holds the
// whole picture: no pixels of the form's own are touched (nor their memory
// made), and nothing painted is copied. At other scales the form paints
// into its own pixels, and the painted rectangles and what else the buffer
// lacks are copied from them, each client pixel a block (presenter.h); a
// buffer whose device size is not a whole number of blocks (at a fractional
// scale) is presented whole when new, which paints the edge beyond the last
// block in the face colour.
#pragma once

#include <vector>

#include "platform/backend.h"
#include "platform/bitmap.h"
#include "platform/geometry.h"
#include "platform/presenter.h"

namespace ondavel::wayland {

// What a buffer lacks of the picture, in client pixels.
struct TLack {
  bool Whole = false;
  std::vector<TRect> Rects;  // when not Whole; at most kMostRects of them

  static constexpr std::size_t kMostRects = 8;
  bool Empty() const { return !Whole && Rects.empty(); }
  // Adds a rectangle; past kMostRects the rectangles become the one that
  // bounds them all.
  void Add(const TRect& r);
};

class TBufferPool {
 public:
  static constexpr int kMostBuffers = 3;  // of the window's size
  static constexpr int kNew = -1;          // Pick: make a buffer (Add)
  static constexpr int kNone = -2;         // Pick: all held, wait for a release

  // The buffer for the next frame of window pixels this large: a free one
  // of this size, the one attached last among them (it lacks least), else
  // kNew while fewer than kMostBuffers of this size exist, else kNone.
  // Buffers of another size are dropped: free ones at once (TakeDropped),
  // held ones when released.
  int Pick(int width, int height);
  // A new buffer of this size, lacking the whole picture: its id. The size
  // is the one buffers are kept at from now on, as with Pick.
  int Add(int width, int height);
  // What buffer `id` lacks; empty for an unknown id.
  const TLack& Lacks(int id) const;
  // Buffer `id` was brought up to date, painted with `damage` (client
  // pixels) and attached: held until Released, and every other buffer now
  // lacks `damage` too.
  void Attached(int id, const std::vector<TRect>& damage);
  // The compositor released buffer `id`.
  void Released(int id);
  // One frame into buffer `id` (its pixels `buffer`, free, of the size
  // Pick was given), through the presenter, with what the buffer lacks.
  // Returns the window rectangles painted, to damage; when there are some
  // the buffer is taken as attached (Attached), else it stays free (and,
  // where the form paints into it, up to date).
  std::vector<TRect> Paint(int id, TPresenter& presenter, TBitmapView buffer);
  // The ids of the buffers to destroy now, given once; the presenter is
  // told first (TPresenter::Drop).
  std::vector<int> TakeDropped();
  // How many buffers exist, of any size.
  int Count() const { return static_cast<int>(buffers_.size()); }

 private:
  struct TBufferState {
    int Id = 0;
    int Width = 0;
    int Height = 0;
    bool Held = false;
    unsigned long Attached = 0;  // when it was last attached; 0 never
    TLack Lack;
  };
  TBufferState* Find(int id);
  const TBufferState* Find(int id) const;

  std::vector<TBufferState> buffers_;
  std::vector<int> dropped_;
  int width_ = 0;  // the size buffers are kept at
  int height_ = 0;
  int next_id_ = 1;
  unsigned long attaches_ = 0;
};

}  // namespace ondavel::wayland
