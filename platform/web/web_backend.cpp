#include "platform/web/web_backend.h"

namespace ondavel {
namespace {

TWebBackend* current = nullptr;

}  // namespace

TWebBackend* CurrentWebBackend() { return current; }

bool TWebBackend::Open(TForm& form) {
  form_ = &form;
  current = this;
  form.Show(width_, height_);
  return true;
}

bool TWebBackend::Step(bool /*wait*/) {
  if (!form_) return false;
  std::vector<TRect> damage;
  if (form_->HasPendingPaint()) damage = form_->PaintPending();
  canvas_.Copy(form_->Framebuffer(), damage);
  return true;
}

}  // namespace ondavel
