// ondavel: five sine harmonics and their sum, reshaped by dragging. The
// desktop's entry, whatever the window system: the first of the build's
// backends that opens the window runs it (platform/backend_list.h).
#include "app/icon_picture.h"
#include "app/main_window.h"
#include "platform/backend_list.h"
#include "platform/widgets/application.h"

namespace {
// The window's own icon where the window system takes one from the program;
// the desktop's menu and the Windows task bar take the installed pictures.
constexpr int kWindowIconSize = 64;
}  // namespace

int main() {
  ondavel::TApplication Application(ondavel::MakeBackends());
  Application.Initialize();
  Application.CreateForm<ondavel::TForm1>()->Icon = ondavel::DrawIcon(kWindowIconSize);
  return Application.Run();
}
