// The in-memory backend. What it does and does not do, beside the other
// backends' lists (backend.h):
//  [x] events: resize, activation, presses, moves and releases, as a script
//      gives them, at any coordinates (capture outside the window included)
//  [x] painting when asked (a script's `paint`, Finish, Step)
//  [x] framebuffer: the form's own pixels, read back by Framebuffer and Finish
//  [ ] caption and icon: nothing shows them
//  [ ] close: Step(true) with nothing to paint ends the loop, since no event
//      can come; there is no close request
//  [ ] waiting for events: there are none to wait for
//  [ ] scale: a client pixel is a pixel
//  [ ] lost releases: a script's release is never lost
#include "platform/offscreen/offscreen_window.h"

namespace ondavel {

TOffscreenWindow::TOffscreenWindow(TForm& form, int client_width, int client_height)
    : TOffscreenWindow(client_width, client_height) {
  Open(form);
}

bool TOffscreenWindow::Open(TForm& form) {
  form_ = &form;
  form.Show(width_, height_);
  return true;
}

bool TOffscreenWindow::Step(bool wait) {
  if (!form_) return false;
  if (!form_->HasPendingPaint()) return !wait;
  form_->PaintPending();
  return true;
}

void TOffscreenWindow::Play(const TScriptEvent& e) {
  TForm& form = *form_;
  switch (e.kind) {
    case TScriptEvent::Resize: form.SetClientSize(e.x, e.y); break;
    case TScriptEvent::Activate: form.Activate(); break;
    case TScriptEvent::Deactivate: form.Deactivate(); break;
    case TScriptEvent::Press: form.MouseDown(e.button, e.x, e.y); break;
    case TScriptEvent::Move: form.MouseMove(e.x, e.y); break;
    case TScriptEvent::Release: form.MouseUp(e.button, e.x, e.y); break;
    case TScriptEvent::Set:
      if (OnSet) OnSet(e);
      break;
    case TScriptEvent::Paint: form.PaintPending(); break;
  }
}

void TOffscreenWindow::Play(const std::vector<TScriptEvent>& events) {
  for (const TScriptEvent& e : events) Play(e);
}

TConstBitmapView TOffscreenWindow::Finish() {
  form_->PaintPending();
  return form_->Framebuffer();
}

}  // namespace ondavel
