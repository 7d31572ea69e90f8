// Renders scripted windows for tests, through the same code path as
// ondavel-render.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/default_window.h"
#include "tests/support/reference_window.h"
#include "tools/render/script.h"
#include "tools/render/scripted_window.h"

namespace ondavel::test_support {

using ::ondavel::TScriptedWindow;

inline std::vector<TScriptEvent> Script(const std::string& text) {
  std::istringstream in(text);
  std::vector<TScriptEvent> events;
  TScriptError error;
  EXPECT_TRUE(ParseScript(in, events, error)) << "line " << error.line << ": " << error.message;
  return events;
}

inline Picture ToPicture(TConstBitmapView image) {
  return Picture{image.Width(), image.Height(), image.Pixels()};
}

// Top of the panel of strip k (1..5) with the default resize rule.
inline int StripPanelTop(int client_height, int k) {
  const int strip = client_height / 8;
  return client_height - (6 - k) * strip;
}

}  // namespace ondavel::test_support
