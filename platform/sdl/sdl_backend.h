// The real window, through SDL2: a resizable top-level window sized by its
// client area, a software framebuffer presented through the window surface,
// and SDL's window, focus, mouse and quit events mapped onto the form.
#pragma once

#include "platform/application.h"

namespace ondavel {

class TSdlBackend : public TBackend {
 public:
  int Run(TForm& form) override;
};

}  // namespace ondavel
