// The form decides which buttons went up or down when a window system says
// only which are down now (the page's pointer events): one table of the
// buttons held before and down after, and what the control under the
// pointer then receives.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/widgets/form.h"

namespace ondavel {
namespace {

// A form with one area at (10, 10)-(30, 30) that writes down what reaches it.
class TButtonsForm {
 public:
  TButtonsForm() {
    box_ = form_.CreateControl<TPaintBox>("Box", &form_);
    box_->SetDesignBounds(10, 10, 20, 20);
    box_->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
      log_.push_back("down " + Name(b) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    box_->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
      log_.push_back("up " + Name(b) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    form_.Show(40, 40);
  }
  TForm& Form() { return form_; }
  std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }

 private:
  static std::string Name(TMouseButton b) {
    return b == mbLeft ? "left" : b == mbRight ? "right" : "middle";
  }
  TForm form_;
  TPaintBox* box_ = nullptr;
  std::vector<std::string> log_;
};

TShiftState Buttons(std::initializer_list<TShiftFlag> flags) {
  TShiftState s;
  for (TShiftFlag f : flags) s.Include(f);
  return s;
}

struct TCase {
  const char* name;
  TShiftState before;  // pressed first, inside the area
  TShiftState after;   // then said to be down, at (x, y)
  std::int64_t x;
  std::int64_t y;
  std::vector<std::string> log;
};

TEST(ButtonsDownTest, TheFormDecidesWhatWentUpAndDown) {
  // (45, -3) is outside the form: only the capturing area hears of it.
  const std::vector<TCase> cases = {
      {"nothing changes", Buttons({ssLeft}), Buttons({ssLeft}), 45, -3, {}},
      {"a press", {}, Buttons({ssLeft}), 20, 25, {"down left 10,15"}},
      {"a release outside, to the capturing area", Buttons({ssLeft}), {}, 45, -3,
       {"up left 35,-13"}},
      {"one up, another down", Buttons({ssLeft}), Buttons({ssRight}), 20, 25,
       {"up left 10,15", "down right 10,15"}},
      {"a second button while one is held, to the capturing area", Buttons({ssLeft}),
       Buttons({ssLeft, ssRight}), 45, -3, {"down right 35,-13"}},
      {"three at once, left, middle, right", {}, Buttons({ssLeft, ssRight, ssMiddle}), 20, 25,
       {"down left 10,15", "down middle 10,15", "down right 10,15"}},
      {"all up, a cancelled pointer", Buttons({ssLeft, ssMiddle}), {}, 45, -3,
       {"up left 35,-13", "up middle 35,-13"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TButtonsForm f;
    // Held before: pressed inside the area, which captures the mouse.
    f.Form().SetButtonsDown(c.before, 15, 15);
    f.TakeLog();
    const int changed = f.Form().SetButtonsDown(c.after, c.x, c.y);
    const std::vector<std::string> log = f.TakeLog();
    EXPECT_EQ(log, c.log);
    // Every change counts, whether or not a handler saw it.
    EXPECT_EQ(changed, static_cast<int>(c.log.size()));
    // Said again, nothing more happens.
    EXPECT_EQ(f.Form().SetButtonsDown(c.after, c.x, c.y), 0);
    EXPECT_TRUE(f.TakeLog().empty());
  }
}

// A press outside the area while nothing is held reaches nothing, and its
// release nothing either; the change still counts.
TEST(ButtonsDownTest, APressOutsideTheAreaReachesNothing) {
  TButtonsForm f;
  EXPECT_EQ(f.Form().SetButtonsDown(Buttons({ssLeft}), 2, 2), 1);
  EXPECT_EQ(f.Form().SetButtonsDown({}, 15, 15), 1);
  EXPECT_TRUE(f.TakeLog().empty());
}

}  // namespace
}  // namespace ondavel
