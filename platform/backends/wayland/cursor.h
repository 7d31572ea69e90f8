// The window's cursor: the cursor theme's default arrow at the window's
// scale, in a surface of its own, set on every entry of a pointer into the
// window (the compositor shows no cursor of its own over a client's
// surface). The theme is loaded at the first entry, and again when the
// scale changes: loading it reads every cursor it has (tens of
// milliseconds).
#pragma once

#include <cstdint>

struct wl_compositor;
struct wl_cursor_theme;
struct wl_pointer;
struct wl_shm;
struct wl_surface;

namespace ondavel::wayland {

class TCursor {
 public:
  // `compositor_version`: the version of wl_compositor bound, which says
  // whether a surface can take a buffer scale.
  TCursor(wl_compositor* compositor, std::uint32_t compositor_version, wl_shm* shm)
      : compositor_(compositor), compositor_version_(compositor_version), shm_(shm) {}
  ~TCursor();
  TCursor(const TCursor&) = delete;
  TCursor& operator=(const TCursor&) = delete;

  // Sets the arrow at `scale` as the pointer's cursor, for the entry with
  // this serial. Without a theme or an arrow in it, nothing is set.
  void Set(wl_pointer* pointer, std::uint32_t serial, int scale);

 private:
  wl_compositor* compositor_;
  std::uint32_t compositor_version_;
  wl_shm* shm_;
  wl_surface* surface_ = nullptr;
  wl_cursor_theme* theme_ = nullptr;
  int theme_scale_ = 0;  // the scale the theme was loaded at
};

}  // namespace ondavel::wayland
