// The application object: it owns the main window and hands it to a backend,
// which shows it and runs the message loop until it closes.
#pragma once

#include <memory>
#include <utility>

#include "platform/form.h"

namespace ondavel {

// What a window system provides: show the form, run its message loop.
class TBackend {
 public:
  virtual ~TBackend() = default;
  // Shows the form and runs the message loop until the window closes.
  // Returns the process exit code; a window system that cannot be reached
  // prints one line to standard error and returns non-zero.
  virtual int Run(TForm& form) = 0;
};

class TApplication {
 public:
  explicit TApplication(std::unique_ptr<TBackend> backend) : backend_(std::move(backend)) {}

  void Initialize() {}

  template <class F>
  F* CreateForm() {
    auto form = std::make_unique<F>();
    F* raw = form.get();
    main_form_ = std::move(form);
    return raw;
  }

  TForm* MainForm() const { return main_form_.get(); }

  int Run() { return main_form_ ? backend_->Run(*main_form_) : 1; }

 private:
  std::unique_ptr<TBackend> backend_;
  std::unique_ptr<TForm> main_form_;
};

}  // namespace ondavel
