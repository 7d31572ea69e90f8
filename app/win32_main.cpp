// ondavel for Windows: the same program on the native window backend.
#include <windows.h>

#include <memory>

#include "app/icon_picture.h"
#include "app/main_window.h"
#include "platform/application.h"
#include "platform/win32/win32_backend.h"

namespace {
// The picture the window falls back to where the program has no icon
// resource; the task bar takes the resource's sizes.
constexpr int kWindowIconSize = 64;
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  ondavel::TApplication Application(ondavel::MakeWin32Backend(instance, show));
  Application.Initialize();
  Application.CreateForm<ondavel::TForm1>()->Icon = ondavel::DrawIcon(kWindowIconSize);
  return Application.Run();
}
