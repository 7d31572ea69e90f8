// ondavel-render: shows the program's window in memory (app/form_in_memory.h,
// on the in-memory backend), plays a script of window events, and writes
// the client area as a picture (PNG, PPM, or an animated GIF with a frame for
// each paint). See HelpText().
#ifndef __wasi__
#include <csignal>
#endif
#include <cstdio>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "app/form_in_memory.h"
#include "formats/gif_writer.h"
#include "formats/image_file.h"
#include "formats/script.h"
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

// The script's events as the picture is drawn: the second reading of a script
// the first one found whole, or no events at all. It counts the lines for
// the progress, and holds no more than one of them.
class TScriptPlay {
 public:
  TScriptPlay() = default;  // no script
  // in: the script again; events and lines: what the first reading found.
  TScriptPlay(std::istream& in, long long events, long long lines)
      : reader_(std::make_unique<TScriptReader>(in)), events_(events), lines_(lines) {}

  // The next event; false after the last one the first reading found, or
  // where the script is no longer what it was then (Changed()).
  bool Next(TScriptEvent& event) {
    if (!reader_ || played_ >= events_) return false;
    if (!reader_->Next(event)) {
      changed_ = true;
      return false;
    }
    ++played_;
    return true;
  }
  // Less of the script, or a malformed line, where the first reading found
  // the whole: the file was changed in between.
  bool Changed() const { return changed_ || (reader_ && reader_->Failed()); }
  // How far through the script, from 0 to 1, in lines.
  double Fraction() const {
    return reader_ && lines_ > 0 ? static_cast<double>(reader_->Lines()) / static_cast<double>(lines_)
                                 : 1.0;
  }

 private:
  std::unique_ptr<TScriptReader> reader_;
  long long events_ = 0;
  long long lines_ = 0;
  long long played_ = 0;
  bool changed_ = false;
};

// Plays the script and writes the window after it, as PNG or PPM.
bool WriteStill(const TRenderOptions& options, TScriptPlay& script, TOutputFile& out,
                TProgress& progress, std::string& reason) {
  TFormInMemory window(options.width, options.height);
  progress.SetStage("playing the script");
  TScriptEvent event;
  for (long long i = 0; script.Next(event); ++i) {
    window.Play(event);
    if (i % 1024 == 0) progress.Update(script.Fraction());
  }
  if (script.Changed()) return false;
  const TConstBitmapView image = window.Finish();
  progress.SetStage("writing " + out.Name());
  const auto update = [&progress](double f) { progress.Update(f); };
  return options.format == TImageFormat::Png ? WritePng(image, out.Stream(), reason, update)
                                             : WritePpm(image, out.Stream(), reason, update);
}

// Plays the script, adding a frame at each paint line and after the last.
bool WriteAnimation(const TRenderOptions& options, TScriptPlay& script, const TFrameSizes& sizes,
                    TOutputFile& out, TProgress& progress, std::string& reason) {
  TFormInMemory window(options.width, options.height);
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
    return gif.AddFrame(window.Framebuffer(), reason, update);
  };
  TScriptEvent event;
  while (script.Next(event)) {
    window.Play(event);
    if (event.kind == TScriptEvent::Paint && !add_frame()) return false;
  }
  if (script.Changed()) return false;
  window.Finish();
  return add_frame() && gif.End(reason);
}

// The first reading of the script: every line checked and the frames
// measured, nothing kept but counts.
struct TScriptSummary {
  long long events = 0;
  long long lines = 0;
};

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
  if (!options.script_path.empty() &&
      !script_file.Open(options.script_path, options.out_path, error))
    return Fail(kFailed, error);
  TOutputFile out;
  if (!out.Open(options.out_path, error)) return Fail(kFailed, error);

  // A GIF's header needs its largest frame, and nothing is written before
  // the last line is known to be well formed: the script is read once to
  // check and measure it, and again to play it.
  TProgress progress;
  TFrameCounter frames(options.width, options.height);
  TScriptSummary summary;
  if (!options.script_path.empty()) {
    std::istream in(&script_file);
    TScriptReader reader(in);
    progress.SetStage("reading " + script_file.Name());
    for (TScriptEvent event; reader.Next(event);) {
      frames.Add(event);
      if (++summary.events % 1024 == 0) progress.UpdateLines(reader.Lines());
    }
    progress.Clear();
    summary.lines = reader.Lines();
    if (!script_file.ReadError().empty()) return Fail(kFailed, script_file.ReadError());
    if (reader.Failed()) {
      const TScriptError& e = reader.Error();
      const std::string& name = script_file.Name();
      if (e.line == 0) return Fail(kRefused, name + ": " + e.message);
      return Fail(kRefused, name + ": line " + std::to_string(e.line) + ": " + e.message);
    }
  }

  const TFrameSizes sizes = frames.Sizes();
  if (options.format == TImageFormat::Png && (sizes.last_width < 1 || sizes.last_height < 1))
    return Fail(kRefused, "a PNG needs at least one column and one row; the window would be " +
                              std::to_string(sizes.last_width) + "x" +
                              std::to_string(sizes.last_height));
  if (options.format == TImageFormat::Gif && (sizes.max_width < 1 || sizes.max_height < 1))
    return Fail(kRefused,
                "a GIF needs at least one column and one row; every frame would be 0 wide or 0 high");

  std::istream again(&script_file);
  TScriptPlay script;
  if (!options.script_path.empty()) {
    if (!script_file.Rewind(error)) return Fail(kFailed, error);
    script = TScriptPlay(again, summary.events, summary.lines);
  }
  std::string reason;
  const bool written = options.format == TImageFormat::Gif
                           ? WriteAnimation(options, script, sizes, out, progress, reason)
                           : WriteStill(options, script, out, progress, reason);
  progress.Clear();
  const bool same = options.script_path.empty() || script_file.ReadSameAgain();
  if (!script_file.ReadError().empty()) return Fail(kFailed, script_file.ReadError());
  if (script.Changed() || !same)
    return Fail(kFailed, "cannot read script " + script_file.Name() +
                             ": it changed while it was read");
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

