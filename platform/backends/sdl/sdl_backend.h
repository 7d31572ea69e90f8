// The desktop backend: the form in a real window, through SDL2 (and Xlib on
// X11 displays). See sdl_backend.cpp.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace ondavel {

std::unique_ptr<TBackend> MakeSdlBackend();

}  // namespace ondavel
