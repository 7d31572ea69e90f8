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

void TOffscreenWindow::Resize(int client_width, int client_height) {
  side_->SetClientSize(client_width, client_height);
}
void TOffscreenWindow::Activate() { side_->Activate(); }
void TOffscreenWindow::Deactivate() { side_->Deactivate(); }
void TOffscreenWindow::Press(TMouseButton button, std::int32_t x, std::int32_t y) {
  side_->MouseDown(button, x, y);
}
void TOffscreenWindow::Move(std::int32_t x, std::int32_t y) { side_->MouseMove(x, y); }
void TOffscreenWindow::Release(TMouseButton button, std::int32_t x, std::int32_t y) {
  side_->MouseUp(button, x, y);
}
void TOffscreenWindow::Paint() { side_->PaintPending(); }

TConstBitmapView TOffscreenWindow::Finish() {
  side_->PaintPending();
  return side_->Framebuffer();
}

}  // namespace ondavel
