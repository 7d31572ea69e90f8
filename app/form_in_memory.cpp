/*
 * Turns each script event into one call on the window or the form; a list is played in order.
 */
#include "app/form_in_memory.h"

namespace ondavel {

void TFormInMemory::Play(const TScriptEvent& e) {
  switch (e.kind) {
    case TScriptEvent::Resize: window_.Resize(e.x, e.y); break;
    case TScriptEvent::Activate: window_.Activate(); break;
    case TScriptEvent::Deactivate: window_.Deactivate(); break;
    case TScriptEvent::Press: window_.Press(e.button, e.x, e.y); break;
    case TScriptEvent::Move: window_.Move(e.x, e.y); break;
    case TScriptEvent::Release: window_.Release(e.button, e.x, e.y); break;
    // A harmonic outside 1 to 5 is ignored; otherwise this only invalidates its strip and the sum
    // view, so the pixels change at a later paint.
    case TScriptEvent::Set: form_.SetHarmonic(e.harmonic, {e.amplitude, e.phase}); break;
    case TScriptEvent::Paint: window_.Paint(); break;
  }
}

void TFormInMemory::Play(const std::vector<TScriptEvent>& events) {
  for (const TScriptEvent& e : events) Play(e);
}

}  // namespace ondavel
