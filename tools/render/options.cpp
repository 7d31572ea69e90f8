/*
 * Turns the argument list into a TRenderOptions or a one-line error. ParseOptions first walks the
 * arguments in order, checking each value by itself, and only then applies the rules that span
 * options: an output is required, the format must be known and agree with the file name, and a
 * delay needs GIF. That split lets the options come in any order. FormatNamed judges both the
 * --format value and the extension, so the two accept the same spellings. The first fault found
 * ends the parsing, with options possibly filled in part.
 */
#include "tools/render/options.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "formats/script.h"

namespace ondavel {

namespace {

// The file name's extension with its dot, as std::filesystem::path gives it
// (which not every target's library has): empty for a name without a dot, or
// whose only dot starts it.
std::string ExtensionOf(const std::string& path) {
  // The folders are cut off first, so that a dot in a folder's name does not count: "a.d/out"
  // gives "", "a.d/out.tar.gz" gives ".gz".
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  // ".." needs its own test, as its last dot is at index 1. A name ending in a dot, such as
  // "out.", gives just ".".
  if (dot == std::string::npos || dot == 0 || name == "..") return "";
  return name.substr(dot);
}

// "png", "ppm" or "gif", in any case.
bool FormatNamed(std::string name, TImageFormat& format) {
  // tolower is undefined for negative values other than EOF, which a plain char may hold for
  // non-ASCII bytes, hence the cast. name is a copy, so the caller keeps its spelling.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name == "png") format = TImageFormat::Png;
  else if (name == "ppm") format = TImageFormat::Ppm;
  else if (name == "gif") format = TImageFormat::Gif;
  else return false;
  return true;
}

bool ParseDelay(const std::string& text, int& ms) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, ms);
  // ptr == end refuses trailing text: "100ms" stops at the "m". from_chars takes a minus sign, so
  // "-5" parses and fails the range test. A number out of range but fitting an int has by then
  // been stored in ms.
  return ec == std::errc{} && ptr == end && ms >= 0 && ms <= kMaxDelayMs;
}

}  // namespace

// The inverse of FormatNamed: a new format needs its name in both.
const char* FormatName(TImageFormat format) {
  switch (format) {
    case TImageFormat::Png: return "png";
    case TImageFormat::Ppm: return "ppm";
    case TImageFormat::Gif: return "gif";
  }
  return "";
}

// Adding 5 before the integer division rounds halves up: 14 gives 1, 15 gives 2. The largest
// delay, 655350, gives 65535, which just fits 16 bits.
int DelayCentiseconds(int delay_ms) { return (delay_ms + 5) / 10; }

bool ParseOptions(int argc, const char* const* argv, TRenderOptions& options, std::string& error) {
  std::string format_name;
  bool delay_given = false;
  bool out_given = false;
  for (int i = 0; i < argc; ++i) {
    std::string name = argv[i];
    // Returning at once skips the checks after the loop, so --help works without --out; a fault in
    // an earlier argument still comes first.
    if (name == "-h" || name == "--help") {
      options.action = TRenderOptions::Help;
      return true;
    }
    if (name == "--version") {
      options.action = TRenderOptions::Version;
      return true;
    }
    // Unset means no "=" was given, which differs from an empty value: "--out=" is refused as
    // empty and does not take the next argument.
    std::optional<std::string> value;
    const auto equals = name.find('=');
    // The first "=" splits, so "--out=a=b.png" names the file "a=b.png".
    if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    if (name != "--size" && name != "--script" && name != "--out" && name != "--format" &&
        name != "--delay") {
      // Without a value these two returned above, so they get here only after "=..." was cut off
      // them.
      if (name == "--help" || name == "--version") {
        error = name + " takes no value";
      } else if (name.rfind("-", 0) == 0 && name != "-") {
        error = "unknown option " + name;
      } else {
        error = "unexpected argument '" + name + "'";
      }
      return false;
    }
    if (!value) {
      if (i + 1 >= argc) {
        error = "missing value after " + name;
        return false;
      }
      // The next argument is taken whatever it looks like: "--out --help" names a file "--help".
      // The increment keeps the loop from reading it again as an option.
      value = argv[++i];
    }
    if (name == "--size") {
      if (!ParseSize(*value, options.width, options.height)) {
        error = "--size takes WxH, each from 0 to 16384, not '" + *value + "'";
        return false;
      }
    } else if (name == "--script") {
      // An empty script_path stands for no script, so an empty name must not get through as one.
      if (value->empty()) {
        error = "--script takes a file name, or - for standard input";
        return false;
      }
      options.script_path = *value;
    } else if (name == "--out") {
      if (value->empty()) {
        error = "--out takes a file name, or - for standard output";
        return false;
      }
      options.out_path = *value;
      out_given = true;
    } else if (name == "--format") {
      TImageFormat format{};
      if (!FormatNamed(*value, format)) {
        error = "--format takes png, ppm or gif, not '" + *value + "'";
        return false;
      }
      format_name = *value;
    } else {
      if (!ParseDelay(*value, options.delay_ms)) {
        error = "--delay takes milliseconds from 0 to 655350, not '" + *value + "'";
        return false;
      }
      delay_given = true;
    }
  }
  if (!out_given) {
    error = "--out is required";
    return false;
  }

  // The format: --format, the file name's extension, and both agreeing.
  TImageFormat given{};
  // An empty format_name means --format was not given, since the loop refuses an empty value.
  const bool format_given = !format_name.empty() && FormatNamed(format_name, given);
  TImageFormat by_name{};
  std::string extension;
  if (options.out_path != "-") extension = ExtensionOf(options.out_path);
  const bool named = !extension.empty() && FormatNamed(extension.substr(1), by_name);
  if (options.out_path == "-" && !format_given) {
    error = "--out - needs --format png, ppm or gif";
    return false;
  }
  if (!format_given && !named) {
    error = "cannot tell the format of " + options.out_path +
            ": name it .png, .ppm or .gif, or give --format";
    return false;
  }
  // An extension that names no format disagrees too: "--format png --out a.txt" fails, but "--out
  // a" passes, having no extension.
  if (format_given && !extension.empty() && (!named || given != by_name)) {
    error = "--format " + format_name + " disagrees with the name " + options.out_path;
    return false;
  }
  options.format = format_given ? given : by_name;
  // The flag is needed because delay_ms holds its default when --delay is absent.
  if (delay_given && options.format != TImageFormat::Gif) {
    error = "--delay is for GIF output only";
    return false;
  }
  return true;
}

