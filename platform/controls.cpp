/*
 * Keeps the controls' parent-relative bounds, lays children out and paints panel frames. Layout
 * runs from the top down: a parent places its children before they align their own, so each level
 * works from settled sizes. Place marks whatever changed as invalid, and the painting itself waits
 * for the form.
 */
#include "platform/controls.h"

#include <algorithm>

#include "platform/form.h"

namespace ondavel {

void TControl::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
}

void TControl::SetHeight(int height) {
  height_ = std::max(height, 0);
  if (owner_) owner_->Realign();
}

// The order of attachment is also the stacking order: TForm::ControlAt searches this list from the
// back.
void TControl::SetParent(TWinControl* parent) {
  parent_ = parent;
  if (parent) parent->controls_.push_back(this);
}

void TControl::Place(int left, int top, int width, int height) {
  // Unchanged bounds return early, so a realignment does not repaint controls that stay put.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
}

TRect TControl::ClientRect() const {
  std::int64_t x = left_;
  std::int64_t y = top_;
  for (const TControl* p = parent_; p; p = p->parent_) {
    x += p->left_;
    y += p->top_;
  }
  return TRect{x, y, x + width_, y + height_};
}

TRect TControl::VisibleRect() const {
  const TRect own = ClientRect();
  if (!parent_) return own;
  return Intersect(own, parent_->VisibleRect());
}

void TWinControl::AlignControls() {
  // The order comes from the stored bounds, so alBottom children need their parent and bounds
  // before the first alignment.
  if (!order_fixed_) {
    for (TControl* c : controls_)
      if (c->Align == alBottom) bottom_order_.push_back(c);
    std::stable_sort(bottom_order_.begin(), bottom_order_.end(), [](TControl* a, TControl* b) {
      return std::int64_t{a->top_} + a->height_ > std::int64_t{b->top_} + b->height_;
    });
    order_fixed_ = true;
  }

  const TRect area = AlignRect();
  const auto width = static_cast<int>(area.Width());
  std::int64_t bottom = area.Bottom;
  // In a panel 400 high the area ends at 399, so children 20 and 50 high get tops 379 and 329, and
  // an alClient child gets the 328 rows above them.
  for (TControl* c : bottom_order_) {
    bottom -= c->height_;
    c->Place(static_cast<int>(area.Left), Saturate32(bottom), width >= 0 ? width : c->width_,
             c->height_);
  }
  for (TControl* c : controls_) {
    if (c->Align != alClient) continue;
    const std::int64_t h = bottom - area.Top;
    c->Place(static_cast<int>(area.Left), static_cast<int>(area.Top),
             width >= 0 ? width : c->width_, h >= 0 ? static_cast<int>(h) : c->height_);
  }
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->AlignControls();
}

void TPanel::PaintFrame(TBitmap& target) const {
  const TRect r = ClientRect();
  const TRect visible = VisibleRect();
  auto fill = [&](TRect part, TColor color) {
    // Clipping also keeps the raw row writes inside the framebuffer, which is exactly the form's
    // client area.
    part = Intersect(part, visible);
    const TPixel p = ToPixel(color);
    for (std::int64_t y = part.Top; y < part.Bottom; ++y)
      std::fill(target.Row(y) + part.Left, target.Row(y) + part.Right, p);
  };
  fill(r, Color);
  fill({r.Left, r.Top, r.Right, r.Top + 1}, clBtnHighlight);
  fill({r.Left, r.Top, r.Left + 1, r.Bottom}, clBtnHighlight);
  fill({r.Right - 1, r.Top, r.Right, r.Bottom}, clBtnShadow);
  fill({r.Left, r.Bottom - 1, r.Right, r.Bottom}, clBtnShadow);
}

}  // namespace ondavel
