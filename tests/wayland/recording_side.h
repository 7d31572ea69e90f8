// A window's side that writes down what the backend tells it, one line a
// call, for tests that compare the calls with what they expect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace ondavel::wayland {

// Turns window and mouse calls into text through Say, which appends to calls_ in the order they
// arrive, until Take hands the list over. The painting calls leave no trace, so a test's expected
// list holds only window and input events.
class TRecordingSide : public TWindowSide {
 public:
  void Show(int w, int h) final { Say("Show " + std::to_string(w) + "x" + std::to_string(h)); }
  void SetClientSize(int w, int h) final {
    Say("SetClientSize " + std::to_string(w) + "x" + std::to_string(h));
  }
  void Activate() final { Say("Activate"); }
  void Deactivate() final { Say("Deactivate"); }
  void MouseDown(TMouseButton b, std::int64_t x, std::int64_t y) final {
    Say("MouseDown " + Name(b) + At(x, y));
  }
  void MouseMove(std::int64_t x, std::int64_t y) final { Say("MouseMove" + At(x, y)); }
  void MouseUp(TMouseButton b, std::int64_t x, std::int64_t y) final {
    Say("MouseUp " + Name(b) + At(x, y));
  }
  // Only whether the set is empty is written, not which buttons it holds: an empty one at 7,8
  // gives "ReleaseButtonsUp none 7,8".
  void ReleaseButtonsUp(TShiftState down, std::int64_t x, std::int64_t y) final {
    Say(std::string("ReleaseButtonsUp ") + (down.Empty() ? "none" : "some") + At(x, y));
  }
  // The arguments are dropped, and the answer is 0 whatever they are.
  int SetButtonsDown(TShiftState, std::int64_t, std::int64_t) final {
    Say("SetButtonsDown");
    return 0;
  }
  void SetFramebuffer(TBitmapView) final {}
  void RepaintAll() final {}
  bool HasPendingPaint() const final { return false; }
  std::vector<TRect> PaintPending() final { return {}; }
  TConstBitmapView Framebuffer() const final { return {}; }

  // The swap leaves calls_ empty, so the next Take returns only later calls; tests use this to
  // discard their setup.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(calls_);
    return out;
  }

 private:
  static std::string Name(TMouseButton b) {
    switch (b) {
      case mbLeft: return "left";
      case mbRight: return "right";
      case mbMiddle: return "middle";
    }
    return "?";
  }
  // Starts with the space that separates it from the call's name, so callers add none: -1 and -4
  // give " -1,-4".
  static std::string At(std::int64_t x, std::int64_t y) {
    std::string at(" ");
    at += std::to_string(x);
    at += ',';
    at += std::to_string(y);
    return at;
  }
  void Say(std::string call) { calls_.push_back(std::move(call)); }

  std::vector<std::string> calls_;
};

}  // namespace ondavel::wayland
