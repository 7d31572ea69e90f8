// The browser's backend (web_backend.h; the page's side is page/ondavel.js).
// What it does and does not do, beside the other backends' lists
// (backend.h):
//  [x] caption as the page's title
//  [ ] icon: the page shows none
//  [ ] close: a page's window never closes; Step always gives true
//  [ ] waiting for events: a page cannot block; the browser calls Step once a
//      frame, after handing over the events
//  [ ] framebuffer: the form paints into pixels of its own, converted for the
//      canvas (its bytes are in another order)
//  [x] scale: at devicePixelRatio r each client pixel is a block of
//      floor(r) device pixels
//  [x] capture outside the window: the canvas captures the pointer on a press
//  [x] lost releases: the page hands over the buttons held at each pointer
//      event, the form decides which went up, and a cancelled pointer
//      releases them all
//  [x] no display: none can be missing; Open always gives true
#include "platform/web/web_backend.h"

namespace ondavel {
namespace {

TWebBackend* current = nullptr;

}  // namespace

TWebBackend* CurrentWebBackend() { return current; }

bool TWebBackend::Open(const TWindowDescription& window) {
  if (!window.Side) return false;
  side_ = window.Side;
  caption_ = window.Caption;
  current = this;
  side_->Show(width_, height_);
  return true;
}

bool TWebBackend::Step(bool /*wait*/) {
  if (!side_) return false;
  std::vector<TRect> damage;
  if (side_->HasPendingPaint()) damage = side_->PaintPending();
  canvas_.Copy(side_->Framebuffer(), damage);
  return true;
}

}  // namespace ondavel
