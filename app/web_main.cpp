// ondavel in a browser: the page calls ondavel_start once, with its
// viewport's size in client pixels; from then on its events and frames drive
// the window (platform/web).
#include <memory>

#include "app/main_window.h"
#include "platform/application.h"
#include "platform/web/web_backend.h"

extern "C" __attribute__((export_name("ondavel_start"))) int ondavel_start(int width, int height) {
  static ondavel::TApplication Application(std::make_unique<ondavel::TWebBackend>(width, height));
  if (Application.MainForm()) return 1;
  Application.Initialize();
  Application.CreateForm<ondavel::TForm1>();
  return Application.Run();
}
