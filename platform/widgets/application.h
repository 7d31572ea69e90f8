// The application object: it owns the main window and hands it to the first
// of its backends (backend.h) that opens it, whose message loop it turns
// until the window closes.
#pragma once

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/widgets/form.h"

namespace ondavel {

class TApplication {
 public:
  // The backends in the order they are tried (the build's list,
  // platform/backend_list.h).
  explicit TApplication(std::vector<std::unique_ptr<TBackend>> backends)
      : backends_(std::move(backends)) {}
  ~TApplication() {
    backends_.clear();  // the window goes before the form it shows
  }
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  void Initialize() {}

  template <class F>
  F* CreateForm() {
    auto form = std::make_unique<F>();
    F* raw = form.get();
    main_form_ = std::move(form);
    return raw;
  }

  // The message loop of the first backend that opens the window; returns
  // the process exit code. A backend that declines leaves it to the next;
  // one that fails has said why.
  int Run() {
    if (!main_form_) return 1;
    for (const auto& backend : backends_) {
      switch (backend->Open(main_form_->Describe())) {
        case TOpenResult::Opened:
          while (backend->Step(true)) {
          }
          return backend->ExitCode();
        case TOpenResult::Failed: return 1;
        case TOpenResult::Declined: break;
      }
    }
    std::fputs("ondavel: no window system to show the window on\n", stderr);
    return 1;
  }

 private:
  std::vector<std::unique_ptr<TBackend>> backends_;
  std::unique_ptr<TForm> main_form_;
};

}  // namespace ondavel
