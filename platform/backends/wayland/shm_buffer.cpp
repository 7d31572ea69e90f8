#include "platform/backends/wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

namespace ondavel::wayland {

static_assert(std::endian::native == std::endian::little,
              "wl_shm's XRGB8888 is little-endian: a big-endian build needs a row conversion");

std::unique_ptr<TShmBuffer> TShmBuffer::Make(wl_shm* shm, int width, int height,
                                             std::string& why) {
  if (width < 1 || height < 1 ||
      static_cast<std::int64_t>(width) * height * 4 > std::numeric_limits<std::int32_t>::max()) {
    why = "the window is too large for a buffer";
    return nullptr;
  }
  const std::int32_t stride = width * 4;
  const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  const int fd = memfd_create("ondavel-window", MFD_CLOEXEC);
  if (fd < 0) {
    why = std::string("memfd_create: ") + std::strerror(errno);
    return nullptr;
  }
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    why = std::string("ftruncate: ") + std::strerror(errno);
    close(fd);
    return nullptr;
  }
  // Every byte is written before the buffer is first attached: its pages are
  // made in one call rather than one fault at a time in the first paint or
  // copy into it (twice as quick).
  void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
  if (pixels == MAP_FAILED) {
    why = std::string("mmap: ") + std::strerror(errno);
    close(fd);
    return nullptr;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory; the pool and the file are no longer needed.
  wl_shm_pool_destroy(pool);
  close(fd);
  std::unique_ptr<TShmBuffer> made(new TShmBuffer);
  made->buffer_ = buffer;
  made->pixels_ = static_cast<TPixel*>(pixels);
  made->bytes_ = bytes;
  made->width_ = width;
  made->height_ = height;
  return made;
}

TShmBuffer::~TShmBuffer() {
  if (buffer_) wl_buffer_destroy(buffer_);
  if (pixels_) munmap(pixels_, bytes_);
}

}  // namespace ondavel::wayland
