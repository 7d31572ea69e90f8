#include "platform/widgets/form.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace ondavel {

namespace {

bool AnyInvalid(const TControl& c) {
  if (c.IsInvalid()) return true;
  if (const auto* w = dynamic_cast<const TWinControl*>(&c))
    for (const TControl* child : w->Controls())
      if (AnyInvalid(*child)) return true;
  return false;
}

// Paints c if it asked for it or its parent was painted (which covered it),
// then its children over it. A control painted on its own request adds its
// visible rectangle to the damage; its children lie inside it.
void PaintTree(TControl& c, TBitmapView framebuffer, bool parent_painted,
               std::vector<TRect>& damage) {
  const bool paint = parent_painted || c.IsInvalid();
  c.Validate();
  if (paint) {
    c.Paint(framebuffer);
    if (!parent_painted) {
      const TRect visible = c.VisibleRect();
      if (!visible.IsEmpty()) damage.push_back(visible);
    }
  }
  if (auto* w = dynamic_cast<TWinControl*>(&c))
    for (TControl* child : w->Controls()) PaintTree(*child, framebuffer, paint, damage);
}

}  // namespace

TForm::TForm() : TWinControl(this) { Invalidate(); }

TForm::~TForm() = default;

void TForm::Realign() {
  align_requested_ = false;
  AlignControls();
}

void TForm::RequestAlign() {
  if (in_resize_handler_) {
    align_requested_ = true;
  } else {
    Realign();
  }
}

void TForm::Show(int client_width, int client_height) {
  Resize(client_width, client_height);
  Activate();
}

void TForm::SetClientSize(int client_width, int client_height) {
  if (client_width == ClientWidth() && client_height == ClientHeight()) return;
  Resize(client_width, client_height);
}

void TForm::Resize(int client_width, int client_height) {
  SetDesignBounds(0, 0, client_width, client_height);
  ChooseFramebuffer();
  Invalidate();
  Realign();
  in_resize_handler_ = true;
  if (OnResize) OnResize(this);
  in_resize_handler_ = false;
  if (align_requested_) Realign();
}

void TForm::SetFramebuffer(TBitmapView pixels) {
  pushed_ = pixels;
  ChooseFramebuffer();
}

void TForm::ChooseFramebuffer() {
  // Painting relies on the framebuffer being exactly the client area.
  if (pushed_.Width() == Width() && pushed_.Height() == Height()) {
    // Its own pixels are kept all the same: in a backend's resize the form
    // has its new size a moment before the window's new pixels arrive (or
    // after), and falls back on them in between, painting nothing there.
    // Pixels never painted take addresses, not memory. What the pushed
    // pixels hold is for their giver to say (RepaintAll).
    framebuffer_ = pushed_;
    return;
  }
  // The whole form is painted before its pixels are read (a paint covers
  // every pixel: each control clears what shows of it), so they are not
  // cleared here, and not allocated again while the client area does not
  // grow past the largest one yet: a live resize costs one paint.
  const int width = std::max(Width(), 0);
  const int height = std::max(Height(), 0);
  const std::size_t area = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (area > own_capacity_) {
    own_.reset(new TPixel[area]);  // left uncleared, as above
    own_capacity_ = area;
  }
  framebuffer_ = TBitmapView(own_.get(), width, height, width);
  Invalidate();  // they hold an older picture, if any
}

void TForm::Activate() {
  if (active_) return;
  active_ = true;
  if (OnActivate) OnActivate(this);
}

void TForm::Deactivate() { active_ = false; }

TControl* TForm::ControlAt(std::int64_t x, std::int64_t y) {
  if (!TRect{0, 0, Width(), Height()}.Contains(x, y)) return nullptr;
  // Later controls lie above earlier ones.
  std::function<TControl*(TWinControl&)> find = [&](TWinControl& parent) -> TControl* {
    const auto& controls = parent.Controls();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
      TControl* c = *it;
      if (!c->VisibleRect().Contains(x, y)) continue;
      if (auto* w = dynamic_cast<TWinControl*>(c)) return find(*w);
      return c;
    }
    return &parent;
  };
  return find(*this);
}

void TForm::MouseDown(TMouseButton button, std::int64_t x, std::int64_t y) {
  TControl* target = nullptr;
  if (held_.Empty()) {
    target = ControlAt(x, y);
    capture_ = target;
  } else {
    target = capture_;
  }
  held_.Include(ShiftFlagOf(button));
  if (!target || !target->OnMouseDown) return;
  const TRect r = target->ClientRect();
  target->OnMouseDown(target, button, held_, Saturate32(x - r.Left), Saturate32(y - r.Top));
}

void TForm::MouseMove(std::int64_t x, std::int64_t y) {
  TControl* target = held_.Empty() ? ControlAt(x, y) : capture_;
  if (!target || !target->OnMouseMove) return;
  const TRect r = target->ClientRect();
  target->OnMouseMove(target, held_, Saturate32(x - r.Left), Saturate32(y - r.Top));
}

void TForm::MouseUp(TMouseButton button, std::int64_t x, std::int64_t y) {
  if (!held_.Contains(ShiftFlagOf(button))) return;
  held_.Exclude(ShiftFlagOf(button));
  TControl* target = capture_;
  if (held_.Empty()) capture_ = nullptr;
  if (!target || !target->OnMouseUp) return;
  const TRect r = target->ClientRect();
  target->OnMouseUp(target, button, held_, Saturate32(x - r.Left), Saturate32(y - r.Top));
}

void TForm::ReleaseButtonsUp(TShiftState down, std::int64_t x, std::int64_t y) {
  for (TMouseButton b : {mbLeft, mbRight, mbMiddle})
    if (held_.Contains(ShiftFlagOf(b)) && !down.Contains(ShiftFlagOf(b))) MouseUp(b, x, y);
}

int TForm::SetButtonsDown(TShiftState down, std::int64_t x, std::int64_t y) {
  int changed = 0;
  for (TMouseButton b : {mbLeft, mbRight, mbMiddle}) {
    if (held_.Contains(ShiftFlagOf(b)) && !down.Contains(ShiftFlagOf(b))) {
      MouseUp(b, x, y);
      ++changed;
    }
  }
  for (TMouseButton b : {mbLeft, mbMiddle, mbRight}) {
    if (down.Contains(ShiftFlagOf(b)) && !held_.Contains(ShiftFlagOf(b))) {
      MouseDown(b, x, y);
      ++changed;
    }
  }
  return changed;
}

bool TForm::HasPendingPaint() const { return AnyInvalid(*this); }

std::vector<TRect> TForm::PaintPending() {
  std::vector<TRect> damage;
  PaintTree(*this, framebuffer_, false, damage);
  return damage;
}

}  // namespace ondavel
