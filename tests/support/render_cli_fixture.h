// ondavel-render run as a child process (child_process.h), in a folder of
// its own for each test: the one way the tests drive the program.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/default_window.h"

namespace ondavel {

namespace fs = std::filesystem;
using test_support::RunChild;
using test_support::TChildOptions;
using test_support::TChildResult;

// Limits that only a runaway breaks: the slowest case here takes well under a
// second, and a render of the default window needs a few MiB besides the
// sanitizers' own.
constexpr double kTimeLimitSeconds = 60.0;
constexpr long kMemoryLimitKiB = 256 * 1024;

// The default window as ondavel-render prints it: "558x630" in the help, and
// a PPM of 3 bytes a pixel after its header.
inline const std::string kDefaultSize = std::to_string(test_support::kDefaultClientWidth) + "x" +
                                 std::to_string(test_support::kDefaultClientHeight);
inline const std::string kDefaultPpmHeader = "P6\n" + std::to_string(test_support::kDefaultClientWidth) +
                                      " " + std::to_string(test_support::kDefaultClientHeight) +
                                      "\n255\n";
inline const std::size_t kDefaultPpmSize =
    kDefaultPpmHeader.size() + std::size_t{3} * test_support::kDefaultClientWidth *
                                   test_support::kDefaultClientHeight;

// Each test gets a fresh folder, removed afterwards.
class RenderCli : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           (std::string("ondavel-render-cli-") + info->name() + "-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& bytes) const {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Runs ondavel-render with these arguments, within the time limit.
  static TChildResult Render(std::vector<std::string> args, TChildOptions options = {},
                             const char* program = ONDAVEL_RENDER_BIN) {
    args.insert(args.begin(), program);
    options.time_limit_seconds = kTimeLimitSeconds;
    return RunChild(args, options);
  }

  // The same with script written to a file and given by --script.
  TChildResult RenderScript(std::vector<std::string> args, const std::string& script) const {
    args.push_back("--script");
    args.push_back(Write("render.script", script));
    return Render(std::move(args));
  }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir_;
};

}  // namespace ondavel
