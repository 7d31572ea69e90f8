// The Windows backend: the form in a native window, through the Win32 API
// and GDI only. See win32_backend.cpp.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace ondavel {

class TWin32Backend : public TBackend {
 public:
  // instance: the program's module, whose icon resource 1 the window class
  // takes; show: how the launcher asks the window to be shown (nCmdShow).
  TWin32Backend(void* instance, int show);
  ~TWin32Backend() override;

  bool Open(const TWindowDescription& window) override;
  bool Step(bool wait) override;
  int ExitCode() const override;

 private:
  class TWindow;
  void* instance_;
  int show_;
  std::unique_ptr<TWindow> window_;
};

}  // namespace ondavel
