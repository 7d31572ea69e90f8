// ondavel: five sine harmonics and their sum, reshaped by dragging.
#include <memory>

#include "app/main_window.h"
#include "platform/application.h"
#include "platform/sdl/sdl_backend.h"

int main() {
  ondavel::TApplication Application(std::make_unique<ondavel::TSdlBackend>());
  Application.Initialize();
  Application.CreateForm<ondavel::TForm1>();
  return Application.Run();
}
