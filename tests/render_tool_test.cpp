// ondavel-render as a command: what it writes, and how it refuses a script.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/window_fixture.h"

namespace ondavel {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int exit_code;
  std::string error;
};

ToolRun RenderTool(const std::string& args, const std::string& script) {
  const fs::path dir = fs::temp_directory_path() / ("ondavel-render-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path script_file = dir / "script.txt";
  const fs::path err_file = dir / "stderr.txt";
  std::ofstream(script_file) << script;
  const std::string command = std::string(ONDAVEL_RENDER_PATH) + " " + args + " --script " +
                              script_file.string() + " 2>" + err_file.string();
  const int status = std::system(command.c_str());
  std::ifstream err(err_file);
  return ToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
             std::string(std::istreambuf_iterator<char>(err), {})};
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RenderTool, WritesTheWindowAsPpmAndPng) {
  const fs::path dir = fs::temp_directory_path();
  const fs::path ppm = dir / "ondavel-render-test.ppm";
  const fs::path png = dir / "ondavel-render-test.png";
  const std::string script = "set 2 0.5 0.25\npress 100 300\nmove 120 290\n";
  ASSERT_EQ(RenderTool("--size 300x200 --out " + ppm.string(), script).exit_code, 0);
  ASSERT_EQ(RenderTool("--out " + png.string(), "").exit_code, 0);

  testing_support::TScriptedWindow expected(300, 200);
  expected.Play(testing_support::Script(script));
  const TBitmap& image = expected.Finish();
  std::string want = "P6\n300 200\n255\n";
  for (TPixel p : image.Pixels()) {
    want += static_cast<char>(p >> 16);
    want += static_cast<char>(p >> 8);
    want += static_cast<char>(p);
  }
  EXPECT_TRUE(ReadFile(ppm) == want);
  EXPECT_EQ(ReadFile(png).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  fs::remove(ppm);
  fs::remove(png);
}

TEST(RenderTool, AMalformedLineIsNamedAndNothingIsWritten) {
  const fs::path out = fs::temp_directory_path() / "ondavel-render-refused.png";
  fs::remove(out);
  const ToolRun r = RenderTool("--out " + out.string(), "paint\n# fine\n\nmove 1\n");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.error.find("line 4"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("move X Y"), std::string::npos) << r.error;
  EXPECT_FALSE(fs::exists(out));
}

TEST(RenderTool, AnEmptyClientAreaIsAHeaderOnlyPpmAndNoPng) {
  const fs::path ppm = fs::temp_directory_path() / "ondavel-render-empty.ppm";
  ASSERT_EQ(RenderTool("--size 0x40 --out " + ppm.string(), "").exit_code, 0);
  EXPECT_EQ(ReadFile(ppm), "P6\n0 40\n255\n");
  fs::remove(ppm);
  const fs::path png = fs::temp_directory_path() / "ondavel-render-empty.png";
  EXPECT_EQ(RenderTool("--size 0x40 --out " + png.string(), "").exit_code, 2);
  EXPECT_FALSE(fs::exists(png));
}

}  // namespace
}  // namespace ondavel
