// ondavel: five sine harmonics and their sum, reshaped by dragging.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "app/icon_picture.h"
#include "app/main_window.h"
#include "platform/application.h"
#include "platform/sdl/sdl_backend.h"
#if ONDAVEL_HAVE_WAYLAND_BACKEND
#include "platform/backends/wayland/wayland_backend.h"
#endif

namespace {
// The window's own icon; the desktop's menu takes the installed pictures.
constexpr int kWindowIconSize = 64;

// The first of the backends that opens a window; the others are dropped.
class TFirstThatOpens final : public ondavel::TBackend {
 public:
  explicit TFirstThatOpens(std::vector<std::unique_ptr<ondavel::TBackend>> backends)
      : backends_(std::move(backends)) {}
  bool Open(const ondavel::TWindowDescription& window) override {
    for (auto& backend : backends_) {
      if (backend->Open(window)) {
        // Ownership moves out before the list is cleared, since clearing destroys every backend
        // still in it. The return must follow at once because clearing invalidates the loop's
        // iterators.
        chosen_ = std::move(backend);
        backends_.clear();
        return true;
      }
    }
    return false;
  }
  // Until an Open succeeds chosen_ is null, so this reports false and ExitCode gives 1.
  bool Step(bool wait) override { return chosen_ && chosen_->Step(wait); }
  int ExitCode() const override { return chosen_ ? chosen_->ExitCode() : 1; }

 private:
  std::vector<std::unique_ptr<ondavel::TBackend>> backends_;
  std::unique_ptr<ondavel::TBackend> chosen_;
};

std::unique_ptr<ondavel::TBackend> Backends() {
  std::vector<std::unique_ptr<ondavel::TBackend>> backends;
#if ONDAVEL_HAVE_WAYLAND_BACKEND
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // Order is preference: Wayland goes in first and is tried before SDL. An empty WAYLAND_DISPLAY
  // counts as unset, and only the exact value "x11" in SDL_VIDEODRIVER skips this backend.
  if (wayland && *wayland && !(driver && std::strcmp(driver, "x11") == 0))
    backends.push_back(ondavel::MakeWaylandBackend());
#endif
  // Added unconditionally, so the list is never empty.
  backends.push_back(ondavel::MakeSdlBackend());
  return std::make_unique<TFirstThatOpens>(std::move(backends));
}
}  // namespace

int main() {
  ondavel::TApplication Application(Backends());
  Application.Initialize();
  // At 64 pixels DrawIcon's block is 64 / 64 = 1, so the icon is drawn pixel for pixel.
  Application.CreateForm<ondavel::TForm1>()->Icon = ondavel::DrawIcon(kWindowIconSize);
  return Application.Run();
}
