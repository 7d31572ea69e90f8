// The colours the window draws with, as the system colours define them, in
// the framebuffer's 0x00RRGGBB order (the system values are 0x00BBGGRR: red
// is 0x0000FF there). Header-only and free of any test library, so that the
// fuzzer's checks and the soak's dump reader share it with the tests.
#pragma once

#include <array>
#include <cstdint>

namespace ondavel::test_support {

inline constexpr std::uint32_t kFace = 0xF0F0F0;       // clBtnFace
inline constexpr std::uint32_t kHighlight = 0xFFFFFF;  // clBtnHighlight
inline constexpr std::uint32_t kShadow = 0xA0A0A0;     // clBtnShadow
inline constexpr std::uint32_t kGray = 0x808080;       // clGray
inline constexpr std::uint32_t kBlack = 0x000000;      // clBlack
inline constexpr std::uint32_t kRed = 0xFF0000;        // clRed
inline constexpr std::uint32_t kBlue = 0x0000FF;       // clBlue

struct TNamedColour {
  std::uint32_t rgb;
  const char* name;
};

// Every colour the window may show: the panels' face and frame, the pens.
inline constexpr std::array<TNamedColour, 7> kWindowColours{{{kFace, "face"},
                                                             {kHighlight, "highlight"},
                                                             {kShadow, "shadow"},
                                                             {kGray, "gray"},
                                                             {kBlack, "black"},
                                                             {kRed, "red"},
                                                             {kBlue, "blue"}}};

}  // namespace ondavel::test_support
