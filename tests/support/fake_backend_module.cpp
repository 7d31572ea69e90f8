// A backend module for the loader's tests: its window opens, turns no loop
// and ends with exit code 42.
#include "platform/backend.h"

namespace {

class TFakeBackend final : public ondavel::TBackend {
 public:
  ondavel::TOpenResult Open(const ondavel::TWindowDescription&) override {
    return ondavel::TOpenResult::Opened;
  }
  bool Step(bool) override { return false; }
  int ExitCode() const override { return 42; }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) ondavel::TBackend* ondavel_make_backend() {
  return new TFakeBackend;
}
