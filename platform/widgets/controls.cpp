/*
 * Places child controls inside their parents and paints faces, frames and drawing areas into a
 * framebuffer. Bounds are stored relative to the parent; ClientRect and VisibleRect work out
 * window coordinates from the parent chain on demand, so moving a parent needs no update of its
 * children. A height change goes through the owner back to AlignControls, where AlignTo marks what
 * moved.
 */
#include "platform/widgets/controls.h"

#include <algorithm>

#include "platform/widgets/form.h"

namespace ondavel {

void TControl::SetDesignBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
}

void TControl::SetHeight(int height) {
  height_ = std::max(height, 0);
  // The new height has to be stored first: alignment reads it to place this control and those
  // stacked above it.
  if (owner_) owner_->RequestAlign();
}

void TControl::SetParent(TWinControl* parent) {
  parent_ = parent;
  // The position in controls_ is also the stacking order: ControlAt searches from the end, and
  // PaintTree paints from the start.
  if (parent) parent->controls_.push_back(this);
}

void TControl::AlignTo(int left, int top, int width, int height) {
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
  // Filled once, so Align and the design bounds of bottom-aligned children must be set before the
  // first alignment.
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
  for (TControl* c : bottom_order_) {
    // With an area from 1 to 99 and heights 30 and 20, the tops become 69 and 49, which leaves 48
    // rows for alClient.
    bottom -= c->height_;
    c->AlignTo(static_cast<int>(area.Left), Saturate32(bottom), width >= 0 ? width : c->width_,
             c->height_);
  }
  for (TControl* c : controls_) {
    if (c->Align != alClient) continue;
    // In a panel 2 high this is 1 - 1 = 0 and is applied; in one 0 high it is -1 - 1 = -2, so the
    // old height stays.
    const std::int64_t h = bottom - area.Top;
    c->AlignTo(static_cast<int>(area.Left), static_cast<int>(area.Top),
             width >= 0 ? width : c->width_, h >= 0 ? static_cast<int>(h) : c->height_);
  }
  // Comes last because each child aligns its own children within the bounds it was just given.
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->AlignControls();
}

void PaintRaisedFrame(TCanvas& canvas, std::int64_t width, std::int64_t height) {
  canvas.Brush.Color = clBtnHighlight;
  canvas.FillRect({0, 0, width, 1});
  canvas.FillRect({0, 0, 1, height});
  canvas.Brush.Color = clBtnShadow;
  canvas.FillRect({width - 1, 0, width, height});
  canvas.FillRect({0, height - 1, width, height});
}

void TControl::AttachCanvas(TCanvas& canvas, TBitmapView framebuffer) const {
  const TRect r = ClientRect();
  canvas.Attach(framebuffer, TPoint{r.Left, r.Top}, VisibleRect());
}

void TWinControl::PaintFace(TCanvas& canvas) const {
  // At large sizes clearing costs as much as all the sines: the children
  // clear their own rectangles, so the face leaves them out.
  std::vector<TRect> bare{TRect{0, 0, Width(), Height()}};
  for (const TControl* c : controls_)
    bare = Subtract(bare, TRect{c->left_, c->top_, std::int64_t{c->left_} + c->width_,
                                std::int64_t{c->top_} + c->height_});
  canvas.Brush.Color = Color;
  for (const TRect& r : bare) canvas.FillRect(r);
}

void TWinControl::Paint(TBitmapView framebuffer) {
  TCanvas canvas;
  AttachCanvas(canvas, framebuffer);
  PaintFace(canvas);
}

void TPanel::Paint(TBitmapView framebuffer) {
  TCanvas canvas;
  AttachCanvas(canvas, framebuffer);
  PaintFace(canvas);
  PaintRaisedFrame(canvas, Width(), Height());
}

void TPaintBox::Paint(TBitmapView framebuffer) {
  if (VisibleRect().IsEmpty() || Width() < 1 || Height() < 1) return;
  AttachCanvas(Canvas, framebuffer);
  // Canvas outlives the paint, so a pen left by the previous OnPaint would otherwise carry over.
  Canvas.Pen = TPen{};
  Canvas.Brush.Color = Color;
  Canvas.FillRect({0, 0, Width(), Height()});
  if (OnPaint) OnPaint(this);
  Canvas.Detach();
}

}  // namespace ondavel
