// The browser's backend (web_backend.h; the page's side is page/ondavel.js).
// The form paints into pixels of its own, converted for the canvas (its
// bytes are in another order). What it does and does not do: the column
// "web" of the feature matrix in platform/backend.h.
#include "platform/backends/web/web_backend.h"

namespace ondavel {
namespace {

TWebBackend* current = nullptr;

}  // namespace

TWebBackend* CurrentWebBackend() { return current; }

TOpenResult TWebBackend::Open(const TWindowDescription& window) {
  if (!window.Side) return TOpenResult::Failed;
  side_ = window.Side;
  caption_ = window.Caption;
  current = this;
  side_->Show(width_, height_);
  return TOpenResult::Opened;
}

bool TWebBackend::Step(bool /*wait*/) {
  if (!side_) return false;
  std::vector<TRect> damage;
  if (side_->HasPendingPaint()) damage = side_->PaintPending();
  if (present_all_) {
    const TConstBitmapView all = side_->Framebuffer();
    damage.assign({TRect{0, 0, all.Width(), all.Height()}});
    present_all_ = false;
  }
  canvas_.Copy(side_->Framebuffer(), damage);
  return true;
}

}  // namespace ondavel
