// The in-memory backend: the form's own pixels, read back by Framebuffer
// and Finish. What it does and does not do: the column "offscreen" of the
// feature matrix in platform/backend.h.
#include "platform/backends/offscreen/offscreen_window.h"

namespace ondavel {

TOffscreenWindow::TOffscreenWindow(TWindowSide& side, int client_width, int client_height)
    : TOffscreenWindow(client_width, client_height) {
  Open(TWindowDescription{{}, {}, client_width, client_height, &side});
}

TOpenResult TOffscreenWindow::Open(const TWindowDescription& window) {
  side_ = window.Side;
  if (!side_) return TOpenResult::Failed;
  side_->Show(width_, height_);
  return TOpenResult::Opened;
}

bool TOffscreenWindow::Step(bool wait) {
  if (!side_) return false;
  if (!side_->HasPendingPaint()) return !wait;
  side_->PaintPending();
  return true;
}

void TOffscreenWindow::Play(const TScriptEvent& e) {
  TWindowSide& side = *side_;
  switch (e.kind) {
    case TScriptEvent::Resize: side.SetClientSize(e.x, e.y); break;
    case TScriptEvent::Activate: side.Activate(); break;
    case TScriptEvent::Deactivate: side.Deactivate(); break;
    case TScriptEvent::Press: side.MouseDown(e.button, e.x, e.y); break;
    case TScriptEvent::Move: side.MouseMove(e.x, e.y); break;
    case TScriptEvent::Release: side.MouseUp(e.button, e.x, e.y); break;
    case TScriptEvent::Set:
      if (OnSet) OnSet(e);
      break;
    case TScriptEvent::Paint: side.PaintPending(); break;
  }
}

void TOffscreenWindow::Play(const std::vector<TScriptEvent>& events) {
  for (const TScriptEvent& e : events) Play(e);
}

TConstBitmapView TOffscreenWindow::Finish() {
  side_->PaintPending();
  return side_->Framebuffer();
}

}  // namespace ondavel
