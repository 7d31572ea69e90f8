// The renderer's script, read twice: the second reading must be of the very
// bytes the first one checked, or the picture would be drawn from a script
// nobody checked.
#include "tools/render/script_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <string>

namespace ondavel {
namespace {

namespace fs = std::filesystem;

// All that a reading hands out, or the first `count` characters of it.
std::string Read(TScriptFile& file, std::size_t count = std::string::npos) {
  std::istream in(&file);
  std::string text;
  for (char c; text.size() < count && in.get(c);) text += c;
  return text;
}

// Writes text over the file's first bytes, in place (the same file, not a
// new one put where it was).
void Overwrite(const fs::path& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "r+");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
  ASSERT_EQ(std::fclose(f), 0);
}

class ScriptFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("ondavel-script-file-" + std::to_string(static_cast<long>(getpid())));
    fs::create_directories(dir_);
    path_ = dir_ / "drag.script";
    std::ofstream(path_) << kScript;
  }
  void TearDown() override { fs::remove_all(dir_); }

  static constexpr const char* kScript = "press 100 280\nmove 99 281\nrelease 99 281\n# end\n";
  fs::path dir_;
  fs::path path_;
};

TEST_F(ScriptFile, TheSecondReadingIsTheFirstOnesBytesOrIsToldApart) {
  struct TCase {
    const char* name;
    const char* written_between;  // over the file's first bytes; null: nothing
    std::size_t read_again;       // how much the second reading takes before the check
    bool same;
  };
  const TCase cases[] = {
      {"unchanged, read again whole", nullptr, std::string::npos, true},
      {"unchanged, the last lines left to the check", nullptr, 10, true},
      {"rewritten in place with the same bytes", "press 100 280", 10, true},
      {"a move changed, as many events and bytes", "press 100 281", std::string::npos, false},
      {"a change after what the second reading took", "press 100 280\nmove 99 282", 5, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path_) << kScript;
    TScriptFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path_.string(), (dir_ / "out.ppm").string(), error)) << error;
    EXPECT_EQ(Read(file), kScript);
    if (c.written_between) Overwrite(path_, c.written_between);
    ASSERT_TRUE(file.Rewind(error)) << error;
    Read(file, c.read_again);
    EXPECT_EQ(file.ReadSameAgain(), c.same);
    EXPECT_EQ(file.ReadError(), "");
  }
}

TEST_F(ScriptFile, AScriptFromAPipeIsReadAgainFromItsCopy) {
  std::FILE* pipe = popen(("cat " + path_.string()).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  const int saved = dup(STDIN_FILENO);
  ASSERT_GE(saved, 0);
  ASSERT_GE(dup2(fileno(pipe), STDIN_FILENO), 0);
  {
    TScriptFile file;
    std::string error;
    ASSERT_TRUE(file.Open("-", (dir_ / "out.ppm").string(), error)) << error;
    EXPECT_EQ(Read(file), kScript);
    ASSERT_TRUE(file.Rewind(error)) << error;
    EXPECT_EQ(Read(file, 20), std::string(kScript).substr(0, 20));
    EXPECT_TRUE(file.ReadSameAgain());
  }
  dup2(saved, STDIN_FILENO);
  close(saved);
  pclose(pipe);
}

}  // namespace
}  // namespace ondavel
