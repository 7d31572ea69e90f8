// ondavel-render as a user meets it: scripts and arguments that must be
// refused cleanly (exit code 2, the line and what was expected, nothing
// written, bounded time and memory), failures to read or write (exit code 1,
// the reason, an earlier picture kept), and valid but unusual scripts and
// destinations that must work.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/render_cli_fixture.h"

namespace ondavel {
namespace {

void ExpectRefused(const TChildResult& r, const std::string& line, const std::string& expected) {
  EXPECT_TRUE(r.finished) << "still running after " << kTimeLimitSeconds << " s";
  EXPECT_EQ(r.exit_code, 2) << r.stderr_text;
  EXPECT_EQ(r.stderr_text.rfind("ondavel-render: ", 0), 0u) << r.stderr_text;
  if (!line.empty()) {
    EXPECT_NE(r.stderr_text.find(line), std::string::npos) << r.stderr_text;
  }
  EXPECT_NE(r.stderr_text.find(expected), std::string::npos) << r.stderr_text;
  EXPECT_LT(r.max_rss_kib, kMemoryLimitKiB);
}

struct THostileScript {
  const char* name;
  std::string script;
  const char* line;      // "line N: " as the message must name it
  const char* expected;  // part of what the message says was expected
};

const std::string kMove = "'move X Y' with 32-bit X and Y";
const std::string kPress = "'press X Y [left|right|middle]' with 32-bit X and Y";
const std::string kResize = "'resize W H' with W and H from 0 to 16384";
const std::string kSet = "'set K AMPLITUDE PHASE' with K from 1 to 5";
const std::string kWords = "one of resize, activate, deactivate, press, move, release, set, paint";

const THostileScript kHostileScripts[] = {
    {"unknown word", "paint\njump 1 2\n", "line 2: ", kWords.c_str()},
    {"malformed after blank and comment lines", "paint\n# fine\n\nmove 1\n", "line 4: ",
     kMove.c_str()},
    {"word in capitals", "PAINT\n", "line 1: ", kWords.c_str()},
    {"missing coordinate", "press 10\n", "line 1: ", kPress.c_str()},
    {"missing height", "# comment\n\nresize 10\n", "line 3: ", kResize.c_str()},
    {"missing phase", "set 1 0.5\n", "line 1: ", kSet.c_str()},
    {"extra field on paint", "paint now\n", "line 1: ", "'paint' alone"},
    {"extra field on move", "move 1 2 3\n", "line 1: ", kMove.c_str()},
    {"extra field on press", "press 1 2 left left\n", "line 1: ", kPress.c_str()},
    {"unknown button", "press 1 2 fourth\n", "line 1: ", kPress.c_str()},
    {"x beyond 32 bits", "move 2147483648 0\n", "line 1: ", kMove.c_str()},
    {"y below 32 bits", "press 0 -2147483649\n", "line 1: ", kPress.c_str()},
    {"beyond 64 bits", "move 0 99999999999999999999999\n", "line 1: ", kMove.c_str()},
    {"not an integer", "move 1.5 2\n", "line 1: ", kMove.c_str()},
    {"hexadecimal coordinate", "move 0x10 2\n", "line 1: ", kMove.c_str()},
    {"width over 16384", "resize 16385 10\n", "line 1: ", kResize.c_str()},
    {"height far over 16384", "resize 10 4294967296\n", "line 1: ", kResize.c_str()},
    {"negative width", "resize -1 10\n", "line 1: ", kResize.c_str()},
    {"negative height", "resize 10 -630\n", "line 1: ", kResize.c_str()},
    {"harmonic 0", "set 0 1 0\n", "line 1: ", kSet.c_str()},
    {"harmonic 6", "set 6 1 0\n", "line 1: ", kSet.c_str()},
    {"amplitude not a number", "set 1 1,5 0\n", "line 1: ", kSet.c_str()},
    {"binary bytes", std::string("paint\n\x00\xff\xfe\x80\x01 \x7f\n", 13), "line 2: ", kWords.c_str()},
    {"nul inside a word", std::string("pai\x00nt\n", 7), "line 1: ", kWords.c_str()},
    {"over-long line", "paint\n" + std::string(5000, 'm') + "\n", "line 2: ",
     "at most 4096 characters before any '#'"},
    {"two signs", "move +-5 3\n", "line 1: ", kMove.c_str()},
};

TEST_F(RenderCli, HostileScriptsAreRefusedWithTheLineAndWhatWasExpected) {
  for (const THostileScript& c : kHostileScripts) {
    SCOPED_TRACE(c.name);
    const fs::path script = Write("hostile.script", c.script);
    const fs::path out = dir_ / "out.png";
    ExpectRefused(Render({"--script", script, "--out", out}), c.line, c.expected);
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(RenderCli, AnEndlessLineOnStandardInputIsRefusedWithoutReadingItAll) {
  // 1 GiB offered, 64 KiB at a time; the tool must stop at the line limit.
  std::size_t offered = 0;
  TChildOptions options;
  options.stdin_stream = [&offered]() -> std::string {
    if (offered >= (std::size_t{1} << 30)) return {};
    offered += 1 << 16;
    return std::string(1 << 16, 'm');
  };
  const fs::path out = dir_ / "out.ppm";
  ExpectRefused(Render({"--script", "-", "--out", out}, options), "line 1: ",
                "at most 4096 characters before any '#'");
  EXPECT_FALSE(fs::exists(out));
}

// Every failure is one line on standard error, naming what failed and why.
void ExpectOneLine(const TChildResult& r, int exit_code, const std::string& expected) {
  EXPECT_TRUE(r.finished) << "still running after " << kTimeLimitSeconds << " s";
  EXPECT_EQ(r.exit_code, exit_code) << r.stderr_text;
  EXPECT_EQ(r.stderr_text.rfind("ondavel-render: ", 0), 0u) << r.stderr_text;
  EXPECT_EQ(r.stderr_text.find('\n'), r.stderr_text.size() - 1) << r.stderr_text;
  EXPECT_NE(r.stderr_text.find(expected), std::string::npos) << r.stderr_text;
}

struct THostileArguments {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the test's folder
  int exit_code;                  // 2: refused before any work; 1: cannot read or write
  std::string expected;           // "@" stands for the test's folder here too
};

std::string InFolder(std::string text, const fs::path& dir) {
  if (const auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, dir.string());
  return text;
}

// TMPDIR for the tests' children while it lives.
class TTemporaryFolder {
 public:
  explicit TTemporaryFolder(const fs::path& folder) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    had_ = std::getenv("TMPDIR") != nullptr;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TTemporaryFolder() {
    if (had_) {
      setenv("TMPDIR", old_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  TTemporaryFolder(const TTemporaryFolder&) = delete;
  TTemporaryFolder& operator=(const TTemporaryFolder&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

TEST_F(RenderCli, AScriptOnStandardInputIsKeptOnDiskNotInMemory) {
  // 64 MiB of moves, which as events in memory would pass the memory limit;
  // kept on the disk, they meet the file-size limit instead, long before
  // the end: the one failure an endless pipe can meet.
  std::size_t offered = 0;
  TChildOptions options;
  options.stdin_stream = [&offered]() -> std::string {
    if (offered >= (std::size_t{64} << 20)) return {};
    std::string lines;
    for (int i = 0; i < 4096; ++i) lines += i % 2 ? "move 101 279\n" : "move 99 281\n";
    offered += lines.size();
    return lines;
  };
  options.file_size_limit = 1 << 20;
  fs::create_directory(dir_ / "tmp");
  const TTemporaryFolder tmp(dir_ / "tmp");
  const fs::path out = dir_ / "out.ppm";
  const TChildResult r = Render({"--script", "-", "--out", out}, options);
  ExpectOneLine(r, 1, "cannot keep a copy of standard input: File too large");
  EXPECT_LT(r.max_rss_kib, kMemoryLimitKiB);
  EXPECT_LT(offered, std::size_t{64} << 20);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

// A script from a pipe is read twice as a file is, the second time from a
// copy kept in TMPDIR: the same pictures, byte for byte, whatever the format
// (a GIF's screen is its largest frame, which only the whole script tells),
// and no copy left behind; a malformed last line still stops it before
// anything is written, and a copy that cannot be made is one line and exit
// code 1.
TEST_F(RenderCli, ScriptsFromAPipeDrawWhatTheirFilesDraw) {
  const std::string script =
      "set 2 0.5 0.25\npaint\n# the largest frame comes last\n"
      "resize 240 320\npress 50 250\nmove 60 240\npaint\nrelease 60 240\n"
      "resize 320 330\n";
  const fs::path file = Write("drawn.script", script);
  fs::create_directory(dir_ / "tmp");
  const TTemporaryFolder tmp(dir_ / "tmp");
  for (const char* format : {"ppm", "png", "gif"}) {
    SCOPED_TRACE(format);
    const fs::path from_file = dir_ / (std::string("file.") + format);
    const fs::path from_pipe = dir_ / (std::string("pipe.") + format);
    const TChildResult drawn = Render({"--size", "300x240", "--script", file, "--out", from_file});
    ASSERT_EQ(drawn.exit_code, 0) << drawn.stderr_text;
    TChildOptions piped;
    piped.stdin_text = script;
    const TChildResult r =
        Render({"--size", "300x240", "--script", "-", "--out", from_pipe}, piped);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.stderr_text, "");
    EXPECT_EQ(Read(from_pipe), Read(from_file));
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
  }

  TChildOptions malformed;
  malformed.stdin_text = script + "paint\nmove 1\n";
  const fs::path out = dir_ / "malformed.gif";
  ExpectRefused(Render({"--script", "-", "--out", out}, malformed), "line 11: ", kMove);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));

  const TTemporaryFolder missing(dir_ / "missing");
  TChildOptions piped;
  piped.stdin_text = script;
  ExpectOneLine(Render({"--script", "-", "--out", out}, piped), 1,
                "cannot keep a copy of standard input in " + (dir_ / "missing").string() +
                    ": No such file or directory");
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(RenderCli, HostileArgumentsAreRefusedWithWhatWasExpected) {
  const std::string size = "--size takes WxH, each from 0 to 16384";
  const std::string format = "cannot tell the format of ";
  const std::string delay = "--delay takes milliseconds from 0 to 655350";
  const THostileArguments cases[] = {
      {"size over 16384", {"--size", "16385x10", "--out", "@/out.png"}, 2, size},
      {"negative size", {"--size", "-5x10", "--out", "@/out.png"}, 2, size},
      {"size beyond 32 bits", {"--size", "10x4294967306", "--out", "@/out.png"}, 2, size},
      {"size without x", {"--size", "558", "--out", "@/out.png"}, 2, size},
      {"empty size after =", {"--size=", "--out", "@/out.png"}, 2, size},
      {"unknown extension", {"--out", "@/out.bmp"}, 2, format + "@/out.bmp"},
      {"no extension", {"--out", "@/out"}, 2, format + "@/out"},
      {"unknown format", {"--format", "bmp", "--out", "@/out"}, 2,
       "--format takes png, ppm or gif, not 'bmp'"},
      {"format against the extension", {"--format=png", "--out", "@/out.gif"}, 2,
       "--format png disagrees with the name @/out.gif"},
      {"format against an unknown extension", {"--format", "ppm", "--out", "@/out.jpg"}, 2,
       "--format ppm disagrees"},
      {"standard output without a format", {"--out", "-"}, 2, "--out - needs --format"},
      {"delay for a PNG", {"--delay", "50", "--out", "@/out.png"}, 2, "--delay is for GIF output"},
      {"delay over 16 bits of hundredths", {"--delay", "655351", "--out", "@/out.gif"}, 2, delay},
      {"negative delay", {"--delay=-1", "--out", "@/out.gif"}, 2, delay},
      {"empty output name", {"--out="}, 2, "--out takes a file name"},
      {"help with a value", {"--help=yes"}, 2, "--help takes no value"},
      {"stray argument", {"--out", "@/out.png", "picture.png"}, 2,
       "unexpected argument 'picture.png'"},
      {"0-wide PNG", {"--size", "0x10", "--out", "@/out.png"}, 2,
       "a PNG needs at least one column and one row; the window would be 0x10"},
      {"0-high PNG after a resize", {"--script", "@/shrink.script", "--out", "@/out.png"}, 2,
       "a PNG needs at least one column"},
      {"GIF whose every frame is empty", {"--size", "0x0", "--script", "@/empty-frames.script",
                                          "--out", "@/out.gif"}, 2,
       "a GIF needs at least one column and one row"},
      {"no output", {"--size", "10x10"}, 2, "--out is required"},
      {"unknown option", {"--scale", "2", "--out", "@/out.png"}, 2,
       "unknown option --scale (see ondavel-render --help)"},
      {"unknown option last", {"--out", "@/out.png", "--verbose"}, 2, "unknown option --verbose"},
      {"missing value", {"--out", "@/out.png", "--script"}, 2, "missing value after --script"},
      // Failures to read or write.
      {"missing script", {"--script", "@/missing.script", "--out", "@/out.png"}, 1,
       "cannot read script @/missing.script: No such file or directory"},
      {"script is a folder", {"--script", "@", "--out", "@/out.png"}, 1,
       "cannot read script @: Is a directory"},
      {"output folder missing", {"--out", "@/missing/out.png"}, 1,
       "cannot write @/missing/out.png: No such file or directory"},
      {"output folder is a file", {"--out", "@/shrink.script/out.png"}, 1,
       "cannot write @/shrink.script/out.png: Not a directory"},
      {"output is a folder", {"--format", "ppm", "--out", "@"}, 1, "cannot write @: Is a directory"},
  };
  Write("shrink.script", "resize 10 0\n");
  Write("empty-frames.script", "paint\nresize 0 5\npaint\nresize 0 0\n");
  for (const THostileArguments& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(InFolder(a, dir_));
    const TChildResult r = Render(args);
    ExpectOneLine(r, c.exit_code, InFolder(c.expected, dir_));
    EXPECT_LT(r.max_rss_kib, kMemoryLimitKiB);
    for (const auto& entry : fs::directory_iterator(dir_))
      EXPECT_EQ(entry.path().extension(), ".script") << "written: " << entry.path();
  }
}

// A write that fails part-way, as on a full disk, leaves the earlier picture
// as it was and no temporary file; so does a folder the user cannot write
// in, though the picture itself could be.
TEST_F(RenderCli, FailedWritesKeepTheEarlierPicture) {
  const std::string earlier = "the earlier picture\n";
  struct TCase {
    const char* name;
    const char* file;  // in the test's folder
    std::vector<std::string> args;
    long long file_size_limit;
    bool locked_folder;
    std::string expected;
  };
  const TCase cases[] = {
      {"PPM over the size limit", "out.ppm", {}, 4096, false, "File too large"},
      {"PNG over the size limit", "out.PNG", {}, 4096, false, "File too large"},
      {"GIF over the size limit", "out.gif", {"--script", "@/paint.script"}, 4096, false,
       "File too large"},
      {"locked folder", "locked/out.png", {}, -1, true, "Permission denied"},
  };
  Write("paint.script", "paint\nset 1 0.5 0\npaint\n");
  fs::create_directory(dir_ / "locked");
  // The user nobody may not reach the build folder (it may lie under /root):
  // it runs a copy of the renderer from the test's own folder.
  fs::create_directory(dir_ / "bin");
  const fs::path copy = dir_ / "bin" / "ondavel-render";
  fs::copy_file(ONDAVEL_RENDER_BIN, copy);
  fs::permissions(copy, fs::perms(0755));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir_ / c.file;
    Write(c.file, earlier);
    fs::permissions(out, fs::perms::all);
    fs::permissions(dir_ / "locked", c.locked_folder ? fs::perms(0555) : fs::perms(0755));
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(InFolder(a, dir_));
    args.push_back("--out");
    args.push_back(out.string());
    TChildOptions options;
    options.file_size_limit = c.file_size_limit;
    options.drop_root = c.locked_folder;
    const TChildResult r =
        c.locked_folder ? Render(args, options, copy.c_str()) : Render(args, options);
    ExpectOneLine(r, 1, "cannot write " + out.string() + ": " + c.expected);
    EXPECT_EQ(r.stderr_text.find("libpng"), std::string::npos);
    EXPECT_EQ(Read(out), earlier);
    for (const fs::path& folder : {dir_, dir_ / "locked"})
      for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_TRUE(entry.path() == out || entry.is_directory() ||
                    entry.path().extension() == ".script")
            << "left behind: " << entry.path();
    fs::permissions(dir_ / "locked", fs::perms(0755));
    fs::remove(out);
  }
}

TEST_F(RenderCli, HelpAndVersionGoToStandardOutput) {
  const fs::path text = dir_ / "stdout.txt";
  TChildOptions options;
  options.stdout_path = text.string();
  for (const char* flag : {"--help", "-h"}) {
    const TChildResult r = Render({"--out", "x.bmp", flag}, options);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.stderr_text, "");
    const std::string help = Read(text);
    EXPECT_NE(help.find(kDefaultSize), std::string::npos) << kDefaultSize;
    for (const char* part : {"--size WxH", "--script FILE|-", "--out FILE|-",
                             "--format png|ppm|gif", "--delay MS", "Default: 100", "--version",
                             "set K AMPLITUDE PHASE", "turns", "0.45 of a strip's height",
                             "Exit status", "  1  ", "  2  "})
      EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  const TChildResult r = Render({"--version"}, options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(Read(text), std::string("ondavel-render ") + ONDAVEL_VERSION + "\n");
}

// Where the picture may go besides a new regular file: over an old one
// (through a symbolic link too), with its permissions kept; to standard
// output; to a pipe, which must stay a pipe.
TEST_F(RenderCli, PicturesReachEveryKindOfDestination) {
  const fs::path plain = dir_ / "plain.ppm";
  ASSERT_EQ(Render({"--size=300x200", "--out=" + plain.string()}).exit_code, 0);
  const std::string picture = Read(plain);
  ASSERT_EQ(picture.rfind("P6\n300 200\n255\n", 0), 0u);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(static_cast<mode_t>(fs::status(plain).permissions()), 0666 & ~mask);

  // Over an existing file, through a link, in capitals: the file's mode stays.
  const fs::path real = Write("real.PPM", "old");
  fs::permissions(real, fs::perms(0640));
  fs::create_symlink("real.PPM", dir_ / "link.ppm");
  const TChildResult linked = Render({"--size", "300x200", "--out", (dir_ / "link.ppm").string()});
  EXPECT_EQ(linked.exit_code, 0) << linked.stderr_text;
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.ppm"));
  EXPECT_EQ(Read(real), picture);
  EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));

  // Standard output, and standard output that fails.
  TChildOptions to_stdout;
  to_stdout.stdout_path = (dir_ / "stdout.ppm").string();
  EXPECT_EQ(Render({"--size", "300x200", "--out", "-", "--format", "PPM"}, to_stdout).exit_code, 0);
  EXPECT_EQ(Read(dir_ / "stdout.ppm"), picture);
  to_stdout.stdout_path = "/dev/full";
  ExpectOneLine(Render({"--out", "-", "--format", "png"}, to_stdout), 1,
                "cannot write standard output: No space left on device");

  // A pipe is written as it is, not replaced by a file.
  const fs::path fifo = dir_ / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string piped;
  std::thread reader([&] { piped = Read(fifo); });
  const TChildResult r = Render({"--size", "300x200", "--format", "ppm", "--out", fifo.string()});
  reader.join();
  EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_EQ(piped, picture);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// The classic attack on a program run as root in /tmp: another user plants a
// symbolic link there, to a file of root's. The picture is not written where
// the kernel's own guard (fs.protected_symlinks) would refuse to follow a
// link: one in a sticky folder anyone may write in, owned by neither the
// folder's owner nor the one following it. Other links are followed as ever.
TEST_F(RenderCli, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give links and folders away";
  constexpr uid_t kOther = 65534;  // nobody
  struct TCase {
    const char* name;
    mode_t folder_mode;  // of the folder the (last) link is in
    uid_t folder_owner;
    uid_t link_owner;
    bool through_own_link;  // reached through a link of root's, in root's folder
    bool to_folder;  // the link leads to the target's folder, and the path goes on through it
    bool target_exists;
    bool followed;
  };
  const TCase cases[] = {
      {"another user's link in a shared folder", 01777, 0, kOther, false, false, true, false},
      {"the same, to a name not taken yet", 01777, 0, kOther, false, false, false, false},
      {"the same, reached through a link of one's own", 01777, 0, kOther, true, false, true, false},
      {"another user's link to a folder, the path going on through it", 01777, 0, kOther, false,
       true, true, false},
      {"the same, to a name not taken yet", 01777, 0, kOther, false, true, false, false},
      {"one's own link in a shared folder", 01777, 0, 0, false, false, true, true},
      {"one's own link to a folder in a shared folder", 01777, 0, 0, false, true, true, true},
      {"the shared folder's owner's link", 01777, kOther, kOther, false, false, true, true},
      {"another user's link in a folder not sticky", 0777, 0, kOther, false, false, true, true},
      {"another user's link in one's own folder", 0755, 0, kOther, false, false, true, true},
      {"one's own link in one's own folder", 0755, 0, 0, false, false, true, true},
  };
  const std::string precious = "root's own file\n";
  const fs::path picture_of = dir_ / "picture.ppm";
  ASSERT_EQ(Render({"--size", "30x20", "--out", picture_of.string()}).exit_code, 0);
  const std::string picture = Read(picture_of);
  // Whether the kernel follows the link itself, where its guard is on: the
  // table must agree with it.
  std::ifstream guard("/proc/sys/fs/protected_symlinks");
  int protected_symlinks = 0;
  guard >> protected_symlinks;

  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path shared = dir_ / "shared";
    const fs::path roots = dir_ / "roots";
    fs::remove_all(shared);
    fs::remove_all(roots);
    fs::create_directory(shared);
    fs::create_directory(roots);
    ASSERT_EQ(chmod(shared.c_str(), c.folder_mode), 0);
    ASSERT_EQ(chown(shared.c_str(), c.folder_owner, c.folder_owner), 0);
    const fs::path target = roots / "precious.ppm";
    if (c.target_exists) Write("roots/precious.ppm", precious);
    const fs::path link = shared / (c.to_folder ? "folder" : "out.ppm");
    fs::create_symlink(c.to_folder ? roots : target, link);
    ASSERT_EQ(lchown(link.c_str(), c.link_owner, c.link_owner), 0);
    fs::path out = c.to_folder ? link / "precious.ppm" : link;
    if (c.through_own_link) {
      out = roots / "mine.ppm";
      fs::create_symlink(link, out);
    }
    if (protected_symlinks == 1) {
      errno = 0;
      const int fd = open(out.c_str(), O_RDONLY);
      if (fd >= 0) close(fd);
      EXPECT_EQ(errno != EACCES, c.followed) << "the kernel disagrees";
    }

    const TChildResult r = Render({"--size", "30x20", "--out", out.string()});
    if (c.followed) {
      EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
      EXPECT_EQ(Read(target), picture);
    } else {
      ExpectOneLine(r, 1, "cannot write " + out.string() + ": " + link.string() +
                              " is another user's symbolic link in a shared folder, and is not "
                              "followed");
      EXPECT_EQ(fs::exists(target), c.target_exists);
      if (c.target_exists) {
        EXPECT_EQ(Read(target), precious);
      }
    }
    EXPECT_TRUE(fs::is_symlink(link));
    // Nothing else in either folder: no temporary file left behind.
    for (const fs::path& folder : {shared, roots})
      for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_TRUE(entry.path() == link || entry.path() == out || entry.path() == target)
            << "left behind: " << entry.path();
  }
}

TEST_F(RenderCli, EmptyAndCommentOnlyScriptsGiveTheDefaultWindow) {
  const fs::path plain = dir_ / "plain.ppm";
  ASSERT_EQ(Render({"--out", plain}).exit_code, 0);
  const std::string expected = Read(plain);
  EXPECT_EQ(expected.rfind(kDefaultPpmHeader, 0), 0u);
  EXPECT_EQ(expected.size(), kDefaultPpmSize);

  // A comment may be of any length; only what stands before it is limited.
  const std::string scripts[] = {"", "\n\n\n", "# nothing\n   # but comments\n\t\n", "   ",
                                 "paint # " + std::string(100000, 'x') + "\n"};
  for (const std::string& s : scripts) {
    const fs::path out = dir_ / "out.ppm";
    const TChildResult r = Render({"--script", Write("empty.script", s), "--out", out});
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(Read(out), expected) << "script: '" << s << "'";
  }
  TChildOptions from_stdin;
  from_stdin.stdin_text = "";
  const fs::path out = dir_ / "stdin.ppm";
  EXPECT_EQ(Render({"--script", "-", "--out", out}, from_stdin).exit_code, 0);
  EXPECT_EQ(Read(out), expected);
}

TEST_F(RenderCli, UnusualButValidScriptsAreRendered) {
  struct TCase {
    const char* name;
    std::string script;
  };
  const TCase cases[] = {
      {"carriage returns and tabs", "paint\r\n\tactivate\t# note\r\nmove\t+5\t-0\r\n"},
      {"vertical tabs and form feeds between words", "\vmove\f5\v6\f\npaint\v\n"},
      {"no newline at the end", "press 100 280\nmove 100 250"},
      {"extreme coordinates", "press -2147483648 2147483647\nmove 2147483647 -2147483648\n"},
      {"strtod numbers", "set 1 1e309 nan\nset 2 -0x1p-1074 INF\nset 3 .5 -1e-310\n"},
      {"largest size", "resize 16384 1\nresize 1 16384\n"},
      {"empty client", "resize 0 0\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir_ / "out.ppm";
    const TChildResult r = Render({"--script", Write("unusual.script", c.script), "--out", out});
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_TRUE(fs::exists(out));
  }
  // A client area without pixels is a PPM header alone.
  EXPECT_EQ(Read(dir_ / "out.ppm"), "P6\n0 0\n255\n");
  const fs::path narrow = dir_ / "narrow.ppm";
  EXPECT_EQ(Render({"--size", "0x40", "--out", narrow}).exit_code, 0);
  EXPECT_EQ(Read(narrow), "P6\n0 40\n255\n");
}

TEST_F(RenderCli, AMillionMovesFinish) {
  // One drag of a million moves; its time is measured by the benchmarks,
  // here it only has to finish and leave a picture.
  std::string script = "press 100 280\n";
  for (int i = 0; i < 1000000; ++i) script += (i % 2 ? "move 101 279\n" : "move 99 281\n");
  script += "release 100 280\n";
  const fs::path out = dir_ / "out.ppm";
  const TChildResult r = Render({"--script", Write("moves.script", script), "--out", out});
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
  // No progress line: standard error is not a terminal.
  EXPECT_EQ(r.stderr_text, "");
  EXPECT_EQ(Read(out).size(), kDefaultPpmSize);
}

}  // namespace
}  // namespace ondavel
