// The window's cursor: the cursor theme's default arrow at the window's
// scale, in a surface of its own, set on every entry of a pointer into the
// window (the compositor shows no cursor of its own over a client's
// surface). The theme is loaded at the first entry, and again when the
// scale changes: loading it reads every cursor it has (tens of
// milliseconds).
//
// At a whole scale N the theme is loaded at N times its size and the
// surface takes buffer scale N. At a fractional scale s (where the window
// has a viewport) it is loaded at the size nearest s times its size, and
// shown 1:1 in device pixels through a viewport of its own (CursorViewport).
#pragma once

#include <cstdint>

#include "platform/desktop_scale.h"

struct wl_compositor;
struct wl_cursor_theme;
struct wl_pointer;
struct wl_shm;
struct wl_surface;
struct wp_viewport;
struct wp_viewporter;

namespace ondavel::wayland {

// One side of a cursor picture shown through a viewport at a fractional
// scale s = p / q: the part of the picture shown (from Origin, Source
// pixels) and the logical length it is shown at (Destination), Source =
// Destination x s exactly, so that each of its pixels is one device pixel;
// and the hotspot in logical pixels, whose product with s is whole and lies
// on the picture's hotspot, so that the surface too lies on whole device
// pixels wherever the pointer is. The part starts at the hotspot less a
// multiple of p (at most p - 1 pixels of the picture's edge left out, where
// cursors are transparent) and holds as many whole p's as remain. A picture
// shorter than that is shown whole at its length over s, rounded, scaled
// by the compositor.
struct TCursorSide {
  int Origin = 0;
  int Source = 0;
  int Destination = 0;
  int Hotspot = 0;
  friend bool operator==(const TCursorSide&, const TCursorSide&) = default;
};
TCursorSide CursorSide(int length, int hotspot, const TExactScale& s);

class TCursor {
 public:
  // `compositor_version`: the version of wl_compositor bound, which says
  // whether a surface can take a buffer scale. `viewporter`: where the
  // window is shown at a fractional scale, else null.
  TCursor(wl_compositor* compositor, std::uint32_t compositor_version, wl_shm* shm,
          wp_viewporter* viewporter)
      : compositor_(compositor),
        compositor_version_(compositor_version),
        shm_(shm),
        viewporter_(viewporter) {}
  ~TCursor();
  TCursor(const TCursor&) = delete;
  TCursor& operator=(const TCursor&) = delete;

  // Sets the arrow at scale `s` (a whole one without a viewporter) as the
  // pointer's cursor, for the entry with this serial. Without a theme or an
  // arrow in it, nothing is set.
  void Set(wl_pointer* pointer, std::uint32_t serial, const TExactScale& s);

 private:
  wl_compositor* compositor_;
  std::uint32_t compositor_version_;
  wl_shm* shm_;
  wp_viewporter* viewporter_;
  wl_surface* surface_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  wl_cursor_theme* theme_ = nullptr;
  int theme_size_ = 0;  // the size the theme was loaded at
};

}  // namespace ondavel::wayland
