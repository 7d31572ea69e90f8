// The window backends this build has, in the order the program tries them:
// the list ONDAVEL_BACKENDS that the build's preset sets (cmake/backends.cmake),
// written out by the build as backend_list.cpp. Only backends that the
// program's main can run (a desktop window) are listed; the page drives its
// own.
#pragma once

#include <memory>
#include <vector>

#include "platform/backend.h"

namespace ondavel {

std::vector<std::unique_ptr<TBackend>> MakeBackends();

}  // namespace ondavel
