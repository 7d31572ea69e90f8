// The main window's client area when it opens, and the picture ondavel-render
// draws when given no size: 558 x 630 pixels.
#pragma once

namespace ondavel::test_support {

inline constexpr int kDefaultClientWidth = 558;
inline constexpr int kDefaultClientHeight = 630;

}  // namespace ondavel::test_support
