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
#include "app/form_in_memory.h"

namespace {

// Framebuffer pixels one input may have checked, or had filled by resizes,
// before its remaining events are dropped: some sixteen paints at 64 x 64,
// four at 128 x 128, one at 256 x 256, so that long runs of resizes and drags
// keep each input short. The paint as the input ends always happens, so a
// large size still gets its one paint.
constexpr std::uint64_t kPixelBudget = std::uint64_t{1} << 16;

void Require(const std::string& failure) {
  if (failure.empty()) return;
  std::fprintf(stderr, "ondavel-fuzz: %s\n", failure.c_str());
  std::abort();
}

}  // namespace

// AddressSanitizer keeps freed memory from reuse for a while, to catch a use
// after free: 256 MB of it by default, which every input then runs through
// afresh, page by page. One input of the usual sizes frees far less than
// 16 MB, so a use after free within an input is still caught.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ondavel;
  const TFuzzInput input = DecodeFuzzInput(data, size);
  TFormInMemory window(input.width, input.height);
  TForm1& form = window.Form();
  // One probe for the whole run: its copies of the picture keep their memory.
  static TPaintProbe probe;
  probe.Begin(form);
  // A resize fills a new framebuffer whether or not a paint follows.
  std::uint64_t pixels_resized = 0;
  for (const TScriptEvent& e : input.events) {
    if (probe.PixelsChecked() + pixels_resized > kPixelBudget) break;
    if (e.kind == TScriptEvent::Paint) {
      Require(probe.CheckedPaint());
    } else {
      if (e.kind == TScriptEvent::Resize)
        pixels_resized += static_cast<std::uint64_t>(e.x) * static_cast<std::uint64_t>(e.y);
      window.Play(e);
    }
  }
  // As a render ends: whatever is still pending is painted.
  Require(probe.CheckedLastPaint());
  return 0;
}
