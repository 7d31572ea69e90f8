// A window side for tests of what a backend does with pixels: it takes no
// input (every mouse call does nothing) and is never activated; a test's
// side derives from it and paints.
#pragma once

#include <cstdint>

#include "platform/backend.h"

namespace ondavel {

class TSideWithoutInput : public TWindowSide {
 public:
  void Activate() override {}
  void Deactivate() override {}
  void MouseDown(TMouseButton, std::int64_t, std::int64_t) override {}
  void MouseMove(std::int64_t, std::int64_t) override {}
  void MouseUp(TMouseButton, std::int64_t, std::int64_t) override {}
  void ReleaseButtonsUp(TShiftState, std::int64_t, std::int64_t) override {}
  int SetButtonsDown(TShiftState, std::int64_t, std::int64_t) override { return 0; }

 protected:
  ~TSideWithoutInput() = default;
};

}  // namespace ondavel
