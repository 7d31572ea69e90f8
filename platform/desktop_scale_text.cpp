// The X11 desktop's own scale, from the texts it keeps (desktop_scale.h):
// apart from the rule, so that a program that reads no such text (the
// Windows one) links no number parsing for it.
#include "platform/desktop_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
    if (value > kLargestDesktopScale) return 0;
  }
  return value;
}

// The number Xft.dpi holds, or 0 where it holds none.
double DpiFromText(const char* text) {
  if (!text || !*text) return 0;
  char* end = nullptr;
  const double dpi = std::strtod(text, &end);
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0' || !std::isfinite(dpi) || dpi <= 0) return 0;
  return dpi;
}

}  // namespace

TExactScale DesktopExactScale(const char* gdk_scale, const char* xft_dpi, bool* chosen) {
  const int explicit_scale = WholeScale(gdk_scale);
  if (chosen) *chosen = explicit_scale >= 1;
  if (explicit_scale >= 1) return TExactScale::ForWhole(explicit_scale);
  // Rounded to whole dots per inch, so that s is a k / 96; below 96 (or
  // none) ForDpi gives 1. Large values are clamped there too.
  const double dpi = std::min(DpiFromText(xft_dpi), 96.0 * (kLargestDesktopScale + 1));
  return TExactScale::ForDpi(static_cast<std::int64_t>(std::floor(dpi + 0.5)));
}

}  // namespace ondavel
