// ondavel: five sine harmonics and their sum, reshaped by dragging.
#include <memory>

#include "app/icon_picture.h"
#include "app/main_window.h"
#include "platform/application.h"
#include "platform/sdl/sdl_backend.h"

namespace {
// The window's own icon; the desktop's menu takes the installed pictures.
constexpr int kWindowIconSize = 64;
}  // namespace

int main() {
  ondavel::TApplication Application(ondavel::MakeSdlBackend());
  Application.Initialize();
  Application.CreateForm<ondavel::TForm1>()->Icon = ondavel::DrawIcon(kWindowIconSize);
  return Application.Run();
}
