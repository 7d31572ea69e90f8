/*
 * Each parser turns a setting's text into a whole scale, or 0 when unusable, which sends
 * DesktopScale on to its next source.
 */
#include "platform/sdl/desktop_scale.h"

#include <cmath>
#include <cstdlib>

namespace ondavel {

namespace {

// Digits only ("2", not "2.0", " 2" or "+2"), as GTK reads it.
int WholeScale(const char* text) {
  if (!text || !*text) return 0;
  int value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
    value = value * 10 + (*p - '0');
    // Tested at each digit, so value peaks at 169 and long input cannot overflow.
    if (value > kLargestDesktopScale) return 0;
  }
  return value;
}

int ScaleFromDpi(const char* text) {
  if (!text || !*text) return 0;
  char* end = nullptr;
  const double dpi = std::strtod(text, &end);
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0' || !std::isfinite(dpi) || dpi <= 0) return 0;
  // 144 dpi gives 2; 40 dpi gives 0, raised to 1 below.
  const double scale = std::floor(dpi / 96.0 + 0.5);
  // Compared as a double, since casting one beyond int's range is undefined.
  if (scale > kLargestDesktopScale) return 0;
  return scale < 1 ? 1 : static_cast<int>(scale);
}

}  // namespace

int DesktopScale(const char* gdk_scale, const char* xft_dpi) {
  if (const int n = WholeScale(gdk_scale); n >= 1) return n;
  if (const int n = ScaleFromDpi(xft_dpi); n >= 1) return n;
  return 1;
}

}  // namespace ondavel
