// The application object: it owns the main window and hands it to a backend,
// whose message loop it turns until the window closes.
#pragma once

#include <memory>
#include <utility>

#include "platform/form.h"

namespace ondavel {

// What a window system provides: a window for the form, and one turn of its
// message loop at a time, so that a desktop can loop on it and a browser can
// call it from its own events.
class TBackend {
 public:
  virtual ~TBackend() = default;
  // Opens and shows the window for form, which must outlive the backend. A
  // window system that cannot be reached prints one line to standard error
  // and gives false.
  virtual bool Open(TForm& form) = 0;
  // One turn: handles the events that have arrived (when wait is set and
  // nothing is left to paint, waiting for one first), paints what is
  // damaged, and presents the damaged rectangles. False once the window has
  // closed; ExitCode then says how.
  virtual bool Step(bool wait) = 0;
  virtual int ExitCode() const = 0;
};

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
    if (!main_form_ || !backend_->Open(*main_form_)) return 1;
    while (backend_->Step(true)) {
    }
    return backend_->ExitCode();
  }

 private:
  std::unique_ptr<TBackend> backend_;
  std::unique_ptr<TForm> main_form_;
};

}  // namespace ondavel
