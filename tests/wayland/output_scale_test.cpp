// The window's scale on Wayland: before its surface enters an output the
// largest of all outputs, then the largest of those it is on, followed as
// outputs come, go and change their scale.
#include "platform/backends/wayland/output_scale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop_scale.h"

namespace ondavel::wayland {
namespace {

// One event: "add 1", "scale 1 2", "remove 1", "enter 1", "leave 1"; then
// the scale expected after it.
struct TStep {
  std::string event;
  int scale;
};

void Apply(TOutputScales& scales, const std::string& event) {
  char what[16] = {};
  unsigned output = 0;
  int value = 0;
  ASSERT_GE(std::sscanf(event.c_str(), "%15s %u %d", what, &output, &value), 2) << event;
  const std::string verb = what;
  if (verb == "add") {
    scales.Add(output);
  } else if (verb == "scale") {
    scales.SetScale(output, value);
  } else if (verb == "remove") {
    scales.Remove(output);
  } else if (verb == "enter") {
    scales.Enter(output);
  } else if (verb == "leave") {
    scales.Leave(output);
  } else {
    FAIL() << event;
  }
}

TEST(OutputScales, FollowTheOutputsTheSurfaceIsOn) {
  const struct {
    const char* name;
    std::vector<TStep> steps;
  } cases[] = {
      {"no output at all", {{"leave 1", 1}}},
      {"before any enter: the largest of all",
       {{"add 1", 1}, {"scale 1 1", 1}, {"add 2", 1}, {"scale 2 2", 2}, {"add 3", 2},
        {"scale 3 3", 3}, {"remove 3", 2}}},
      {"after an enter: the outputs it is on only",
       {{"add 1", 1}, {"add 2", 1}, {"scale 2 2", 2}, {"enter 1", 1}, {"enter 2", 2},
        {"leave 2", 1}, {"leave 1", 1}}},
      {"moved from scale 1 to 2 and back, across both",
       {{"add 1", 1}, {"add 2", 1}, {"scale 2 2", 2}, {"enter 1", 1}, {"enter 2", 2},
        {"leave 1", 2}, {"enter 1", 2}, {"leave 2", 1}}},
      {"off every output: the scale it had",
       {{"add 1", 1}, {"scale 1 2", 2}, {"enter 1", 2}, {"leave 1", 2}, {"add 2", 2},
        {"enter 2", 1}}},
      {"its output unplugged: the scale it had until it enters another",
       {{"add 1", 1}, {"scale 1 3", 3}, {"add 2", 3}, {"enter 1", 3}, {"remove 1", 3},
        {"enter 2", 1}}},
      {"an output that changes its scale",
       {{"add 1", 1}, {"enter 1", 1}, {"scale 1 2", 2}, {"scale 1 1", 1}}},
      {"unknown outputs (another binding's) are passed over",
       {{"add 1", 1}, {"scale 1 2", 2}, {"enter 7", 2}, {"scale 7 4", 2}, {"leave 7", 2},
        {"enter 1", 2}}},
      {"nonsense scales: at least 1, at most the largest desktop scale",
       {{"add 1", 1}, {"scale 1 0", 1}, {"scale 1 -3", 1}, {"scale 1 1000", kLargestDesktopScale}}},
  };
  for (const auto& c : cases) {
    TOutputScales scales;
    EXPECT_EQ(scales.Scale(), 1) << c.name;
    for (const TStep& step : c.steps) {
      Apply(scales, step.event);
      EXPECT_EQ(scales.Scale(), step.scale) << c.name << ": after " << step.event;
    }
  }
}

}  // namespace
}  // namespace ondavel::wayland
