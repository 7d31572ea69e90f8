// The floor of a native Wayland program (bench/startup.sh --wayland): the
// least a program does to show a window of ondavel's size with one frame
// on the same path as ondavel's native window: a toplevel through libdecor,
// one wl_shm buffer, filled once and committed. It then only answers the
// compositor until it is ended.
#include <libdecor.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The state the callbacks share through their data pointer. A non-null buffer means the one frame
// has been drawn; closed ends the loop in main.
struct TFloor {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  wl_surface* surface = nullptr;
  wl_buffer* buffer = nullptr;
  int width = 558;
  int height = 630;
  bool closed = false;
};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
  auto* floor = static_cast<TFloor*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    // wl_surface_damage_buffer, used by Draw, came with version 4; the minimum keeps the bind from
    // asking for more than the compositor advertises.
    floor->compositor = static_cast<wl_compositor*>(
        wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    floor->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  }
}

void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

// One buffer of the window's size in the face colour, attached whole.
bool Draw(TFloor& floor) {
  // Four bytes a pixel: at 558 x 630 the stride is 2232 and the buffer 1406160 bytes.
  const int stride = floor.width * 4;
  const std::size_t bytes = static_cast<std::size_t>(stride) * floor.height;
  const int fd = memfd_create("wayland-floor", MFD_CLOEXEC);
  // A new memfd is empty, so it must get its length before the mapping is written to.
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) return false;
  void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return false;
  std::fill_n(static_cast<std::uint32_t*>(pixels), bytes / 4, 0x00F0F0F0u);
  wl_shm_pool* pool = wl_shm_create_pool(floor.shm, fd, static_cast<std::int32_t>(bytes));
  floor.buffer = wl_shm_pool_create_buffer(pool, 0, floor.width, floor.height, stride,
                                           WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
  // request was made, so both can go now.
  wl_shm_pool_destroy(pool);
  close(fd);
  // Attach and damage are only pending state until the commit applies them together.
  wl_surface_attach(floor.surface, floor.buffer, 0, 0);
  wl_surface_damage_buffer(floor.surface, 0, 0, floor.width, floor.height);
  wl_surface_commit(floor.surface);
  return true;
}

// Runs for each configure, but only the first can set the size and draw. Later ones commit the
// size already drawn, so the window keeps matching its single buffer.
void Configure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
  auto* floor = static_cast<TFloor*>(data);
  int width = 0;
  int height = 0;
  // When the compositor leaves the size open, the call returns false and 558 x 630 stands.
  if (!floor->buffer &&
      libdecor_configuration_get_content_size(configuration, frame, &width, &height) &&
      width > 0 && height > 0) {
    floor->width = width;
    floor->height = height;
  }
  libdecor_state* state = libdecor_state_new(floor->width, floor->height);
  // This acknowledges the configure and has to come before Draw: xdg-shell forbids attaching a
  // buffer before the first configure is acknowledged.
  libdecor_frame_commit(frame, state, configuration);
  libdecor_state_free(state);
  if (!floor->buffer && !Draw(*floor)) floor->closed = true;
}

void Close(libdecor_frame*, void* data) { static_cast<TFloor*>(data)->closed = true; }

// libdecor asks for this when its own pending changes need a commit of the window's surface to
// take effect.
void Commit(libdecor_frame*, void* data) { wl_surface_commit(static_cast<TFloor*>(data)->surface); }

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "wayland-floor: no Wayland display\n");
    return 1;
  }
  TFloor floor;
  static const wl_registry_listener registry_listener{&Global, &GlobalRemove};
  wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, &floor);
  // Waits until the compositor has announced its globals, so that Global has filled in the
  // pointers tested next.
  wl_display_roundtrip(display);
  if (!floor.compositor || !floor.shm) {
    std::fprintf(stderr, "wayland-floor: the compositor lacks wl_compositor or wl_shm\n");
    return 1;
  }
  floor.surface = wl_compositor_create_surface(floor.compositor);
  static libdecor_interface decor_interface{};
  decor_interface.error = [](libdecor*, libdecor_error, const char* message) {
    std::fprintf(stderr, "wayland-floor: %s\n", message);
  };
  libdecor* decor = libdecor_new(display, &decor_interface);
  // Static, as libdecor goes on calling through this table after the frame is created.
  static libdecor_frame_interface frame_interface{};
  frame_interface.configure = &Configure;
  frame_interface.close = &Close;
  frame_interface.commit = &Commit;
  frame_interface.dismiss_popup = [](libdecor_frame*, const char*, void*) {};
  libdecor_frame* frame = libdecor_decorate(decor, floor.surface, &frame_interface, &floor);
  libdecor_frame_set_title(frame, "Wayland floor");
  libdecor_frame_set_app_id(frame, "org.ondavel.WaylandFloor");
  // Nothing is drawn yet: the first configure arrives in the loop below, and Configure draws from
  // there.
  libdecor_frame_map(frame);
  // A timeout of -1 sleeps until events come; a negative result, such as a lost connection, ends
  // the loop too.
  while (!floor.closed && libdecor_dispatch(decor, -1) >= 0) {
  }
  return 0;
}
