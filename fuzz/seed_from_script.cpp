// Turns an ondavel-render script into a fuzzer input that plays the same
// events at the render's default size.
//
//   ondavel-fuzz-seed SCRIPT OUT
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "app/form1_layout.h"
#include "fuzz/event_codec.h"
#include "platform/offscreen/script.h"

int main(int argc, char** argv) {
  using namespace ondavel;
  if (argc != 3) {
    std::fprintf(stderr, "usage: ondavel-fuzz-seed SCRIPT OUT\n");
    return 2;
  }
  std::ifstream script(argv[1], std::ios::binary);
  TFuzzInput input{kForm1ClientWidth, kForm1ClientHeight, {}};
  TScriptError error;
  if (!script || !ParseScript(script, input.events, error)) {
    std::fprintf(stderr, "ondavel-fuzz-seed: %s: line %d: %s\n", argv[1], error.line,
                 error.message.c_str());
    return 2;
  }
  // The fuzzer's sizes stop at 4096; larger ones in a script are clamped.
  for (TScriptEvent& e : input.events) {
    if (e.kind != TScriptEvent::Resize) continue;
    e.x = std::min(e.x, kFuzzMaxSize);
    e.y = std::min(e.y, kFuzzMaxSize);
  }
  const std::vector<std::uint8_t> bytes = EncodeFuzzInput(input);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 2;
}
