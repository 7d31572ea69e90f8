// The window's scale on Wayland: before its surface enters an output the
// largest of all outputs, then the largest of those it is on, followed as
// outputs come, go and change their scale.
#include "platform/backends/wayland/output_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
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

TEST(OutputScales, ABufferTooLargeForAPoolLowersTheScale) {
  // (the outputs' scale, client width, height) -> the buffer's scale: its
  // bytes (4 a pixel) at most 2^31 - 1.
  const struct {
    int scale, width, height, fitting;
  } cases[] = {
      {1, 558, 630, 1},    {2, 558, 630, 2},     {16, 558, 630, 16},
      {5, 7680, 4320, 4},  // 3.3 GB at 5, 2.1 GB at 4
      {16, 8192, 8192, 2}, {1, 8192, 8192, 1},   {3, 0, 0, 3},
      {0, 558, 630, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FittingBufferScale(c.scale, c.width, c.height), c.fitting)
        << c.scale << " at " << c.width << "x" << c.height;
    const std::int64_t bytes = std::int64_t{c.width} * c.height * c.fitting * c.fitting * 4;
    EXPECT_LE(bytes, std::numeric_limits<std::int32_t>::max());
  }
}

}  // namespace
}  // namespace ondavel::wayland
