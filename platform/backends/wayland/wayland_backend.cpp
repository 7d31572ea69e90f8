#include "platform/backends/wayland/wayland_backend.h"

#include "platform/backends/wayland/wayland_window.h"

namespace ondavel {

namespace {

// The contract's Open gives whether a window was shown: declined and failed
// alike give false.
class TOpenedWindow final : public wayland::TWaylandWindow {
 public:
  using TWaylandWindow::TWaylandWindow;
  bool Open() { return TWaylandWindow::Open() == wayland::TOpenResult::Opened; }
};

}  // namespace

std::unique_ptr<TBackend> MakeWaylandBackend() {
  return std::make_unique<TWindowBackend<TOpenedWindow>>();
}

}  // namespace ondavel
