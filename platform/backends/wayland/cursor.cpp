/*
 * Shows the theme's arrow on the pointer each time Set is called. Set loads the theme again only
 * when the size asked for differs from the last one, takes the arrow's first image, and sends its
 * hotspot and picture to a surface made on first need. With a viewporter, CursorSide fits each
 * axis on its own; without one, the surface's buffer scale does the work. Theme, surface and
 * viewport are kept between calls and destroyed with the object.
 */
#include "platform/backends/wayland/cursor.h"

#include <viewporter-client-protocol.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cstdlib>

namespace ondavel::wayland {

namespace {

// The cursor theme's size at scale 1 where XCURSOR_SIZE does not say.
constexpr int kCursorSize = 24;

}  // namespace

TCursorSide CursorSide(int length, int hotspot, const TExactScale& s) {
  const auto p = static_cast<int>(s.Numerator());
  const auto q = static_cast<int>(s.Denominator());
  // A hotspot outside the picture starts the part at 0; the remainder of a negative one would put
  // the origin before the picture.
  const int origin = hotspot >= 0 && hotspot < length ? hotspot % p : 0;
  const int whole = (length - origin) / p;
  // With p = 3, q = 2, length 24 and hotspot 4: origin 1, 7 whole p's, source 21, destination 14,
  // hotspot 2. Dividing by p first is exact for a hotspot inside the picture, since origin took
  // the remainder away.
  if (whole > 0) return TCursorSide{origin, whole * p, whole * q, (hotspot - origin) / p * q};
  // Adding p before dividing by 2p rounds to nearest: length 4 at 5/4 gives 37 / 10 = 3. At least
  // 1, as a viewport refuses a destination of zero.
  const int destination = std::max(1, static_cast<int>((2 * std::int64_t{length} * q + p) / (2 * p)));
  const int hot = static_cast<int>((2 * std::int64_t{std::max(hotspot, 0)} * q + p) / (2 * p));
  return TCursorSide{0, length, destination, std::min(hot, destination - 1)};
}

TCursor::~TCursor() {
  if (theme_) wl_cursor_theme_destroy(theme_);
  if (viewport_) wp_viewport_destroy(viewport_);
  if (surface_) wl_surface_destroy(surface_);
}

void TCursor::Set(wl_pointer* pointer, std::uint32_t serial, const TExactScale& s) {
  int base = kCursorSize;
  if (const char* asked = std::getenv("XCURSOR_SIZE")) {
    // Text that is no number reads as 0 and so keeps the default, as do values above 256.
    const int value = std::atoi(asked);
    if (value > 0 && value <= 256) base = value;
  }
  // The theme's nearest size to the one asked is loaded: at a whole scale
  // N, N times the base; at a fractional one, the base times s, rounded.
  const int n = s.Block();
  const int size = viewporter_ ? static_cast<int>(DeviceLength(base, s)) : base * n;
  // Compares the size asked for, not the size the theme turned out to have, so a theme lacking
  // that size is not read again at each entry. A failed load leaves theme_ null and is tried again
  // next time.
  if (!theme_ || theme_size_ != size) {
    if (theme_) wl_cursor_theme_destroy(theme_);
    theme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), size, shm_);
    theme_size_ = size;
  }
  if (!theme_) return;
  // The arrow's traditional X name first, then the name newer themes use.
  wl_cursor* cursor = wl_cursor_theme_get_cursor(theme_, "left_ptr");
  if (!cursor) cursor = wl_cursor_theme_get_cursor(theme_, "default");
  if (!cursor || cursor->image_count == 0) return;
  wl_cursor_image* image = cursor->images[0];
  // The buffer belongs to the theme and goes with it, so it is not destroyed here.
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (!buffer) return;
  if (!surface_) surface_ = wl_compositor_create_surface(compositor_);
  const auto width = static_cast<int>(image->width);
  const auto height = static_cast<int>(image->height);
  if (viewporter_) {
    // A surface can have only one viewport; asking for a second is a protocol error.
    if (!viewport_) viewport_ = wp_viewporter_get_viewport(viewporter_, surface_);
    const TCursorSide x = CursorSide(width, static_cast<int>(image->hotspot_x), s);
    const TCursorSide y = CursorSide(height, static_cast<int>(image->hotspot_y), s);
    wl_pointer_set_cursor(pointer, serial, surface_, x.Hotspot, y.Hotspot);
    wp_viewport_set_source(viewport_, wl_fixed_from_int(x.Origin), wl_fixed_from_int(y.Origin),
                           wl_fixed_from_int(x.Source), wl_fixed_from_int(y.Source));
    wp_viewport_set_destination(viewport_, x.Destination, y.Destination);
  } else {
    // A buffer scale must divide the picture's size.
    const int scale = compositor_version_ >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION &&
                              width % n == 0 && height % n == 0
                          ? n
                          : 1;
    wl_pointer_set_cursor(pointer, serial, surface_,
                          static_cast<std::int32_t>(image->hotspot_x) / scale,
                          static_cast<std::int32_t>(image->hotspot_y) / scale);
    if (compositor_version_ >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION)
      wl_surface_set_buffer_scale(surface_, scale);
  }
  wl_surface_attach(surface_, buffer, 0, 0);
  wl_surface_damage(surface_, 0, 0, width, height);
  // The viewport or buffer scale set above is pending until this commit, and so takes effect
  // together with the picture.
  wl_surface_commit(surface_);
}

}  // namespace ondavel::wayland
