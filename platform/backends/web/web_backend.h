// The browser's side of the window. The page is the window and its canvas
// the client area: the page's script hands its events to the form as they
// come and, once a frame, calls Step, which paints what is damaged and
// copies those rectangles into a buffer in the canvas's byte order (RGBA),
// from which the script puts them on the canvas. The form paints into pixels
// of its own: the canvas's bytes are in another order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/geometry.h"
#include "platform/max_client_size.h"
#include "platform/backends/web/canvas_pixels.h"

namespace ondavel {

// The largest client area the page gives the window, each way: the largest
// ondavel-render draws, so that every picture the page shows has one to
// compare with; a canvas of it (1 GB at 16384 x 16384) is as much as a
// browser holds. A viewport beyond it shows the window at this size at its
// top left, and the page's grey (the face colour) beyond, as at the edge.
inline constexpr int kMaxPageClientSize = kMaxClientSize;

// A size the page offers, within 0 .. kMaxPageClientSize.
constexpr int PageClientSize(int offered) {
  return offered < 0 ? 0 : offered > kMaxPageClientSize ? kMaxPageClientSize : offered;
}

class TWebBackend : public TBackend {
 public:
  // The client area the page offers at start: the viewport's size.
  TWebBackend(int client_width, int client_height)
      : width_(PageClientSize(client_width)), height_(PageClientSize(client_height)) {}

  // Shows the window at the page's size: its first resize and activation,
  // so that the first frame shows the defaults even in a page that never
  // had focus.
  TOpenResult Open(const TWindowDescription& window) override;

  // One turn of the loop, called from the page's frame callback: the events
  // have already been handed over; paints what is damaged and converts it
  // for the canvas (Damage, CanvasPixels), which the page then presents.
  // Never waits (a page cannot block), and a page's window never closes.
  bool Step(bool wait) override;
  int ExitCode() const override { return 0; }

  // The canvas lost its pixels behind the page's back (its context lost and
  // restored, the page shown again from the back-forward cache): the next
  // Step presents the whole client area from the framebuffer, which holds
  // it, without painting it again.
  void PresentAll() { present_all_ = true; }

  TWindowSide* Side() const { return side_; }
  // The page's title.
  const std::string& Caption() const { return caption_; }
  // The rectangles the last Step painted, as left, top, right, bottom; none
  // when it had nothing to paint.
  const std::vector<std::int32_t>& Damage() const { return canvas_.Rects(); }
  // The client area's pixels as the canvas takes them (bytes R, G, B, A),
  // Framebuffer().Width() pixels a row; current inside the damage.
  const std::vector<std::uint32_t>& CanvasPixels() const { return canvas_.Pixels(); }

 private:
  TWindowSide* side_ = nullptr;
  std::string caption_;
  int width_;
  int height_;
  bool present_all_ = false;
  TCanvasPixels canvas_;
};

// The backend that the page's calls reach: the one opened last.
TWebBackend* CurrentWebBackend();

}  // namespace ondavel
