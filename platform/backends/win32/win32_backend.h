// The Windows backend: the form in a native window, through the Win32 API
// and GDI only. See win32_backend.cpp.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace ondavel {

// The window of the program's own module, whose icon resource 1 the window
// class takes, shown as the launcher asked (STARTUPINFO's show state).
std::unique_ptr<TBackend> MakeWin32Backend();

}  // namespace ondavel
