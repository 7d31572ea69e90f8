// ondavel-render: builds the program's window on an offscreen surface, plays a
// script of window events, and writes the client area as an image.
//
//   ondavel-render [--size WxH] [--script FILE|-] --out FILE.png|FILE.ppm
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/offscreen/image_file.h"
#include "tools/render/script.h"
#include "tools/render/scripted_window.h"

namespace {

constexpr int kBadInput = 2;

int Fail(const std::string& message) {
  std::fprintf(stderr, "ondavel-render: %s\n", message.c_str());
  return kBadInput;
}

int Usage(const std::string& problem) {
  return Fail(problem + "\nusage: ondavel-render [--size WxH] [--script FILE|-] --out FILE.png|FILE.ppm");
}

}  // namespace

int main(int argc, char** argv) {
  int width = 558;
  int height = 630;
  std::string script_path;
  std::string out_path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg != "--size" && arg != "--script" && arg != "--out") return Usage("unknown option " + arg);
    if (i + 1 >= argc) return Usage("missing value after " + arg);
    const std::string value = argv[++i];
    if (arg == "--size") {
      if (!ondavel::ParseSize(value, width, height))
        return Usage("--size takes WxH, each from 0 to 16384, not '" + value + "'");
    } else if (arg == "--script") {
      script_path = value;
    } else {
      out_path = value;
    }
  }
  if (out_path.empty()) return Usage("--out is required");

  std::vector<ondavel::TScriptEvent> events;
  if (!script_path.empty()) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (script_path != "-") {
      file.open(script_path, std::ios::binary);
      if (!file) return Fail("cannot open script " + script_path);
      in = &file;
    }
    ondavel::TScriptError error;
    if (!ondavel::ParseScript(*in, events, error)) {
      if (error.line == 0) return Fail(script_path + ": " + error.message);
      return Fail(script_path + ": line " + std::to_string(error.line) + ": " + error.message);
    }
  }

  ondavel::TScriptedWindow window(width, height);
  window.Play(events);
  std::string error;
  if (!ondavel::WriteImage(window.Finish(), out_path, error)) return Fail(error);
  return 0;
}
