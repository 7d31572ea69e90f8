// Turns an ondavel-render script into a fuzzer input that plays the same
// events in a window a third of the default size, so that the fuzzer, which
// works mostly at small sizes, starts from inputs that run in a moment.
//
//   ondavel-fuzz-seed SCRIPT OUT
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "app/form1_layout.h"
#include "fuzz/event_codec.h"
#include "formats/script.h"

namespace {

// The scripts' positions and sizes of the default layout (100 to 1000
// pixels) at a third, so that a press in a strip still lands in that strip;
// the small sizes at the layout's edges, the far pointer positions and the
// widths past 2050 (where column positions need extended precision) are
// kept as written.
constexpr int kShrink = 3;
int Shrunk(int v) {
  const std::int64_t magnitude = v < 0 ? -std::int64_t{v} : v;
  return magnitude >= 100 && magnitude <= 1000 ? v / kShrink : v;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ondavel;
  if (argc != 3) {
    std::fprintf(stderr, "usage: ondavel-fuzz-seed SCRIPT OUT\n");
    return 2;
  }
  std::ifstream script(argv[1], std::ios::binary);
  TFuzzInput input{Shrunk(kForm1ClientWidth), Shrunk(kForm1ClientHeight), {}};
  TScriptError error;
  if (!script || !ParseScript(script, input.events, error)) {
    std::fprintf(stderr, "ondavel-fuzz-seed: %s: line %lld: %s\n", argv[1], error.line,
                 error.message.c_str());
    return 2;
  }
  for (TScriptEvent& e : input.events) {
    switch (e.kind) {
      case TScriptEvent::Resize:
        // The fuzzer's sizes stop at 4096; larger ones in a script are
        // clamped (and a height past the fuzzer's largest area is lowered
        // as the fuzzer reads it).
        e.x = std::min(Shrunk(e.x), kFuzzMaxSize);
        e.y = std::min(Shrunk(e.y), kFuzzMaxSize);
        break;
      case TScriptEvent::Press:
      case TScriptEvent::Move:
      case TScriptEvent::Release:
        e.x = Shrunk(e.x);
        e.y = Shrunk(e.y);
        break;
      default: break;
    }
  }
  const std::vector<std::uint8_t> bytes = EncodeFuzzInput(input);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 2;
}
