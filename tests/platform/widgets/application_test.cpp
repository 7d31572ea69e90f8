// The program's choice of window: the backends tried in the build's order,
// the first that opens runs the loop, one that declines leaves it to the
// next, one that fails ends the program.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/widgets/application.h"
#include "platform/widgets/form.h"

namespace ondavel {
namespace {

struct TTrial {
  std::vector<std::string> opened;  // the backends asked to open, in order
  std::vector<std::string> stepped;
};

class TFakeBackend : public TBackend {
 public:
  TFakeBackend(std::string name, TOpenResult result, TTrial& trial, int exit_code = 0)
      : name_(std::move(name)), result_(result), trial_(trial), exit_code_(exit_code) {}
  TOpenResult Open(const TWindowDescription& window) override {
    trial_.opened.push_back(name_);
    EXPECT_NE(window.Side, nullptr);
    return result_;
  }
  bool Step(bool wait) override {
    EXPECT_TRUE(wait);
    trial_.stepped.push_back(name_);
    return ++steps_ < 3;  // a few turns, then the window closes
  }
  int ExitCode() const override { return exit_code_; }

 private:
  std::string name_;
  TOpenResult result_;
  TTrial& trial_;
  int exit_code_;
  int steps_ = 0;
};

struct TCase {
  const char* what;
  std::vector<TOpenResult> results;  // one backend each, in the list's order
  std::vector<std::string> opened;
  std::string ran;  // the backend whose loop turned; empty: none
  int exit_code;
};

TEST(TApplication, TriesTheBackendsInTheListsOrder) {
  using R = TOpenResult;
  const TCase cases[] = {
      {"the first opens", {R::Opened, R::Opened}, {"a"}, "a", 7},
      {"the first declines, the second opens", {R::Declined, R::Opened}, {"a", "b"}, "b", 7},
      {"the first fails: no other is tried", {R::Failed, R::Opened}, {"a"}, "", 1},
      {"a decline, then a failure", {R::Declined, R::Failed, R::Opened}, {"a", "b"}, "", 1},
      {"every one declines", {R::Declined, R::Declined}, {"a", "b"}, "", 1},
      {"no backend at all", {}, {}, "", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTrial trial;
    std::vector<std::unique_ptr<TBackend>> backends;
    std::string name = "a";
    for (TOpenResult result : c.results) {
      backends.push_back(std::make_unique<TFakeBackend>(name, result, trial, 7));
      ++name[0];
    }
    TApplication application(std::move(backends));
    application.Initialize();
    application.CreateForm<TForm>();
    EXPECT_EQ(application.Run(), c.exit_code);
    EXPECT_EQ(trial.opened, c.opened);
    if (c.ran.empty()) {
      EXPECT_TRUE(trial.stepped.empty());
    } else {
      EXPECT_EQ(trial.stepped, std::vector<std::string>(3, c.ran));
    }
  }
}

// A desktop backend's window whose Open says only whether it opened: a
// window that did not is dropped, and counts as failed, not declined.
struct TBoolWindow {
  TBoolWindow(const TWindowDescription&, bool opens, int* alive) : opens_(opens), alive_(alive) {
    ++*alive_;
  }
  ~TBoolWindow() { --*alive_; }
  bool Open() { return opens_; }
  bool Step(bool) { return false; }
  int ExitCode() const { return 5; }
  bool opens_;
  int* alive_;
};

struct TDecliningWindow {
  explicit TDecliningWindow(const TWindowDescription&) {}
  TOpenResult Open() { return TOpenResult::Declined; }
  bool Step(bool) { return true; }
  int ExitCode() const { return 0; }
};

TEST(TWindowBackend, KeepsTheWindowOnlyWhenItOpened) {
  TForm form;
  int alive = 0;
  TWindowBackend<TBoolWindow, bool, int*> opens(true, &alive);
  EXPECT_EQ(opens.Open(form.Describe()), TOpenResult::Opened);
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(opens.ExitCode(), 5);

  TWindowBackend<TBoolWindow, bool, int*> fails(false, &alive);
  EXPECT_EQ(fails.Open(form.Describe()), TOpenResult::Failed);
  EXPECT_EQ(alive, 1);  // the failed window is gone
  EXPECT_FALSE(fails.Step(true));
  EXPECT_EQ(fails.ExitCode(), 1);

  TWindowBackend<TDecliningWindow> declines;
  EXPECT_EQ(declines.Open(form.Describe()), TOpenResult::Declined);
  EXPECT_FALSE(declines.Step(true));  // no window: the loop does not turn
  EXPECT_EQ(declines.ExitCode(), 1);

  EXPECT_EQ(opens.Open(TWindowDescription{}), TOpenResult::Failed);  // no side to show
}

}  // namespace
}  // namespace ondavel
