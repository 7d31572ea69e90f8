#include "platform/form.h"

namespace ondavel {

namespace {

void ForEachIn(const TWinControl& parent, const std::function<void(TControl*)>& f) {
  for (TControl* c : parent.Controls()) {
    f(c);
    if (auto* w = dynamic_cast<TWinControl*>(c)) ForEachIn(*w, f);
  }
}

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
  framebuffer_.Resize(Width(), Height(), ToPixel(Color));
  everything_invalid_ = true;
  Realign();
  if (OnResize) OnResize(this);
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
  if (everything_invalid_) {
    framebuffer_.Fill(ToPixel(Color));
    damage.push_back(framebuffer_.Bounds());
  }

  // Panels first: a panel's face covers its children, which then repaint.
  ForEachControl([&](TControl* c) {
    auto* panel = dynamic_cast<TPanel*>(c);
    if (!panel || !(panel->IsInvalid() || everything_invalid_)) return;
    panel->Validate();
    panel->PaintFrame(framebuffer_);
    if (!everything_invalid_) damage.push_back(panel->VisibleRect());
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
    canvas.FillRect({0, 0, box->Width(), box->Height()});
    if (box->OnPaint) box->OnPaint(box);
    canvas.Detach();
    if (!everything_invalid_) damage.push_back(visible);
  });

  everything_invalid_ = false;
  return damage;
}

}  // namespace ondavel
