/*
 * Wraps the Wayland window type in TWindowBackend and gives the caller sole ownership.
 */
#include "platform/backends/wayland/wayland_backend.h"

#include "platform/backends/wayland/wayland_window.h"

namespace ondavel {

std::unique_ptr<TBackend> MakeWaylandBackend() {
  return std::make_unique<TWindowBackend<wayland::TWaylandWindow>>();
}

}  // namespace ondavel
