// The command line of ondavel-render: options as "--name value" or
// "--name=value", checked whole before any work is done.
#pragma once

#include <string>

#include "app/form1_layout.h"

namespace ondavel {

enum class TImageFormat { Png, Ppm, Gif };

inline constexpr int kDefaultDelayMs = 100;
// A GIF stores delays as hundredths of a second in 16 bits.
inline constexpr int kMaxDelayMs = 655350;

struct TRenderOptions {
  enum Action { Render, Help, Version };
  Action action = Render;
  int width = kForm1ClientWidth;
  int height = kForm1ClientHeight;
  std::string script_path;  // empty: no script; "-": standard input
  std::string out_path;     // "-": standard output
  TImageFormat format = TImageFormat::Png;
  int delay_ms = kDefaultDelayMs;  // between GIF frames
};

// Reads the arguments after the program's name. False with a one-line
// message on a usage error.
bool ParseOptions(int argc, const char* const* argv, TRenderOptions& options, std::string& error);

// --delay in the hundredths of a second a GIF stores, rounded to nearest.
int DelayCentiseconds(int delay_ms);

const char* FormatName(TImageFormat format);
const char* HelpText();

}  // namespace ondavel
