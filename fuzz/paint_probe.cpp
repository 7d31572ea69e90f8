/*
 * Wraps one handling of the window's pending paints in checks and returns the first failure as
 * text, or an empty string. Before the paint the write counts are reset and the framebuffer is
 * copied; after it come the size, the write counts, the changed pixels and the reference picture,
 * in that order. The reference and the harmonics it was drawn for are kept between paints, so that
 * the next can be updated in part. Begin must come before any check, since it sets the window they
 * all work on.
 */
#include "fuzz/paint_probe.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <utility>
#include <vector>

namespace ondavel {

namespace {

std::string Describe(const TRect& r) {
  std::ostringstream s;
  s << "(" << r.Left << "," << r.Top << ")-(" << r.Right << "," << r.Bottom << ")";
  return s.str();
}

// A visible part of 10 x 20 may take 2 * 200 + 48 * 30 + 512 = 2352 writes. The sides are widened
// before multiplying, and the caller passes only rectangles that are not empty.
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
    // With a bound of 0, a single write to an area that can't be seen or has no size is a failure.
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
  // After a change of size the old and new pixels don't correspond, so there is nothing to compare
  // here; the reference check still covers the new picture.
  if (before.size() != static_cast<std::size_t>(after.Width()) * after.Height()) return {};
  // A rectangle over the whole picture permits every change, so the scan is skipped.
  if (std::find(damage.begin(), damage.end(), after.Bounds()) != damage.end()) return {};
  const std::int64_t width = after.Width();
  for (std::int64_t y = 0; y < after.Height(); ++y) {
    const TPixel* was = before.data() + y * width;
    const TPixel* now = after.Row(y);
    // Not memcmp: libFuzzer would take the pixels it compares as hints.
    if (std::mismatch(now, now + width, was).first == now + width) continue;
    // Built only for rows that changed, which spares the unchanged ones the cost.
    std::vector<bool> covered(static_cast<std::size_t>(width), false);
    // Rectangles may reach past the picture; clipping to 0 and width keeps the index within
    // covered.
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

// Where a pixel lies, to say what was drawn wrong.
std::string PlaceOf(const TForm1& form, std::int64_t x, std::int64_t y) {
  // The order of DrawingAreas matters: index 0 is the sum view and index k the strip of harmonic
  // k.
  const auto areas = form.DrawingAreas();
  for (std::size_t k = 0; k < areas.size(); ++k) {
    if (!areas[k]->VisibleRect().Contains(x, y)) continue;
    return k == 0 ? "in the sum view" : "in the strip of harmonic " + std::to_string(k);
  }
  return "outside the drawing areas";
}

// Needs expected to be as large as the framebuffer, which Reference sees to. Rows are searched
// from the top, so the message names the first wrong pixel.
std::string CheckMatchesReference(const TForm1& form, const test_support::Picture& expected) {
  const TConstBitmapView fb = form.Framebuffer();
  for (std::int64_t y = 0; y < fb.Height(); ++y) {
    const TPixel* row = fb.Row(y);
    const std::uint32_t* want = expected.pixels.data() + y * expected.width;
    // Not memcmp: libFuzzer would take the pixels it compares as hints.
    const auto [got, wanted] = std::mismatch(row, row + fb.Width(), want);
    if (got == row + fb.Width()) continue;
    const std::int64_t x = got - row;
    std::ostringstream s;
    s << "pixel (" << x << "," << y << ") " << PlaceOf(form, x, y) << " is 0x" << std::hex
      << *got << " where the reference picture has 0x" << *wanted;
    return s.str();
  }
  return {};
}

}  // namespace

void TPaintProbe::Begin(TForm1& form) {
  form_ = &form;
  pixels_checked_ = 0;
  // Makes the next Reference draw in full, so nothing drawn for an earlier window is relied on,
  // while the picture's memory stays.
  have_reference_ = false;
}

const test_support::Picture& TPaintProbe::Reference() {
  const TConstBitmapView fb = form_->Framebuffer();
  const bool same_size = have_reference_ && reference_.width == fb.Width() &&
                         reference_.height == fb.Height();
  if (!same_size) {
    test_support::DrawReferenceWindow(reference_, fb.Width(), fb.Height(), form_->Harmonics);
  } else {
    // A drag changes one harmonic: its strip and the sum view are drawn again.
    test_support::UpdateReferenceWindow(reference_, reference_harmonics_, form_->Harmonics);
  }
  // Recorded only after drawing: the update finds what to redraw by comparing these with the
  // current harmonics, and storing them sooner would make the two equal.
  reference_harmonics_ = form_->Harmonics;
  have_reference_ = true;
  return reference_;
}

std::string TPaintProbe::CheckedPaint() {
  TForm1& form = *form_;
  if (!form.HasPendingPaint()) return {};
  // Attaching to nothing zeroes each canvas's count, so that after the paint
  // an area that was not painted reads 0 and a painted one its own writes.
  for (TPaintBox* box : form.DrawingAreas()) box->Canvas.Attach({}, TPoint{}, TRect{});
  // The paint can overwrite these pixels, so they are copied rather than viewed, and the
  // framebuffer is asked for again afterwards. Copying row by row packs before_ at exactly width
  // pixels a row, the step CheckChangesInsideDamage uses.
  const TConstBitmapView was = form.Framebuffer();
  before_.clear();
  for (std::int64_t y = 0; y < was.Height(); ++y)
    before_.insert(before_.end(), was.Row(y), was.Row(y) + was.Width());
  const std::vector<TRect> damage = form.PaintPending();
  const TConstBitmapView fb = form.Framebuffer();
  // The whole framebuffer is counted, however small the damage, because the reference check goes
  // over every pixel.
  pixels_checked_ += static_cast<std::uint64_t>(fb.Width()) * fb.Height();

  // This has to come before the reference check. Reference takes its size from the framebuffer, so
  // one of the wrong size would be compared with a picture just as wrong and could pass.
  if (fb.Width() != form.ClientWidth() || fb.Height() != form.ClientHeight()) {
    std::ostringstream s;
    s << "framebuffer " << fb.Width() << "x" << fb.Height() << " for a client area of "
      << form.ClientWidth() << "x" << form.ClientHeight();
    return s.str();
  }
  std::string failure = CheckWriteCounts(form);
  if (failure.empty()) failure = CheckChangesInsideDamage(before_, fb, damage);
  // Reference is called only when the earlier checks have passed, as drawing it is wasted work
  // otherwise.
  if (failure.empty()) failure = CheckMatchesReference(form, Reference());
  return failure;
}

std::string TPaintProbe::CheckedLastPaint() {
  std::string failure = CheckedPaint();
  // After a paint that was checked this compares once more, with a reference that has no changed
  // harmonics to redraw.
  if (failure.empty()) failure = CheckMatchesReference(*form_, Reference());
  return failure;
}

}  // namespace ondavel
