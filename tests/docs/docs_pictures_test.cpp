// The pictures in docs/ that ondavel-render draws are drawn again from their
// scripts, with the options docs/pictures.list gives, and must equal the
// files kept there pixel for pixel (GIFs frame for frame, with their delays),
// so that no picture in the documentation shows what the program no longer
// draws. Each picture is a test of its own, named after its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/render_cli_fixture.h"
#include "tests/support/picture_files.h"

namespace ondavel {
namespace {

using namespace test_support;

const fs::path kDocs = ONDAVEL_DOCS_DIR;

struct TListedPicture {
  std::string picture;
  std::string drawer;  // "render" or "chromium"
  std::string script;
  std::vector<std::string> options;
};

// A failing test names its picture, not the bytes of its parameter.
void PrintTo(const TListedPicture& entry, std::ostream* out) { *out << entry.picture; }

// docs/pictures.list: "PICTURE DRAWER SCRIPT [OPTION ...]" a line, '#' to the
// end of a line is a comment.
std::vector<TListedPicture> ReadList() {
  std::vector<TListedPicture> list;
  std::ifstream in(kDocs / "pictures.list");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    TListedPicture entry;
    if (!(words >> entry.picture)) continue;
    words >> entry.drawer >> entry.script;
    for (std::string option; words >> option;) entry.options.push_back(option);
    list.push_back(entry);
  }
  return list;
}

std::vector<TListedPicture> RenderedPictures() {
  std::vector<TListedPicture> rendered;
  for (const TListedPicture& entry : ReadList())
    if (entry.drawer == "render") rendered.push_back(entry);
  return rendered;
}

std::string Extension(const fs::path& path) {
  std::string e = path.extension().string();
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
  return e;
}

TEST(DocsPictureList, NamesEveryPictureInDocsAndEveryFileItNames) {
  const std::vector<TListedPicture> list = ReadList();
  ASSERT_FALSE(list.empty()) << "no pictures read from " << kDocs / "pictures.list";
  std::set<std::string> listed;
  for (const TListedPicture& entry : list) {
    EXPECT_TRUE(entry.drawer == "render" || entry.drawer == "chromium")
        << entry.picture << ": drawn by '" << entry.drawer << "'";
    EXPECT_TRUE(listed.insert(entry.picture).second) << entry.picture << " is listed twice";
    EXPECT_TRUE(fs::is_regular_file(kDocs / entry.picture)) << entry.picture << " is missing";
    EXPECT_TRUE(fs::is_regular_file(kDocs / entry.script))
        << entry.picture << ": its script " << entry.script << " is missing";
  }
  // A picture added to docs/ without a line here would escape the test below.
  for (const fs::directory_entry& file : fs::directory_iterator(kDocs)) {
    const std::string e = Extension(file.path());
    if (e == ".png" || e == ".gif") {
      EXPECT_TRUE(listed.count(file.path().filename().string()))
          << file.path().filename().string() << " is not in docs/pictures.list";
    }
  }
}

// Each picture is drawn into a folder of its own, removed afterwards.
class DocsPicture : public RenderCli, public ::testing::WithParamInterface<TListedPicture> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("ondavel-docs-" + GetParam().picture + "-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
};

TEST_P(DocsPicture, IsWhatOndavelRenderDrawsFromItsScript) {
  const TListedPicture& entry = GetParam();
  const fs::path kept = kDocs / entry.picture;
  const fs::path drawn = dir_ / entry.picture;
  std::vector<std::string> args = {"--script", (kDocs / entry.script).string()};
  args.insert(args.end(), entry.options.begin(), entry.options.end());
  args.push_back("--out");
  args.push_back(drawn.string());
  const TChildResult r = Render(args);
  ASSERT_EQ(r.exit_code, 0) << entry.picture << ": " << r.stderr_text;
  const std::string differs = "docs/" + entry.picture + " is not what ondavel-render draws from " +
                              entry.script + " (make pictures redraws it)";

  if (Extension(kept) == ".gif") {
    const Animation want = FromGif(drawn);
    const Animation have = FromGif(kept);
    ASSERT_FALSE(want.frames.empty()) << entry.picture << ": the new drawing cannot be read";
    ASSERT_EQ(have.frames.size(), want.frames.size()) << differs << ": frames";
    EXPECT_EQ(have.delays, want.delays) << differs << ": delays";
    for (std::size_t i = 0; i < want.frames.size(); ++i)
      EXPECT_EQ(Difference(want.frames[i], have.frames[i]), "")
          << differs << ": frame " << i << " of " << want.frames.size();
  } else {
    const Picture want = FromPng(drawn);
    ASSERT_GT(want.width, 0) << entry.picture << ": the new drawing cannot be read";
    EXPECT_EQ(Difference(want, FromPng(kept)), "") << differs;
  }
}

// Test names may hold letters, digits and underscores only.
std::string TestName(const ::testing::TestParamInfo<TListedPicture>& info) {
  std::string name = info.param.picture;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Docs, DocsPicture, ::testing::ValuesIn(RenderedPictures()), TestName);

}  // namespace
}  // namespace ondavel
