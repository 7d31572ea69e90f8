// A top-level window: the controls it owns, its client area and framebuffer,
// and the window system's side of it (size, activation, mouse, painting),
// which a backend drives through TWindowSide (backend.h).
//
// Mouse: a press goes to the control under the pointer, which then captures
// the mouse and receives every move and press until all buttons are up. A
// press outside the client area reaches nothing; moves are then dropped until
// all buttons are up. Positions are given relative to the receiving control,
// computed in 64 bits and saturated to 32.
//
// Painting: a repaint request only marks a control. PaintPending, called by
// the message loop when no event is waiting, walks the controls parents
// first: a marked control paints itself and all its children then paint over
// it, so every pixel of the damage is cleared once, by whichever control
// shows there.
//
// Resizing: the controls are re-aligned to the new client area, then
// OnResize runs; heights it sets are aligned all at once when it returns.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/bitmap.h"
#include "platform/events.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/handlers.h"

namespace ondavel {

class TForm : public TWinControl, public TWindowSide {
 public:
  TForm();
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  std::string Caption;
  // The picture that window managers and task bars show for the window; none
  // when empty.
  TBitmap Icon;
  TNotifyEvent OnActivate;
  TNotifyEvent OnResize;

  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }

  // Creates a control owned by this window, with the given parent.
  template <class T>
  T* CreateControl(std::string name, TWinControl* parent) {
    auto control = std::make_unique<T>(this);
    T* raw = control.get();
    raw->Name = std::move(name);
    raw->SetParent(parent);
    owned_.push_back(std::move(control));
    return raw;
  }

  // What a backend is given to show this window (backend.h).
  TWindowDescription Describe() {
    return {Caption, Icon.View(), ClientWidth(), ClientHeight(), this};
  }

  // A control's height changed: re-aligns at once, or after OnResize.
  void RequestAlign();

  // The window system's side (TWindowSide, backend.h), called by a backend.
  void Show(int client_width, int client_height) final;
  void SetClientSize(int client_width, int client_height) final;
  void Activate() final;
  void Deactivate() final;
  void MouseDown(TMouseButton button, std::int64_t x, std::int64_t y) final;
  void MouseMove(std::int64_t x, std::int64_t y) final;
  void MouseUp(TMouseButton button, std::int64_t x, std::int64_t y) final;
  void ReleaseButtonsUp(TShiftState down, std::int64_t x, std::int64_t y) final;
  int SetButtonsDown(TShiftState down, std::int64_t x, std::int64_t y) final;
  void SetFramebuffer(TBitmapView pixels) final;
  void RepaintAll() final { Invalidate(); }
  bool HasPendingPaint() const final;
  std::vector<TRect> PaintPending() final;
  TConstBitmapView Framebuffer() const final { return framebuffer_; }

  // The control that a press at (x, y) would reach, or nullptr.
  TControl* ControlAt(std::int64_t x, std::int64_t y);

 private:
  // Re-aligns every control to the current client area and heights.
  void Realign();
  void Resize(int client_width, int client_height);
  void ChooseFramebuffer();

  std::vector<std::unique_ptr<TControl>> owned_;
  TBitmapView framebuffer_;  // pushed_ or own_
  TBitmapView pushed_;
  // The form's own pixels, used while no pushed ones have its size: as many
  // as the largest client area yet, rows Width() apart.
  std::unique_ptr<TPixel[]> own_;
  std::size_t own_capacity_ = 0;
  bool in_resize_handler_ = false;
  bool align_requested_ = false;
  bool active_ = false;
  TShiftState held_;
  TControl* capture_ = nullptr;
};

}  // namespace ondavel
