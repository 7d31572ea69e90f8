// The desktop backend: the form in a real window, through SDL2 (and Xlib on
// X11 displays). See sdl_backend.cpp.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace ondavel {

class TSdlBackend : public TBackend {
 public:
  TSdlBackend();
  ~TSdlBackend() override;

  bool Open(const TWindowDescription& window) override;
  bool Step(bool wait) override;
  int ExitCode() const override;

 private:
  class TWindow;
  std::unique_ptr<TWindow> window_;
};

}  // namespace ondavel
