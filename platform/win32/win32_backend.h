// The Windows backend: the form in a native window, through the Win32 API
// and GDI only. See win32_backend.cpp.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace ondavel {

// instance: the program's module, whose icon resource 1 the window class
// takes; show: how the launcher asks the window to be shown (nCmdShow).
std::unique_ptr<TBackend> MakeWin32Backend(void* instance, int show);

}  // namespace ondavel
