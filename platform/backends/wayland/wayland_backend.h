// The native Wayland backend: the form in a window of shared memory on a
// Wayland compositor, decorated through libdecor. See wayland_window.cpp.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace ondavel {

std::unique_ptr<TBackend> MakeWaylandBackend();

}  // namespace ondavel
