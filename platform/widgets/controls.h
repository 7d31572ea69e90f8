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

#include "platform/widgets/canvas.h"
#include "platform/color.h"
#include "platform/widgets/handlers.h"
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

  // The bounds a layout description stores, before any alignment: set
  // quietly, with no re-alignment and no repaint.
  void SetDesignBounds(int left, int top, int width, int height);
  // A new height re-aligns the window: at once, or, while the window's
  // OnResize handler runs, once when it returns.
  void SetHeight(int height);

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);

  // Rectangle in the window's client coordinates.
  TRect ClientRect() const;
  // The part of it that can be seen: inside every ancestor and the client area.
  TRect VisibleRect() const;

  // Asks for a repaint, served when the message loop is next idle.
  void Invalidate() { invalid_ = true; }
  bool IsInvalid() const { return invalid_; }
  void Validate() { invalid_ = false; }

  // Paints the control's own pixels into the window's framebuffer, through a
  // canvas whose origin is the control's top-left corner and which is clipped
  // to its visible part. Every control covers its whole rectangle; its
  // children paint after it, over it.
  virtual void Paint(TBitmapView framebuffer) = 0;

 protected:
  friend class TWinControl;
  // Points canvas at this control's part of the framebuffer.
  void AttachCanvas(TCanvas& canvas, TBitmapView framebuffer) const;
  // Where alignment puts the control; repaints it whole if that moves or
  // resizes it.
  void AlignTo(int left, int top, int width, int height);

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

  // The face colour wherever no child lies: each pixel is cleared once, by
  // whichever control shows there.
  void Paint(TBitmapView framebuffer) override;

 protected:
  // Fills the face, less the children's rectangles, through canvas.
  void PaintFace(TCanvas& canvas) const;
  // Where children are aligned, relative to this control.
  virtual TRect AlignRect() const { return TRect{0, 0, Width(), Height()}; }

 private:
  friend class TControl;
  std::vector<TControl*> controls_;
  std::vector<TControl*> bottom_order_;
  bool order_fixed_ = false;
};

// A panel: face colour inside a raised frame (PaintRaisedFrame) of
// BevelWidth 1.
class TPanel : public TWinControl {
 public:
  using TWinControl::TWinControl;
  static constexpr int BevelWidth = 1;

  // The face where no child lies, then the frame over it.
  void Paint(TBitmapView framebuffer) override;

 protected:
  TRect AlignRect() const override {
    return TRect{BevelWidth, BevelWidth, Width() - BevelWidth, Height() - BevelWidth};
  }
};

// The raised frame of a panel whose canvas has its origin at the panel's
// top-left corner: top row and left column in the highlight colour, right
// column and bottom row in the shadow colour, which wins where they meet.
// Leaves the brush in the shadow colour.
void PaintRaisedFrame(TCanvas& canvas, std::int64_t width, std::int64_t height);

// A drawing area: draws nothing itself; its OnPaint handler draws on Canvas,
// which is clipped to the visible part of the area.
class TPaintBox : public TControl {
 public:
  using TControl::TControl;
  TCanvas Canvas;
  TNotifyEvent OnPaint;

  // Clears the area to its colour and hands Canvas to OnPaint. An area
  // without columns or rows, or out of sight, is never painted.
  void Paint(TBitmapView framebuffer) override;
};

}  // namespace ondavel
