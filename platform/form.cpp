#include "platform/form.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ondavel {

namespace {

void ForEachIn(const TWinControl& parent, const std::function<void(TControl*)>& f) {
  for (TControl* c : parent.Controls()) {
    f(c);
    if (auto* w = dynamic_cast<TWinControl*>(c)) ForEachIn(*w, f);
  }
}

// Appends the parts of `from` outside `hole`: at most four rectangles.
void AppendOutside(const TRect& from, const TRect& hole, std::vector<TRect>& out) {
  const TRect h = Intersect(from, hole);
  if (h.IsEmpty()) {
    out.push_back(from);
    return;
  }
  if (from.Top < h.Top) out.push_back({from.Left, from.Top, from.Right, h.Top});
  if (h.Bottom < from.Bottom) out.push_back({from.Left, h.Bottom, from.Right, from.Bottom});
  if (from.Left < h.Left) out.push_back({from.Left, h.Top, h.Left, h.Bottom});
  if (h.Right < from.Right) out.push_back({h.Right, h.Top, from.Right, h.Bottom});
}

void FillRects(TBitmap& target, const std::vector<TRect>& rects, TPixel pixel) {
  for (const TRect& r : rects)
    for (std::int64_t y = r.Top; y < r.Bottom; ++y)
      std::fill(target.Row(y) + r.Left, target.Row(y) + r.Right, pixel);
}

bool IsAncestorOf(const TControl* ancestor, const TControl* c) {
  for (const TControl* p = c; p; p = p->Parent())
    if (p == ancestor) return true;
  return false;
}

// What one pass of painting has written so far, so that a paint box whose
// pixels its panel's face has just set to the box's own colour is not cleared
// a second time: at large sizes clearing costs as much as all the sines.
class TPaintedInPass {
 public:
  void Add(const TControl* c, const TRect& visible) { painted_.push_back({c, visible}); }

  // True if the face of the box's panel, painted in this pass, lies under the
  // whole visible part of the box in the box's colour, and nothing painted
  // in this pass but that panel and its ancestors (all painted before it)
  // reaches there.
  bool FaceLiesUnder(const TPaintBox& box, const TRect& visible) const {
    const auto* panel = dynamic_cast<const TPanel*>(box.Parent());
    if (!panel || panel->Color != box.Color) return false;
    const TRect frame = panel->ClientRect();
    const TRect inside{frame.Left + TPanel::BevelWidth, frame.Top + TPanel::BevelWidth,
                       frame.Right - TPanel::BevelWidth, frame.Bottom - TPanel::BevelWidth};
    if (Intersect(visible, inside) != visible) return false;
    bool panel_painted = false;
    for (const auto& [c, rect] : painted_) {
      if (c == panel) {
        panel_painted = true;
      } else if (!IsAncestorOf(c, panel) && !Intersect(rect, visible).IsEmpty()) {
        return false;
      }
    }
    return panel_painted;
  }

 private:
  struct TEntry {
    const TControl* control;
    TRect visible;
  };
  std::vector<TEntry> painted_;
};

}  // namespace

TForm::TForm() : TWinControl(this) {}

TForm::~TForm() = default;

void TForm::ForEachControl(const std::function<void(TControl*)>& f) const { ForEachIn(*this, f); }

void TForm::Realign() { AlignControls(); }

void TForm::Show(int client_width, int client_height) {
  Resize(client_width, client_height);
  Activate();
}

void TForm::SetClientSize(int client_width, int client_height) {
  if (client_width == ClientWidth() && client_height == ClientHeight()) return;
  Resize(client_width, client_height);
}

void TForm::Resize(int client_width, int client_height) {
  SetBounds(0, 0, client_width, client_height);
  AcquireFramebuffer();
  Realign();
  if (OnResize) OnResize(this);
}

void TForm::AcquireFramebuffer() {
  if (framebuffer_source_) framebuffer_ = framebuffer_source_(Width(), Height());
  // Painting relies on the framebuffer being exactly the client area.
  if (!framebuffer_source_ || framebuffer_.Width() != Width() ||
      framebuffer_.Height() != Height()) {
    framebuffer_.Resize(Width(), Height(), ToPixel(Color));
  }
  everything_invalid_ = true;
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

bool TForm::HasPendingPaint() const {
  bool pending = everything_invalid_;
  ForEachControl([&](TControl* c) { pending = pending || c->IsInvalid(); });
  return pending;
}

std::vector<TRect> TForm::PaintPending() {
  std::vector<TRect> damage;
  TPaintedInPass painted;
  if (everything_invalid_) {
    // The window's own colour shows only where no panel lies; the panels
    // paint the rest.
    std::vector<TRect> bare{framebuffer_.Bounds()};
    for (TControl* c : Controls()) {
      if (!dynamic_cast<TPanel*>(c)) continue;
      std::vector<TRect> outside;
      for (const TRect& r : bare) AppendOutside(r, c->VisibleRect(), outside);
      bare.swap(outside);
    }
    FillRects(framebuffer_, bare, ToPixel(Color));
    damage.push_back(framebuffer_.Bounds());
  }

  // Panels first: a panel's face covers its children, which then repaint.
  ForEachControl([&](TControl* c) {
    auto* panel = dynamic_cast<TPanel*>(c);
    if (!panel || !(panel->IsInvalid() || everything_invalid_)) return;
    panel->Validate();
    panel->PaintFrame(framebuffer_);
    const TRect visible = panel->VisibleRect();
    painted.Add(panel, visible);
    if (!everything_invalid_) damage.push_back(visible);
    for (TControl* child : panel->Controls()) child->Invalidate();
  });

  ForEachControl([&](TControl* c) {
    auto* box = dynamic_cast<TPaintBox*>(c);
    if (!box || !(box->IsInvalid() || everything_invalid_)) return;
    box->Validate();
    const TRect visible = box->VisibleRect();
    // An area without columns or rows, or out of sight, is never painted.
    if (visible.IsEmpty() || box->Width() < 1 || box->Height() < 1) return;
    const TRect r = box->ClientRect();
    TCanvas& canvas = box->Canvas;
    canvas.Attach(&framebuffer_, TPoint{r.Left, r.Top}, visible);
    canvas.Pen = TPen{};
    canvas.Brush.Color = box->Color;
    if (!painted.FaceLiesUnder(*box, visible)) canvas.FillRect({0, 0, box->Width(), box->Height()});
    if (box->OnPaint) box->OnPaint(box);
    canvas.Detach();
    painted.Add(box, visible);
    if (!everything_invalid_) damage.push_back(visible);
  });

  everything_invalid_ = false;
  return damage;
}

}  // namespace ondavel
