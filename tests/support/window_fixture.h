// Renders scripted windows for tests, through the same code path as
// ondavel-render: the main window shown in memory (app/form_in_memory.h).
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/form_in_memory.h"
#include "app/main_window.h"
#include "formats/script.h"
#include "tests/support/default_window.h"
#include "tests/support/reference_window.h"

namespace ondavel::test_support {

// TForm1 shown in memory at a client size, as at program start, as in
// ondavel-render.
using TRenderedWindow = TFormInMemory;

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