// The limits and defaults are written out as text here, so a change to kMaxDelayMs or
// kDefaultDelayMs must be repeated by hand.
const char* HelpText() {
  return R"(usage: ondavel-render [--size WxH] [--script FILE|-] [--format png|ppm|gif]
                      [--delay MS] --out FILE|-
       ondavel-render -h | --help | --version

Builds the ondavel window without a screen, plays a script of window events on
it, and writes the window's client area as a picture.

Options (a value may also follow its option after =, as in --size=300x200):
  --out FILE|-       where the picture goes; - is standard output. Required.
                     An existing file is replaced only once the new picture
                     is complete. Another user's symbolic link in a shared
                     folder (sticky, as /tmp) is not followed.
  --format png|ppm|gif
                     the picture's format. Default: from FILE's extension
                     (.png, .ppm or .gif, in any case); required with --out -.
  --size WxH         the client area at start, in pixels, each from 0 to
                     16384. Default: 558x630.
  --script FILE|-    the events to play; - is standard input. Default: none,
                     the window as it opens. Read twice (checked, then
                     played): standard input or a pipe is kept meanwhile in
                     a temporary file, in TMPDIR (default /tmp; on Windows,
                     the folder for temporary files).
  --delay MS         GIF only: how long each frame shows, in milliseconds,
                     stored rounded to hundredths of a second (0 to 655350).
                     Default: 100.
  -h, --help         shows this text.
  --version          shows the program's version.

Pictures: a PNG (8-bit RGB) or PPM (binary P6) shows the window after the last
line of the script; a window 0 wide or 0 high gives a PPM of only its header
and no PNG. A GIF is animated: one frame for each paint line and one after the
last line, each the window at its size then; the GIF's screen is the largest
frame, and a smaller frame's remainder shows the window's face colour. The
GIF loops and is exact: the window's few colours all fit its palette.

Script: one event a line; blank lines and text after # are ignored.
Coordinates are client-area pixels, signed 32-bit integers.
  resize W H                        the client area becomes W x H (0 to 16384)
  activate | deactivate             the window gains / loses activation
  press X Y [left|right|middle]     a button goes down at (X, Y); default left
  move X Y                          the pointer moves to (X, Y), with the
                                    buttons held
  release X Y [left|right|middle]   that button goes up
  set K AMPLITUDE PHASE             harmonic K (1 to 5) gets this amplitude
                                    and phase (real numbers; inf, nan too)
  paint                             the pending paints are handled now (and
                                    in a GIF, the window becomes a frame)
Amplitude 1 reaches 0.45 of a strip's height either side of its centre line.
Phase is in turns of the harmonic: 1 is a whole period of it (0.25 a quarter),
so "set 1 1 90" looks like phase 0. At start every harmonic has amplitude 1
and phase 0. A drag in a strip with the left button adds to its harmonic's
phase the distance moved left over the strip's width, and to its amplitude
the distance moved up over the strip's height.

Exit status:
  0  the picture was written.
  1  the script could not be read, or the picture could not be written; an
     existing file of that name is then left as it was.
  2  a usage error, a malformed script line (its number is named), or a
     picture without pixels (a PNG, or a GIF whose every frame is 0 wide or
     0 high); nothing is written.
)";
}

}  // namespace ondavel
