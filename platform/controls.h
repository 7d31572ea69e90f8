// The window's building blocks: controls with bounds and alignment, panels
// with a raised one-pixel frame, and paint boxes that their handler draws.
//
// Bounds are relative to the parent. Alignment: children aligned alBottom
// stack upwards from the parent's bottom edge in the order of their stored
// bottom edges (lowest first), an order fixed at the first alignment; one
// aligned alClient then takes what is left. A size that alignment would make
// negative is not applied: that width or height keeps its last value.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/color.h"
#include "platform/events.h"
#include "platform/geometry.h"

namespace ondavel {

class TForm;
class TWinControl;

enum TAlign { alNone, alBottom, alClient };

class TControl : public TObject {
 public:
  explicit TControl(TForm* owner) : owner_(owner) {}

  std::string Name;
  int Tag = 0;
  TAlign Align = alNone;
  TColor Color = clBtnFace;

  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Stored bounds, as a layout description gives them; no re-alignment.
  void SetBounds(int left, int top, int width, int height);
  // A new height re-aligns the whole window at once.
  void SetHeight(int height);

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);
  TForm* Owner() const { return owner_; }

  // Rectangle in the window's client coordinates.
  TRect ClientRect() const;
  // The part of it that can be seen: inside every ancestor and the client area.
  TRect VisibleRect() const;

  // Asks for a repaint, served when the message loop is next idle.
  void Invalidate() { invalid_ = true; }
  bool IsInvalid() const { return invalid_; }
  void Validate() { invalid_ = false; }

 protected:
  friend class TWinControl;
  void Place(int left, int top, int width, int height);

 private:
  TForm* owner_;
  TWinControl* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool invalid_ = false;
};

class TWinControl : public TControl {
 public:
  using TControl::TControl;

  const std::vector<TControl*>& Controls() const { return controls_; }

  // Aligns the children (and theirs); every control whose bounds change is
  // invalidated whole.
  void AlignControls();

 protected:
  // Where children are aligned, relative to this control.
  virtual TRect AlignRect() const { return TRect{0, 0, Width(), Height()}; }

 private:
  friend class TControl;
  std::vector<TControl*> controls_;
  std::vector<TControl*> bottom_order_;
  bool order_fixed_ = false;
};

// A panel: face colour inside a raised frame of BevelWidth 1. Top row and left
// column in the highlight colour; right column and bottom row in the shadow
// colour, which wins where they meet.
class TPanel : public TWinControl {
 public:
  using TWinControl::TWinControl;
  static constexpr int BevelWidth = 1;

  // Paints the frame and face into target, clipped to the visible part.
  void PaintFrame(TBitmap& target) const;

 protected:
  TRect AlignRect() const override {
    return TRect{BevelWidth, BevelWidth, Width() - BevelWidth, Height() - BevelWidth};
  }
};

// A drawing area: draws nothing itself; its OnPaint handler draws on Canvas,
// which is clipped to the visible part of the area.
class TPaintBox : public TControl {
 public:
  using TControl::TControl;
  TCanvas Canvas;
  TNotifyEvent OnPaint;
};

}  // namespace ondavel
