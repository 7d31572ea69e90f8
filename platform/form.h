// A top-level window: the controls it owns, its client area and framebuffer,
// and the window system's side of it (size, activation, mouse, painting),
// which a backend drives.
//
// Mouse: a press goes to the control under the pointer, which then captures
// the mouse and receives every move and press until all buttons are up. A
// press outside the client area reaches nothing; moves are then dropped until
// all buttons are up. Positions are given relative to the receiving control,
// computed in 64 bits and saturated to 32.
//
// Painting: a repaint request only marks a control. PaintPending, called by
// the message loop when no event is waiting, paints every marked control once:
// a panel's frame and face, then each marked paint box cleared to its colour
// and handed to its OnPaint.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "platform/controls.h"
#include "platform/events.h"

namespace ondavel {

class TForm : public TWinControl {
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
  bool Active() const { return active_; }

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

  // Re-aligns every control to the current client area and heights.
  void Realign();

  // ---- The window system's side, called by a backend. ----

  // Shows the window with this client area: a resize event, then the first
  // activation, before any paint.
  void Show(int client_width, int client_height);
  // The client area changed size: re-align, repaint all, raise OnResize.
  void SetClientSize(int client_width, int client_height);
  void Activate();
  void Deactivate();

  void MouseDown(TMouseButton button, std::int64_t x, std::int64_t y);
  void MouseMove(std::int64_t x, std::int64_t y);
  void MouseUp(TMouseButton button, std::int64_t x, std::int64_t y);
  TShiftState HeldButtons() const { return held_; }
  TControl* MouseCapture() const { return capture_; }

  // Where the window's pixels live. By default the form owns them; a backend
  // may hand out the window system's own surface instead, so that painting
  // needs no copy. The source is asked again whenever the client area
  // changes size, and by AcquireFramebuffer.
  using TFramebufferSource = std::function<TBitmap(int width, int height)>;
  void SetFramebufferSource(TFramebufferSource source) { framebuffer_source_ = std::move(source); }
  // Takes the framebuffer afresh from the source, and repaints everything.
  void AcquireFramebuffer();

  bool HasPendingPaint() const;
  // Paints what was requested; returns the framebuffer rectangles written.
  std::vector<TRect> PaintPending();
  const TBitmap& Framebuffer() const { return framebuffer_; }

  // The control that a press at (x, y) would reach, or nullptr.
  TControl* ControlAt(std::int64_t x, std::int64_t y);

 private:
  void ForEachControl(const std::function<void(TControl*)>& f) const;
  void Resize(int client_width, int client_height);

  std::vector<std::unique_ptr<TControl>> owned_;
  TBitmap framebuffer_;
  TFramebufferSource framebuffer_source_;
  bool everything_invalid_ = true;
  bool active_ = false;
  TShiftState held_;
  TControl* capture_ = nullptr;
};

}  // namespace ondavel
