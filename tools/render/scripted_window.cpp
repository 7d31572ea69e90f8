/*
 * Replays script events, in the order given, as direct calls on a form it owns, then hands back
 * the form's framebuffer.
 */
#include "tools/render/scripted_window.h"

namespace ondavel {

TScriptedWindow::TScriptedWindow(int client_width, int client_height) {
  form_.Show(client_width, client_height);
}

void TScriptedWindow::Play(const TScriptEvent& e) {
  switch (e.kind) {
    case TScriptEvent::Resize: form_.SetClientSize(e.x, e.y); break;
    case TScriptEvent::Activate: form_.Activate(); break;
    case TScriptEvent::Deactivate: form_.Deactivate(); break;
    case TScriptEvent::Press: form_.MouseDown(e.button, e.x, e.y); break;
    case TScriptEvent::Move: form_.MouseMove(e.x, e.y); break;
    case TScriptEvent::Release: form_.MouseUp(e.button, e.x, e.y); break;
    case TScriptEvent::Set: form_.SetHarmonic(e.harmonic, {e.amplitude, e.phase}); break;
    case TScriptEvent::Paint: form_.PaintPending(); break;
  }
}

void TScriptedWindow::Play(const std::vector<TScriptEvent>& events) {
  // No paint is added between events; only a Paint event or Finish asks for one.
  for (const TScriptEvent& e : events) Play(e);
}

TConstBitmapView TScriptedWindow::Finish() {
  // Without this, changes since the last Paint event could be absent from the picture.
  form_.PaintPending();
  return form_.Framebuffer();
}

}  // namespace ondavel
