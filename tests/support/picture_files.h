// The pictures ondavel-render writes, read back: PPM by hand, PNG with
// libpng and GIF with giflib, each as the pixels a viewer shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/reference_window.h"

namespace ondavel::test_support {

// A PPM (P6) held in a string; an empty picture when it is not one.
Picture FromPpm(const std::string& data);

// A PNG file in 8-bit RGB; an empty picture when it cannot be read.
Picture FromPng(const std::filesystem::path& path);

// A GIF's frames as a viewer shows them: each drawn over the ones before
// ("do not dispose"), its transparent pixels leaving what was there. Pixels
// no frame has covered hold kNeverDrawn.
inline constexpr std::uint32_t kNeverDrawn = 0xFF000000;

struct Animation {
  int width = 0;
  int height = 0;
  std::vector<Picture> frames;
  std::vector<int> delays;  // hundredths of a second
};

// No frames when the file cannot be read. A frame outside the screen, or one
// that asks to be disposed of, fails the current test.
Animation FromGif(const std::filesystem::path& path);

}  // namespace ondavel::test_support
