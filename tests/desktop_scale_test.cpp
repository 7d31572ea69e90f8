// The scale the real window takes from an X11 desktop: GDK_SCALE when it is a
// whole number of at least 1, else Xft.dpi / 96 with halves rounded up, else 1.
#include "platform/sdl/desktop_scale.h"

#include <gtest/gtest.h>

namespace ondavel {
namespace {

struct Case {
  const char* gdk_scale;
  const char* xft_dpi;
  int scale;
};

TEST(DesktopScale, GdkScaleFirstThenXftDpiThenOne) {
  const Case cases[] = {
      {nullptr, nullptr, 1},
      {"2", nullptr, 2},
      {"2", "96", 2},        // GDK_SCALE wins over the resource
      {"1", "192", 1},       // also where it asks for less
      {"3", "192", 3},
      {"16", nullptr, 16},
      // Not a whole number of at least 1: the resource decides.
      {"0", "192", 2},
      {"1.5", "192", 2},
      {"-2", "192", 2},
      {"+2", nullptr, 1},
      {" 2", nullptr, 1},
      {"2x", nullptr, 1},
      {"", "192", 2},
      {"17", "96", 1},       // beyond what any screen shows
      {"99999999999999999999", nullptr, 1},
      // Xft.dpi / 96, halves rounded up.
      {nullptr, "96", 1},
      {nullptr, "120", 1},   // 1.25
      {nullptr, "143.9", 1},
      {nullptr, "144", 2},   // 1.5
      {nullptr, "192", 2},
      {nullptr, "192.0", 2},
      {nullptr, "240", 3},   // 2.5
      {nullptr, "288", 3},
      {nullptr, "40", 1},    // below 48 rounds to 0: still 1
      // Nothing usable in the resource.
      {nullptr, "0", 1},
      {nullptr, "-192", 1},
      {nullptr, "abc", 1},
      {nullptr, "192dpi", 1},
      {nullptr, "nan", 1},
      {nullptr, "inf", 1},
      {nullptr, "1e300", 1},
      {nullptr, "", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DesktopScale(c.gdk_scale, c.xft_dpi), c.scale)
        << "GDK_SCALE=" << (c.gdk_scale ? c.gdk_scale : "(unset)")
        << " Xft.dpi=" << (c.xft_dpi ? c.xft_dpi : "(unset)");
  }
}

}  // namespace
}  // namespace ondavel
