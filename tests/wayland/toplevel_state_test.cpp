// The configure events as the form's: the first shows it before any paint,
// at the size asked for unless the compositor says otherwise (0: the
// window's choice, side by side), later ones resize it and tell it of its
// activation as that changes.
#include "platform/backends/wayland/toplevel_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/wayland/recording_side.h"

namespace ondavel::wayland {
namespace {

using Calls = std::vector<std::string>;

// One configure event. An empty optional means the event says nothing on that point, which differs
// from a size of 0 x 0 or an activation of false.
struct TConfigure {
  std::optional<TClientSize> size;
  std::optional<bool> active;
};

// The configures go to one state in turn; calls holds what the side heard over the whole run, not
// per configure.
struct TCase {
  const char* name;
  std::vector<TConfigure> configures;
  Calls calls;
  // True here for the first configure and for one that changes the size; a change of activation
  // alone gives false.
  std::vector<bool> present_whole;  // what each configure returns
};

// A first configure that is active, or silent about it, expects Show alone; only an inactive one
// adds Deactivate. Each side is limited by itself: 9000 x 300 becomes 8192 x 300.
TEST(ToplevelState, ConfiguresAsTheFormsEvents) {
  const TCase cases[] = {
      {"first without a size: the size asked for, then active",
       {{std::nullopt, true}},
       {"Show 558x630"},
       {true}},
      {"first with a size of 0 x 0: the window's choice",
       {{TClientSize{0, 0}, std::nullopt}},
       {"Show 558x630"},
       {true}},
      {"first with one side given",
       {{TClientSize{700, 0}, true}},
       {"Show 700x630"},
       {true}},
      {"first inactive: shown, then told it is not active",
       {{std::nullopt, false}, {std::nullopt, true}},
       {"Show 558x630", "Deactivate", "Activate"},
       {true, false}},
      {"a resize, then the same size again",
       {{std::nullopt, true}, {TClientSize{600, 400}, true}, {TClientSize{600, 400}, true}},
       {"Show 558x630", "SetClientSize 600x400"},
       {true, true, false}},
      {"activation as it changes, not as it is repeated",
       {{std::nullopt, true},
        {std::nullopt, false},
        {std::nullopt, false},
        {std::nullopt, std::nullopt},
        {std::nullopt, true},
        {std::nullopt, true}},
       {"Show 558x630", "Deactivate", "Activate"},
       {true, false, false, false, false, false}},
      {"a size and a change of activation in one configure",
       {{std::nullopt, true}, {TClientSize{300, 200}, false}},
       {"Show 558x630", "SetClientSize 300x200", "Deactivate"},
       {true, true}},
      {"a huge output's fullscreen: each side kept to the largest the window takes",
       {{std::nullopt, true}, {TClientSize{100000, 100000}, std::nullopt},
        {TClientSize{9000, 300}, std::nullopt}},
       {"Show 558x630", "SetClientSize 8192x8192", "SetClientSize 8192x300"},
       {true, true, true}},
  };
  // A new side and state for each case, so that neither calls nor activation carry over into the
  // next.
  for (const TCase& c : cases) {
    TRecordingSide side;
    TToplevelState state(side, TClientSize{558, 630});
    EXPECT_FALSE(state.Shown());
    std::vector<bool> returned;
    for (const TConfigure& configure : c.configures)
      returned.push_back(state.Configure(configure.size, configure.active));
    EXPECT_TRUE(state.Shown()) << c.name;
    // Compares order as well as content: Show has to come before Deactivate, and SetClientSize
    // before a change of activation in the same configure.
    EXPECT_EQ(side.Take(), c.calls) << c.name;
    EXPECT_EQ(returned, c.present_whole) << c.name;
  }
}

// With no size in the configure the size asked for counts, and its sides are raised to 1
// separately: 0 x -5 shows as 1 x 1, and Size() reports the raised values too.
TEST(ToplevelState, NeverShowsAnEmptyWindow) {
  TRecordingSide side;
  TToplevelState state(side, TClientSize{0, -5});
  state.Configure(std::nullopt, true);
  EXPECT_EQ(side.Take(), (Calls{"Show 1x1"}));
  EXPECT_EQ(state.Size().Width, 1);
  EXPECT_EQ(state.Size().Height, 1);
}

}  // namespace
}  // namespace ondavel::wayland
