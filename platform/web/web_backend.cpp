#include "platform/web/web_backend.h"

namespace ondavel {
namespace {

TWebBackend* current = nullptr;

}  // namespace

TWebBackend* CurrentWebBackend() { return current; }

int TWebBackend::Run(TForm& form) {
  form_ = &form;
  current = this;
  form.Show(width_, height_);
  return 0;
}

bool TWebBackend::Step() {
  if (!form_ || !form_->HasPendingPaint()) return false;
  return !canvas_.Copy(form_->Framebuffer(), form_->PaintPending()).empty();
}

}  // namespace ondavel
