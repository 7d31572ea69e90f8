#include "fuzz/paint_probe.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <utility>
#include <vector>

#include "tests/support/window_colours.h"

namespace ondavel {

namespace {

using test_support::kBlack;
using test_support::kBlue;
using test_support::kFace;
using test_support::kGray;
using test_support::kHighlight;
using test_support::kRed;
using test_support::kShadow;

bool IsFrameColour(TPixel p) { return p == kFace || p == kHighlight || p == kShadow; }
bool IsDrawingColour(TPixel p) {
  return p == kFace || p == kGray || p == kBlack || p == kRed || p == kBlue;
}

std::string Describe(const TRect& r) {
  std::ostringstream s;
  s << "(" << r.Left << "," << r.Top << ")-(" << r.Right << "," << r.Bottom << ")";
  return s.str();
}

std::uint64_t WriteBound(const TRect& visible) {
  const auto w = static_cast<std::uint64_t>(visible.Width());
  const auto h = static_cast<std::uint64_t>(visible.Height());
  return 2 * w * h + 48 * (w + h) + 512;
}

std::string CheckWriteCounts(const TForm1& form) {
  for (TPaintBox* box : form.DrawingAreas()) {
    const TRect visible = box->VisibleRect();
    const std::uint64_t written = box->Canvas.PixelsWritten();
    const bool paintable = !visible.IsEmpty() && box->Width() >= 1 && box->Height() >= 1;
    const std::uint64_t bound = paintable ? WriteBound(visible) : 0;
    if (written > bound) {
      std::ostringstream s;
      s << box->Name << " (" << box->Width() << "x" << box->Height() << ", visible "
        << Describe(visible) << ") wrote " << written << " pixels; at most " << bound
        << " were expected";
      return s.str();
    }
  }
  return {};
}

using TSpans = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Columns [left, right) of row y that lie in one of rects, in order. The
// rectangles given here do not overlap.
TSpans SpansOfRow(const std::vector<TRect>& rects, std::int64_t y) {
  TSpans spans;
  for (const TRect& r : rects)
    if (!r.IsEmpty() && y >= r.Top && y < r.Bottom) spans.emplace_back(r.Left, r.Right);
  std::sort(spans.begin(), spans.end());
  return spans;
}

std::string CheckChangesInsideDamage(const std::vector<TPixel>& before, TConstBitmapView after,
                                     const std::vector<TRect>& damage) {
  if (before.size() != after.Pixels().size()) return {};
  if (std::find(damage.begin(), damage.end(), after.Bounds()) != damage.end()) return {};
  const std::int64_t width = after.Width();
  for (std::int64_t y = 0; y < after.Height(); ++y) {
    const TPixel* was = before.data() + y * width;
    const TPixel* now = after.Row(y);
    // Not memcmp: libFuzzer would take the pixels it compares as hints.
    if (std::mismatch(now, now + width, was).first == now + width) continue;
    std::vector<bool> covered(static_cast<std::size_t>(width), false);
    for (const auto& [left, right] : SpansOfRow(damage, y))
      for (std::int64_t x = std::max<std::int64_t>(left, 0); x < std::min(right, width); ++x)
        covered[x] = true;
    for (std::int64_t x = 0; x < width; ++x)
      if (now[x] != was[x] && !covered[x]) {
        std::ostringstream s;
        s << "pixel (" << x << "," << y << ") changed outside every reported rectangle";
        return s.str();
      }
  }
  return {};
}

std::string CheckColours(const TForm1& form) {
  const TConstBitmapView fb = form.Framebuffer();
  std::vector<TRect> areas;
  for (TPaintBox* box : form.DrawingAreas()) areas.push_back(box->VisibleRect());
  for (std::int64_t y = 0; y < fb.Height(); ++y) {
    const TPixel* row = fb.Row(y);
    // Alternate runs: frame and face up to the next area, then the area.
    std::int64_t x = 0;
    auto bad = [&](bool inside, std::int64_t end) {
      for (; x < end; ++x)
        if (!(inside ? IsDrawingColour(row[x]) : IsFrameColour(row[x]))) return true;
      return false;
    };
    const auto fail = [&](bool inside) {
      std::ostringstream s;
      s << "pixel (" << x << "," << y << ") " << (inside ? "inside" : "outside")
        << " the drawing areas has colour 0x" << std::hex << row[x];
      return s.str();
    };
    for (const auto& [left, right] : SpansOfRow(areas, y)) {
      if (bad(false, left)) return fail(false);
      if (bad(true, right)) return fail(true);
    }
    if (bad(false, fb.Width())) return fail(false);
  }
  return {};
}

std::string CheckFullRepaintMatches(TForm1& form, std::vector<TPixel>& painted) {
  painted = form.Framebuffer().Pixels();
  for (TPanel* panel : form.Panels()) panel->Invalidate();
  form.PaintPending();
  const std::vector<TPixel>& again = form.Framebuffer().Pixels();
  const auto [differs, _] = std::mismatch(again.begin(), again.end(), painted.begin());
  if (differs == again.end()) return {};
  const auto i = static_cast<std::int64_t>(differs - again.begin());
  const std::int64_t w = form.Framebuffer().Width();
  std::ostringstream s;
  s << "pixel (" << i % w << "," << i / w << ") is 0x" << std::hex << painted[i]
    << " after the paints so far but 0x" << *differs << " when all is repainted";
  return s.str();
}

}  // namespace

std::string TPaintProbe::CheckedPaint() {
  if (!form_.HasPendingPaint()) return {};
  // Attaching to nothing zeroes each canvas's count, so that after the paint
  // an area that was not painted reads 0 and a painted one its own writes.
  for (TPaintBox* box : form_.DrawingAreas()) box->Canvas.Attach({}, TPoint{}, TRect{});
  before_ = form_.Framebuffer().Pixels();
  const std::vector<TRect> damage = form_.PaintPending();
  const TConstBitmapView fb = form_.Framebuffer();
  pixels_checked_ += fb.Pixels().size();

  if (fb.Width() != form_.ClientWidth() || fb.Height() != form_.ClientHeight()) {
    std::ostringstream s;
    s << "framebuffer " << fb.Width() << "x" << fb.Height() << " for a client area of "
      << form_.ClientWidth() << "x" << form_.ClientHeight();
    return s.str();
  }
  std::string failure = CheckWriteCounts(form_);
  if (failure.empty()) failure = CheckChangesInsideDamage(before_, fb, damage);
  if (failure.empty()) failure = CheckColours(form_);
  // A paint of the whole window (after a resize) has nothing to compare with.
  const bool whole = std::find(damage.begin(), damage.end(), fb.Bounds()) != damage.end();
  if (failure.empty() && !whole) failure = CheckFullRepaintMatches(form_, after_);
  return failure;
}

}  // namespace ondavel
