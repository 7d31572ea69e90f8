// ondavel-render: shows the program's window in memory (the offscreen
// backend, platform/backends/offscreen/), plays a script of window events,
// and writes the client area as a picture (PNG, PPM, or an animated GIF with
// a frame for each paint). See HelpText().
#ifndef __wasi__
#include <csignal>
#endif
#include <cstdio>
#include <cstring>
#include <istream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "platform/formats/gif_writer.h"
#include "platform/formats/image_file.h"
#include "platform/formats/script.h"
#include "platform/backends/offscreen/offscreen_window.h"
#include "tools/render/options.h"
#include "tools/render/output_file.h"
#include "tools/render/progress.h"
#include "tools/render/script_file.h"
#ifdef _WIN32
#include "platform/backends/win32/utf16.h"
#endif

namespace {

using namespace ondavel;

constexpr int kFailed = 1;    // the script could not be read, or the picture written
constexpr int kRefused = 2;   // a usage error or a malformed script

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "ondavel-render: %s\n", message.c_str());
  return code;
}

std::string ScriptName(const std::string& path) { return path == "-" ? "standard input" : path; }

// The program's main window, shown in memory; a script's set lines give a
// harmonic new values.
struct TRenderedWindow {
  explicit TRenderedWindow(const TRenderOptions& options)
      : window(form, options.width, options.height) {
    window.OnSet = [this](const TScriptEvent& e) {
      form.SetHarmonic(e.harmonic, {e.amplitude, e.phase});
    };
  }
  TForm1 form;
  TOffscreenWindow window;
};

// Plays the script and writes the window after it, as PNG or PPM.
bool WriteStill(const TRenderOptions& options, const std::vector<TScriptEvent>& events,
                TOutputFile& out, TProgress& progress, std::string& reason) {
  TRenderedWindow shown(options);
  TOffscreenWindow& window = shown.window;
  progress.SetStage("playing the script");
  for (std::size_t i = 0; i < events.size(); ++i) {
    window.Play(events[i]);
    if (i % 1024 == 0) progress.Update(static_cast<double>(i) / static_cast<double>(events.size()));
  }
  const TConstBitmapView image = window.Finish();
  progress.SetStage("writing " + out.Name());
  const auto update = [&progress](double f) { progress.Update(f); };
  return options.format == TImageFormat::Png ? WritePng(image, out.Stream(), reason, update)
                                             : WritePpm(image, out.Stream(), reason, update);
}

// Plays the script, adding a frame at each paint line and after the last.
bool WriteAnimation(const TRenderOptions& options, const std::vector<TScriptEvent>& events,
                    const TFrameSizes& sizes, TOutputFile& out, TProgress& progress,
                    std::string& reason) {
  TRenderedWindow shown(options);
  TOffscreenWindow& window = shown.window;
  TGifWriter gif;
  if (!gif.Begin(out.Stream(), sizes.max_width, sizes.max_height,
                 DelayCentiseconds(options.delay_ms), reason))
    return false;
  long long frame = 0;
  const auto total = static_cast<double>(sizes.frames);
  const auto add_frame = [&] {
    progress.SetStage("frame " + std::to_string(frame + 1) + " of " + std::to_string(sizes.frames));
    const auto update = [&](double f) { progress.Update((static_cast<double>(frame) + f) / total); };
    ++frame;
    return gif.AddFrame(window.Side().Framebuffer(), reason, update);
  };
  for (const TScriptEvent& e : events) {
    window.Play(e);
    if (e.kind == TScriptEvent::Paint && !add_frame()) return false;
  }
  window.Finish();
  return add_frame() && gif.End(reason);
}

int Run(int argc, char** argv) {
#ifdef SIGXFSZ  // neither WASI nor Windows has it
  // Past a file-size limit a write then fails with EFBIG, reported as any
  // other failed write, instead of the signal ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
#endif

  TRenderOptions options;
  std::string error;
  if (!ParseOptions(argc - 1, argv + 1, options, error))
    return Fail(kRefused, error + " (see ondavel-render --help)");
  if (options.action == TRenderOptions::Help || options.action == TRenderOptions::Version) {
    if (options.action == TRenderOptions::Help) {
      std::fputs(HelpText(), stdout);
    } else {
      std::printf("ondavel-render %s\n", ONDAVEL_VERSION);
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : kFailed;
  }

  // Everything that can be checked before the work: the script can be read,
  // the picture's place can be written.
  TScriptFile script_file;
  if (!options.script_path.empty() && !script_file.Open(options.script_path, error))
    return Fail(kFailed, error);
  TOutputFile out;
  if (!out.Open(options.out_path, error)) return Fail(kFailed, error);

  std::vector<TScriptEvent> events;
  if (!options.script_path.empty()) {
    std::istream in(&script_file);
    TScriptError script_error;
    const bool parsed = ParseScript(in, events, script_error);
    const std::string name = ScriptName(options.script_path);
    if (script_file.ReadError() != 0)
      return Fail(kFailed, "cannot read script " + name + ": " + std::strerror(script_file.ReadError()));
    if (!parsed) {
      if (script_error.line == 0) return Fail(kRefused, name + ": " + script_error.message);
      return Fail(kRefused,
                  name + ": line " + std::to_string(script_error.line) + ": " + script_error.message);
    }
  }

  const TFrameSizes sizes = MeasureFrames(options.width, options.height, events);
  if (options.format == TImageFormat::Png && (sizes.last_width < 1 || sizes.last_height < 1))
    return Fail(kRefused, "a PNG needs at least one column and one row; the window would be " +
                              std::to_string(sizes.last_width) + "x" +
                              std::to_string(sizes.last_height));
  if (options.format == TImageFormat::Gif && (sizes.max_width < 1 || sizes.max_height < 1))
    return Fail(kRefused,
                "a GIF needs at least one column and one row; every frame would be 0 wide or 0 high");

  TProgress progress;
  std::string reason;
  const bool written = options.format == TImageFormat::Gif
                           ? WriteAnimation(options, events, sizes, out, progress, reason)
                           : WriteStill(options, events, out, progress, reason);
  progress.Clear();
  if (!written) return Fail(kFailed, "cannot write " + out.Name() + ": " + reason);
  if (!out.Commit(error)) return Fail(kFailed, error);
  return 0;
}

}  // namespace

#ifdef _WIN32
// Windows hands the arguments over in UTF-16; the program takes them as
// UTF-8, so that any file name works.
int wmain(int argc, wchar_t** wargv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(Narrow(wargv[i]));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return Run(argc, argv.data());
}
#else
int main(int argc, char** argv) { return Run(argc, argv); }
#endif

