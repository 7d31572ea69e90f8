// One buffer of the window's pixels in shared memory: a file of its own
// (memfd), mapped here and shared with the compositor through a wl_shm pool
// of its own, so that each buffer is freed alone, when the compositor no
// longer holds it. Pixels are XRGB8888, which in memory is the form's own
// 32-bit 0x00RRGGBB on the little-endian processors the program is built
// for.
#pragma once

#include <memory>
#include <string>

#include "platform/bitmap.h"

struct wl_buffer;
struct wl_shm;

namespace ondavel::wayland {

class TShmBuffer {
 public:
  // A buffer of this many window pixels, or none, with why in `why`.
  static std::unique_ptr<TShmBuffer> Make(wl_shm* shm, int width, int height, std::string& why);
  ~TShmBuffer();
  TShmBuffer(const TShmBuffer&) = delete;
  TShmBuffer& operator=(const TShmBuffer&) = delete;

  wl_buffer* Buffer() const { return buffer_; }
  TBitmapView View() const { return TBitmapView(pixels_, width_, height_, width_); }

 private:
  TShmBuffer() = default;

  wl_buffer* buffer_ = nullptr;
  TPixel* pixels_ = nullptr;
  std::size_t bytes_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace ondavel::wayland
