// The application object: it owns the main window and hands it to a backend
// (backend.h), whose message loop it turns until the window closes.
#pragma once

#include <memory>
#include <utility>

#include "platform/backend.h"
#include "platform/form.h"

namespace ondavel {

class TApplication {
 public:
  explicit TApplication(std::unique_ptr<TBackend> backend) : backend_(std::move(backend)) {}
  ~TApplication() {
    backend_.reset();  // the window goes before the form it shows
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

  // The message loop; returns the process exit code.
  int Run() {
    if (!main_form_ || !backend_->Open(main_form_->Describe())) return 1;
    while (backend_->Step(true)) {
    }
    return backend_->ExitCode();
  }

 private:
  std::unique_ptr<TBackend> backend_;
  std::unique_ptr<TForm> main_form_;
};

}  // namespace ondavel
