// libFuzzer target: the main window, offscreen, driven by arbitrary window
// events (see event_codec.h), with every paint checked (see paint_probe.h).
// A failed check prints what failed and aborts, which libFuzzer reports with
// the input that caused it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/event_codec.h"
#include "fuzz/paint_probe.h"
#include "app/main_window.h"
#include "platform/offscreen/offscreen_window.h"

namespace {

// Framebuffer pixels one input may have checked before its remaining events
// are dropped: one paint at 4096 x 4096, or some fifty at the default size,
// so that long runs of resizes keep each input short.
constexpr std::uint64_t kPixelBudget = std::uint64_t{1} << 24;

void Require(const std::string& failure) {
  if (failure.empty()) return;
  std::fprintf(stderr, "ondavel-fuzz: %s\n", failure.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ondavel;
  const TFuzzInput input = DecodeFuzzInput(data, size);
  TForm1 form;
  TOffscreenWindow window(form, input.width, input.height);
  window.OnSet = [&form](const TScriptEvent& e) {
    form.SetHarmonic(e.harmonic, {e.amplitude, e.phase});
  };
  TPaintProbe probe(form);
  for (const TScriptEvent& e : input.events) {
    if (probe.PixelsChecked() > kPixelBudget) break;
    if (e.kind == TScriptEvent::Paint) {
      Require(probe.CheckedPaint());
    } else {
      window.Play(e);
    }
  }
  // As a render ends: whatever is still pending is painted.
  Require(probe.CheckedPaint());
  return 0;
}
