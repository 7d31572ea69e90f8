// ondavel in a browser: the page calls ondavel_start once, with its
// viewport's size in client pixels; from then on its events and frames drive
// the window (platform/backends/web/). The browser runs the message loop, one
// Step a frame, so nothing here loops as TApplication::Run does on the
// desktop.
#include "app/main_window.h"
#include "platform/backends/web/web_backend.h"

extern "C" __attribute__((export_name("ondavel_start"))) int ondavel_start(int width, int height) {
  static ondavel::TForm1 Form1;
  static ondavel::TWebBackend Backend(width, height);
  static bool opened = false;
  if (opened) return 1;
  opened = true;
  return Backend.Open(Form1.Describe()) == ondavel::TOpenResult::Opened ? 0 : 1;
}
