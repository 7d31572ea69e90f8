#include "platform/backends/wayland/cursor.h"

#include <wayland-client.h>
#include <wayland-cursor.h>

#include <cstdlib>

namespace ondavel::wayland {

namespace {

// The cursor theme's size at scale 1 where XCURSOR_SIZE does not say.
constexpr int kCursorSize = 24;

}  // namespace

TCursor::~TCursor() {
  if (theme_) wl_cursor_theme_destroy(theme_);
  if (surface_) wl_surface_destroy(surface_);
}

void TCursor::Set(wl_pointer* pointer, std::uint32_t serial, int n) {
  if (!theme_ || theme_scale_ != n) {
    if (theme_) wl_cursor_theme_destroy(theme_);
    int size = kCursorSize;
    if (const char* asked = std::getenv("XCURSOR_SIZE")) {
      const int value = std::atoi(asked);
      if (value > 0 && value <= 256) size = value;
    }
    theme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), size * n, shm_);
    theme_scale_ = n;
  }
  if (!theme_) return;
  wl_cursor* cursor = wl_cursor_theme_get_cursor(theme_, "left_ptr");
  if (!cursor) cursor = wl_cursor_theme_get_cursor(theme_, "default");
  if (!cursor || cursor->image_count == 0) return;
  wl_cursor_image* image = cursor->images[0];
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (!buffer) return;
  // A buffer scale must divide the picture's size.
  const int scale = compositor_version_ >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION &&
                            image->width % n == 0 && image->height % n == 0
                        ? n
                        : 1;
  if (!surface_) surface_ = wl_compositor_create_surface(compositor_);
  wl_pointer_set_cursor(pointer, serial, surface_,
                        static_cast<std::int32_t>(image->hotspot_x) / scale,
                        static_cast<std::int32_t>(image->hotspot_y) / scale);
  if (compositor_version_ >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION)
    wl_surface_set_buffer_scale(surface_, scale);
  wl_surface_attach(surface_, buffer, 0, 0);
  wl_surface_damage(surface_, 0, 0, static_cast<std::int32_t>(image->width),
                    static_cast<std::int32_t>(image->height));
  wl_surface_commit(surface_);
}

}  // namespace ondavel::wayland
