#include "tests/support/reference_window.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "model/row_rules.h"
#include "tests/support/line_rule.h"

namespace ondavel::test_support {

namespace {

struct Area {
  int left, top, width, height;
};

// Draws into a picture through an area: coordinates relative to the area,
// pixels kept only inside it.
class AreaPen {
 public:
  AreaPen(Picture& picture, Area area) : picture_(picture), area_(area) {}

  void Set(std::int64_t x, std::int64_t y, std::uint32_t color) {
    if (x < 0 || y < 0 || x >= area_.width || y >= area_.height) return;
    picture_.pixels[static_cast<std::size_t>(area_.top + y) * picture_.width + area_.left + x] = color;
  }

  void MoveTo(std::int64_t x, std::int64_t y) {
    px_ = x;
    py_ = y;
  }

  void LineTo(std::int64_t x1, std::int64_t y1, std::uint32_t color) {
    const TLineRule rule(px_, py_, x1, y1);
    for (const TRulePixel& p : rule.PixelsInside(0, 0, area_.width, area_.height))
      Set(p.x, p.y, color);
    MoveTo(x1, y1);
  }

  void Rectangle(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                 std::uint32_t pen) {
    for (std::int64_t y = y1; y < y2; ++y) {
      for (std::int64_t x = x1; x < x2; ++x) {
        const bool edge = x == x1 || x == x2 - 1 || y == y1 || y == y2 - 1;
        Set(x, y, edge ? pen : kFace);
      }
    }
  }

 private:
  Picture& picture_;
  Area area_;
  std::int64_t px_ = 0;
  std::int64_t py_ = 0;
};

// Kept inside the picture, so that a panel at the client area's edge (or one
// with no rows) sets nothing beyond it.
void Fill(Picture& p, int left, int top, int width, int height, std::uint32_t color) {
  for (int y = std::max(top, 0); y < std::min(top + height, p.height); ++y)
    for (int x = std::max(left, 0); x < std::min(left + width, p.width); ++x)
      p.pixels[static_cast<std::size_t>(y) * p.width + x] = color;
}

// A panel's raised frame around its face; the shadow is drawn last and wins.
// A panel with no rows shows nothing, and its drawing area too little to
// draw in (see Plot).
Area Panel(Picture& p, int top, int height) {
  const int width = p.width;
  if (height <= 0 || width <= 0) return Area{1, top + 1, 0, 0};
  Fill(p, 0, top, width, height, kFace);
  Fill(p, 0, top, width, 1, kHighlight);
  Fill(p, 0, top, 1, height, kHighlight);
  Fill(p, width - 1, top, 1, height, kShadow);
  Fill(p, 0, top + height - 1, width, 1, kShadow);
  return Area{1, top + 1, width - 2, height - 2};
}

template <class RowAt>
void Plot(Picture& picture, Area area, RowAt row, bool join) {
  // An area without columns or rows draws nothing; one that would be less
  // than that lies under its panel's frame, out of sight.
  if (area.width <= 0 || area.height <= 0) return;
  AreaPen pen(picture, area);
  const int w = area.width;
  const int zero = area.height / 2;
  // The row of every column, and of column w, where the last sample lies.
  std::vector<std::int64_t> rows(static_cast<std::size_t>(w) + 1);
  for (int x = 0; x <= w; ++x) rows[x] = row(ColumnPosition(x, w));
  pen.MoveTo(0, zero);
  pen.LineTo(w, zero, kGray);
  for (int x = 0; x < w; ++x) {
    if (x == 0) pen.MoveTo(0, rows[x]); else pen.LineTo(x, rows[x], kBlack);
  }
  for (int j = 0; j <= 20; ++j) {
    const std::int64_t x = std::int64_t{w} * j / 20;
    const std::int64_t y = rows[x];
    pen.Rectangle(x - 2, y - 2, x + 2, y + 2, kRed);
    pen.MoveTo(x, y);
    pen.LineTo(x, zero, kRed);
  }
  if (!join) return;
  for (int j = 0; j <= 20; ++j) {
    const std::int64_t x = std::int64_t{w} * j / 20;
    if (x == 0) pen.MoveTo(0, rows[x]); else pen.LineTo(x, rows[x], kBlue);
  }
}

}  // namespace

Picture ReferenceWindow(int width, int height, const THarmonics& harmonics) {
  Picture p;
  DrawReferenceWindow(p, width, height, harmonics);
  return p;
}

namespace {

// The panels share no pixel: the sum view's rows, then each strip's, down to
// the client area's last row. So each panel can be drawn again on its own.
int StripHeight(const Picture& p) { return p.height / 8; }
int SumHeight(const Picture& p) { return p.height - 5 * StripHeight(p); }

void DrawSumPanel(Picture& p, const THarmonics& harmonics) {
  const int strip = StripHeight(p);
  const Area sum = Panel(p, 0, SumHeight(p));
  Plot(p, sum, [&](double u) { return rules::SumRow<Extended>(harmonics, u, sum.height, strip); },
       true);
}

void DrawStripPanel(Picture& p, int k, const THarmonic& harmonic) {
  const int strip = StripHeight(p);
  const Area area = Panel(p, SumHeight(p) + (k - 1) * strip, strip);
  Plot(p, area, [&](double u) { return rules::StripRow<Extended>(harmonic, k, u, area.height); },
       false);
}

bool SameBits(const THarmonic& a, const THarmonic& b) {
  return std::memcmp(&a, &b, sizeof(THarmonic)) == 0;
}

}  // namespace

void DrawReferenceWindow(Picture& p, int width, int height, const THarmonics& harmonics) {
  p.width = width;
  p.height = height;
  p.pixels.assign(static_cast<std::size_t>(width) * height, kFace);
  DrawSumPanel(p, harmonics);
  for (int k = 1; k <= 5; ++k) DrawStripPanel(p, k, harmonics[k]);
}

void UpdateReferenceWindow(Picture& p, const THarmonics& was, const THarmonics& now) {
  bool any = false;
  for (int k = 1; k <= 5; ++k) {
    if (SameBits(was[k], now[k])) continue;
    DrawStripPanel(p, k, now[k]);
    any = true;
  }
  if (any) DrawSumPanel(p, now);
}

std::string Difference(const Picture& expected, const Picture& actual) {
  std::ostringstream out;
  if (expected.width != actual.width || expected.height != actual.height) {
    out << "size " << actual.width << "x" << actual.height << ", expected " << expected.width
        << "x" << expected.height;
    return out.str();
  }
  int count = 0;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      if (expected.At(x, y) == actual.At(x, y)) continue;
      if (++count <= 5) {
        out << " (" << x << "," << y << ") is " << std::hex << actual.At(x, y) << " not "
            << expected.At(x, y) << std::dec << ";";
      }
    }
  }
  if (count == 0) return {};
  return std::to_string(count) + " pixels differ:" + out.str();
}

}  // namespace ondavel::test_support
