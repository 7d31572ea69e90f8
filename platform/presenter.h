// How a desktop window shows its form, once for every desktop backend: the
// scale N (each client pixel an N x N block of window pixels), the pointer
// mapped from window to client pixels and rectangles back, the choice
// between painting into the window's own pixels and into the form's (the
// one place that makes it), the copy of rectangles into the window's pixels
// block by block (each row put into the window's pixel format by a
// conversion the backend supplies), the edge beyond the last whole block,
// and the whole window presented again after a change of its pixels or its
// scale. Two kinds of window pixels: a window's own, always the window's
// (Present), and buffers that the window system holds between frames, a
// frame into each free one in turn, which lack what was painted into the
// others meanwhile (PresentInto). What is left to a backend is its own:
// getting the window's pixels (for buffers, which of them is free and what
// it lacks: the Wayland window's buffer_pool.h), translating its events,
// and flushing the rectangles given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/bitmap.h"
#include "platform/desktop_scale.h"
#include "platform/geometry.h"

namespace ondavel {

// A window system's pixels for the whole window (a surface, a DIB section),
// in window pixels.
struct TWindowPixels {
  void* Pixels = nullptr;  // none: nothing is copied, nothing presented
  int Width = 0;
  int Height = 0;
  std::ptrdiff_t Pitch = 0;  // bytes from one row to the next
  int BytesPerPixel = 4;
  // 32-bit 0x00RRGGBB as the form's pixels, rows a whole number of pixels
  // apart, and writable at any time: at scale 1 the form paints into them.
  bool FormLayout = false;
};

// Puts `count` form pixels (0x00RRGGBB) into the window's pixel format at
// `to`: one row at a time.
using TRowConversion = std::function<void(const TPixel* from, void* to, int count)>;

// Window pixels to client pixels, rounding down: the client pixel that a
// window pixel lies in, also left of or above the window (under capture).
std::int64_t WindowToClient(std::int64_t window_pixels, int scale);

// What one Present wrote: the window rectangles to flush, whether the
// whole window was presented again, and the client rectangles the form
// painted (fewer than flushed when the whole window was).
struct TPresentation {
  std::vector<TRect> Rects;
  bool Whole = false;
  std::vector<TRect> Painted;
};

class TPresenter {
 public:
  // `convert` puts a row into the window's format; empty where the window's
  // pixels are laid out as the form's (32-bit 0x00RRGGBB), which are then
  // copied as they are.
  explicit TPresenter(TWindowSurface& surface, TRowConversion convert = {});

  // N: each client pixel an N x N block of window pixels.
  int Scale() const { return scale_; }
  // The desktop's s, of which N is the floor (desktop_scale.h).
  const TExactScale& ExactScale() const { return exact_; }
  // A change of N presents the whole window again.
  void SetScale(const TExactScale& scale);
  // A whole scale (a Wayland output's); below 1 counts as 1.
  void SetScale(int scale) { SetScale(TExactScale::ForWhole(scale)); }

  // Window pixels to client pixels (WindowToClient at this scale).
  std::int64_t ToClient(std::int64_t window_pixels) const {
    return WindowToClient(window_pixels, scale_);
  }
  // The client size of a window side this many window pixels long.
  int ClientSize(int window_pixels) const { return window_pixels / scale_; }
  // A client rectangle in window pixels.
  TRect ToWindow(const TRect& client) const {
    return TRect{client.Left * scale_, client.Top * scale_, client.Right * scale_,
                 client.Bottom * scale_};
  }

  // The window has new pixels (a new surface, a new size): at scale 1, where
  // they are laid out as the form's, the form is handed them to paint into;
  // otherwise it paints into pixels of its own, which Present copies. The
  // whole window is presented again. Call it again after a change of scale.
  void SetPixels(const TWindowPixels& pixels);
  // The window system lost what the window showed (exposed, restored): the
  // whole window is presented again.
  void PresentAll() { present_all_ = true; }
  // Whether the form was handed the window's pixels to paint into (the
  // pixels given last): a backend whose pixels may change under it hands
  // the new ones over.
  bool Direct() const { return handed_ != nullptr; }
  // Whether a turn of the loop has anything to paint or present; a backend
  // waits for events only while it has not.
  bool Busy() const { return present_all_ || surface_.HasPendingPaint(); }

  // Paints what the form has pending, and copies what it painted into
  // `pixels` (unless the form painted there itself), each client pixel a
  // block; after a change, the whole window, and the window pixels beyond
  // the last whole block in the face colour. Returns the rectangles written,
  // in window pixels, for the backend to flush.
  const TPresentation& Present(const TWindowPixels& pixels);

  // One frame into pixels that the window system held until now (a
  // compositor's buffer, free again), which lack these client rectangles of
  // the picture. At scale 1, where they are laid out as the form's and have
  // the client area's size, the form paints into them: handed over without
  // a repaint where the pixels it painted into last have their size (those
  // hold the whole picture, and what the new ones lack is copied from
  // there), else repainted whole. Otherwise it paints into its own pixels,
  // and the painted rectangles are copied in as blocks. Then what else they
  // lack, less what was painted, is copied in. Nothing is written where
  // nothing was painted, save at scale 1 what they lack: the form may go on
  // painting into them. The rectangles written, in window pixels, are those
  // to flush; where there are none the pixels need not be shown.
  const TPresentation& PresentInto(const TWindowPixels& pixels, std::vector<TRect> lacking);
  // The window's pixels at `pixels` go away: a form painting into them
  // paints into its own from now on.
  void Drop(const void* pixels);

 private:
  // Whether the form can paint into these pixels at this scale.
  bool InPlace(const TWindowPixels& pixels) const;
  void Hand(const TWindowPixels& pixels);
  void Convert(const TPixel* from, void* to, int count) const;
  void CopyBlocks(TConstBitmapView from, const TRect& r, const TWindowPixels& to);
  void FillBeyondBlocks(const TWindowPixels& to);

  TWindowSurface& surface_;
  TRowConversion convert_;
  TExactScale exact_;
  int scale_ = 1;
  const void* handed_ = nullptr;  // the window's pixels the form paints into
  int handed_width_ = 0;
  int handed_height_ = 0;
  bool present_all_ = false;
  TPresentation presented_;
  std::vector<TPixel> row_;  // one window row, before conversion
};

}  // namespace ondavel
