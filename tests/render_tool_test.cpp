// ondavel-render as a command: what it writes, checked against the
// independent reference picture, and how it refuses a malformed script.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/window_fixture.h"

namespace ondavel {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

struct ToolRun {
  int exit_code;
  std::string error;
};

// A file that cannot be opened reads as an empty string, so a caller sees a mismatch rather than
// an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the tool in a folder of its own, removed afterwards.
class RenderTool : public testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep the folders of different tests and of parallel runs apart.
    dir_ = fs::temp_directory_path() / ("ondavel-render-test-" + std::to_string(::getpid()) +
                                        "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  ToolRun Run(const std::string& args, const std::string& script) {
    const fs::path script_file = dir_ / "script.txt";
    const fs::path err_file = dir_ / "stderr.txt";
    // The temporary stream closes at the end of this statement, so the script is written out
    // before the tool opens it.
    std::ofstream(script_file) << script;
    // The shell splits args at its spaces, which lets one string carry several options; the paths
    // in it must hold no spaces or shell characters.
    const std::string command = std::string(ONDAVEL_RENDER_PATH) + " " + args + " --script " +
                                script_file.string() + " 2>" + err_file.string();
    const int status = std::system(command.c_str());
    // -1 stands for a command that did not end by exiting, which no expected code matches.
    return ToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(err_file)};
  }

  fs::path dir_;
};

Picture FromPpm(const std::string& data) {
  // "P6\n<w> <h>\n255\n" then RGB triples.
  int w = 0, h = 0, header_length = 0;
  // %n does not count towards sscanf's result, so 2 means that both sizes were read; anything less
  // gives an empty picture.
  if (std::sscanf(data.c_str(), "P6\n%d %d\n255\n%n", &w, &h, &header_length) < 2) return {};
  const auto header = static_cast<std::size_t>(header_length);
  Picture p{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h)};
  // Data that ends early leaves the remaining pixels 0.
  for (std::size_t i = 0; i < p.pixels.size() && header + 3 * i + 2 < data.size(); ++i) {
    const auto* rgb = reinterpret_cast<const unsigned char*>(data.data() + header + 3 * i);
    p.pixels[i] = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
  }
  return p;
}

Picture FromPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // libpng converts whatever the file stores to 8-bit RGB, three bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows without padding, so pixel i starts at byte 3 * i.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  Picture p{static_cast<int>(image.width), static_cast<int>(image.height),
            std::vector<std::uint32_t>(static_cast<std::size_t>(image.width) * image.height)};
  for (std::size_t i = 0; i < p.pixels.size(); ++i)
    p.pixels[i] = (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  return p;
}

TEST_F(RenderTool, WritesTheWindowAsPpmAndPng) {
  // Harmonic 2 set, then harmonic 1 dragged up 10 rows and 20 columns right.
  const std::string script = "set 2 0.5 0.25\npress 100 170\nmove 120 160\n";
  ASSERT_EQ(Run("--size 300x400 --out " + (dir_ / "w.ppm").string(), script).exit_code, 0);
  ASSERT_EQ(Run("--size 300x400 --out " + (dir_ / "w.png").string(), script).exit_code, 0);

  // The drag from (100, 170) to (120, 160) gives 170 - 160 = 10 rows and 100 - 120 = -20 columns,
  // the numerators below.
  THarmonics h;
  ResetToDefaults(h);
  h[2] = {0.5, 0.25};
  // Strips of 50 from row 400 - 250 = 150; harmonic 1's area is 298 x 48.
  h[1] = {AddRatio(1.0, 10, 48), AddRatio(0.0, -20, 298)};
  const Picture expected = ReferenceWindow(300, 400, h);
  EXPECT_EQ(Difference(expected, FromPpm(ReadFile(dir_ / "w.ppm"))), "");
  EXPECT_EQ(Difference(expected, FromPng(dir_ / "w.png")), "");
}

TEST_F(RenderTool, AMalformedLineIsNamedAndNothingIsWritten) {
  const fs::path out = dir_ / "refused.png";
  const ToolRun r = Run("--out " + out.string(), "paint\n# fine\n\nmove 1\n");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.error.find("line 4"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("move X Y"), std::string::npos) << r.error;
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(RenderTool, AnEmptyClientAreaIsAHeaderOnlyPpmAndNoPng) {
  ASSERT_EQ(Run("--size 0x40 --out " + (dir_ / "e.ppm").string(), "").exit_code, 0);
  EXPECT_EQ(ReadFile(dir_ / "e.ppm"), "P6\n0 40\n255\n");
  // PNG does not allow a width of 0, so here the tool must refuse, with the same code as for a
  // malformed script.
  EXPECT_EQ(Run("--size 0x40 --out " + (dir_ / "e.png").string(), "").exit_code, 2);
  EXPECT_FALSE(fs::exists(dir_ / "e.png"));
}

}  // namespace
}  // namespace ondavel
