#include "tools/render/scripted_window.h"

namespace ondavel {

TScriptedWindow::TScriptedWindow(int client_width, int client_height) {
  window_.Show(client_width, client_height);
}

void TScriptedWindow::Play(const TScriptEvent& e) {
  switch (e.kind) {
    case TScriptEvent::Resize: window_.Resize(e.x, e.y); break;
    case TScriptEvent::Activate: window_.Activate(); break;
    case TScriptEvent::Deactivate: window_.Deactivate(); break;
    case TScriptEvent::Press: window_.Press(e.x, e.y, e.button); break;
    case TScriptEvent::Move: window_.Move(e.x, e.y); break;
    case TScriptEvent::Release: window_.Release(e.x, e.y, e.button); break;
    case TScriptEvent::Set: form_.SetHarmonic(e.harmonic, {e.amplitude, e.phase}); break;
    case TScriptEvent::Paint: window_.Paint(); break;
  }
}

void TScriptedWindow::Play(const std::vector<TScriptEvent>& events) {
  for (const TScriptEvent& e : events) Play(e);
}

const TBitmap& TScriptedWindow::Finish() {
  window_.Paint();
  return window_.Image();
}

}  // namespace ondavel
