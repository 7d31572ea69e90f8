// The contract between the program and a window system, whole: what a
// backend implements (TBackend), what it is given to show
// (TWindowDescription) and what it calls on the form it shows (TWindowSide,
// which TForm implements: its input, TWindowInput, and its surface,
// TWindowSurface). Each backend lives in a folder of its own under
// platform/backends/ with its own CMakeLists.txt, which calls
// ondavel_backend() (cmake/backends.cmake); a build has the backends its
// preset lists in ONDAVEL_BACKENDS, and the program tries them in that
// order. Each has a column in the feature matrix below, to which its main
// file's opening comment points: backends/sdl/sdl_backend.cpp (the desktop,
// on X11, and on Wayland when asked for by name),
// backends/wayland/wayland_window.cpp (natively on Wayland),
// backends/win32/win32_backend.cpp (Windows),
// backends/web/web_backend.cpp (a browser page),
// backends/offscreen/offscreen_window.cpp (in memory, for ondavel-render,
// the tests, the benchmarks and the fuzzers).
//
// The feature matrix: x does it, - does not (or cannot there), a number
// says how, below.
//
//                        SDL on   SDL on    Wayland  Win32   web   offscreen
//                        X11      Wayland   (native)
//  window                x        x         x        x       1     2
//  caption               x        x         x        x       x     -
//  icon                  x        3         3        x       -     -
//  app id / class        x        x         x        x       -     -
//  buttons (3)           x        x         x        x       x     x
//  capture outside       4        4         4        4       4     x
//  lost releases         5        5         5        5       5     -
//  activation            x        x         x        x       x     x
//  resize                x        x         x        x       x     x
//  scale                 6        7         16       8       9     -
//  paints in place       10       10        17       10      -     -
//  waits for events      x        x         18       x       11    -
//  shown as launched     -        -         -        12      -     -
//  close                 x        x         x        x       -     13
//  lost display          14       14        14       14      -     -
//  exit code             x        x         x        x       -     x
//  no display            15       15        19       15      -     -
//  keyboard              -        -         -        -       -     -
//
//  1  the page is the window, its canvas the client area; the script hands
//     the events over as they come and calls Step once a frame.
//  2  in memory: events as its caller hands them, at any coordinates; paints
//     when asked (Paint, Finish, Step).
//  3  Debian 12's Wayland protocols carry no window icon: the desktop file
//     gives it, through the app id org.ondavel.Ondavel.
//  4  a drag goes on outside the window: X11's own pointer events, SDL's
//     mouse capture, the compositor's implicit grab (native Wayland),
//     SetCapture, the canvas's pointer capture.
//  5  the buttons held at each move are handed over (ReleaseButtonsUp; the
//     page's SetButtonsDown); Win32 also on WM_CAPTURECHANGED, the page on a
//     cancelled pointer; native Wayland when the pointer leaves while
//     buttons are held.
//  6  the desktop's scale s (a whole GDK_SCALE kept as given, else Xft.dpi /
//     96, exactly), lowered in steps of 1/96 to fit the work area: the
//     window opens at its design size times s in screen pixels
//     (desktop_scale.h), each client pixel an N x N block, N = floor(s)
//     (presenter.h); at 1.25, 1.5 and 1.75 N is 1 and the form gets the
//     larger client area. A resize or maximise keeps N. Under XWayland 1,
//     the compositor scales.
//  7  the output's whole scale: SDL enlarges the surface in whole blocks.
//     SDL shows its Wayland window only when SDL_VIDEODRIVER names wayland;
//     otherwise a Wayland desktop gets the native window.
//  8  s = the window's DPI / 96 (120 dpi, 125 %: 5/4), lowered in steps of
//     1/96 until the window and its frame at the monitor's DPI fit the
//     monitor's work area; the window opens at its design size times s in
//     device pixels (700 x 790 at 125 %), each client pixel an N x N block,
//     N = floor(s), the form's client area the device size over N. A resize
//     or maximise keeps N; on WM_DPICHANGED the window keeps its logical
//     size at the new monitor's fitted s, where Windows suggests
//     (desktop_scale.h, presenter.h).
//  9  N = floor(devicePixelRatio), as on the desktop (desktop_scale.h's
//     BlockForPixelRatio); the client area is the page's own size.
//  10 the form paints into the window's own pixels at N = 1 (every scale
//     below 2) where they are laid out as its own (X11's surface, the DIB
//     section; on Wayland SDL's texture); otherwise the presenter copies
//     them.
//  11 a page cannot block: the browser calls Step once a frame.
//  12 the show state it was launched with (STARTUPINFO): normal, maximised
//     or minimised, the client size kept.
//  13 Step(true) with nothing to paint ends the loop: no event can come.
//  14 one line on standard error (Windows: a message box) and exit code 1.
//  15 Open prints one line (Windows: a message box) and gives Failed: the
//     last of its program's list, it leaves no other backend to try.
//  16 where the compositor offers wp_fractional_scale_manager_v1 and
//     wp_viewporter (KWin 5.27), its preferred scale s = n / 120: the window
//     opens at its design size times s in device pixels, a buffer of the
//     device size shown 1:1 through a viewport whose destination is the
//     logical size (buffer scale 1); each client pixel an N x N block,
//     N = floor(s), the form's client area the device size over N, the rest
//     in the face colour (desktop_scale.h, presenter.h); a configured size is
//     logical, times s rounded half away from zero; a new preferred scale
//     keeps the logical size; the cursor at the theme's size nearest 24 x s,
//     1:1 through a viewport of its own. Elsewhere (weston, mutter and sway
//     of Debian 12) the largest whole scale of the outputs the window is on
//     (before it enters one, of all outputs), each client pixel a block in a
//     buffer N times the client size, wl_surface.set_buffer_scale(N): at an
//     output scale of 1.5 such a compositor asks for 2 and shrinks the
//     buffer, every line softened.
//  17 at N = 1 the form paints into the free shared-memory buffer
//     attached next, into which what else it lacks is then copied from the
//     one the form painted into last; at other N into its own pixels,
//     copied in as blocks (the presenter's PresentInto, presenter.h). A
//     buffer the compositor holds is never written. At 1.25, 1.5 and 1.75
//     N is 1: the form paints into the buffer of the device size itself.
//  18 sleeps on the display's file descriptor; a paint waits for the
//     compositor's frame callback, so a flood of moves is painted once a
//     frame.
//  19 Open declines without a word (no WAYLAND_DISPLAY, no compositor
//     there, or one without wl_compositor of version 4 at least, which
//     libdecor's decoration needs, wl_shm or xdg_wm_base): the next backend
//     is tried. A compositor that took the connection but has not answered,
//     or configured the window for its first frame, within 5 s: one line naming
//     the display, and Failed; its desktop's X11 display would be its own
//     XWayland, no likelier to answer. libdecor's own refusal (a wl_seat or
//     wl_shm it cannot use): its reason as the line, and Failed.
//
// A backend sees nothing but this: of the project's headers it includes
// this one, the value headers it names (bitmap.h, color.h, events.h,
// geometry.h), what the desktop backends share (the desktop scale rule,
// desktop_scale.h, and the presenter, presenter.h) and files of its own
// folder, never the widget kit (platform/widgets/) or the program;
// tests/platform/backend_includes_test.py checks it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "platform/events.h"
#include "platform/geometry.h"

namespace ondavel {

// What a backend calls on the form, in two halves: the window system's
// input (TWindowInput) and the form's surface (TWindowSurface). A helper
// that needs one half takes that half only; TWindowSide, which TForm
// implements, is both.

// The window system's input: activation and the mouse.
//
// Mouse: a press goes to the control under the pointer, which then captures
// the mouse and receives every move and press until all buttons are up, also
// outside the client area; a backend that can follow the pointer outside its
// window hands those positions on as they are. Positions are client-area
// pixels, in 64 bits: the form saturates them to 32 for its controls.
class TWindowInput {
 public:
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;

  virtual void MouseDown(TMouseButton button, std::int64_t x, std::int64_t y) = 0;
  virtual void MouseMove(std::int64_t x, std::int64_t y) = 0;
  virtual void MouseUp(TMouseButton button, std::int64_t x, std::int64_t y) = 0;
  // The window system says which buttons are down now: any the form still
  // believes held goes up at (x, y). A release can be lost (a grab broken by
  // the window system); the next move then ends the drag.
  virtual void ReleaseButtonsUp(TShiftState down, std::int64_t x, std::int64_t y) = 0;
  // The window system says only which buttons are down now, not which one
  // changed (a page's pointer events): the form decides. Any it holds that
  // is up goes up, then any down that it does not hold goes down (left,
  // middle, right), all at (x, y). Returns how many went up or down.
  virtual int SetButtonsDown(TShiftState down, std::int64_t x, std::int64_t y) = 0;

 protected:
  ~TWindowInput() = default;
};

// The form's surface: its size, the pixels it paints into, and painting.
class TWindowSurface {
 public:
  // Shows the window with this client area: a resize event, then the first
  // activation, before any paint.
  virtual void Show(int client_width, int client_height) = 0;
  // The client area changed size: re-align, repaint all, raise OnResize.
  virtual void SetClientSize(int client_width, int client_height) = 0;

  // Pixels the form paints into from now on (a window's surface, a buffer),
  // so that painting needs no copy. Handing them over repaints nothing:
  // pixels that do not hold the form's picture yet are repainted by
  // RepaintAll. While they do not have the client area's size (none, or of
  // a size it had or will have), the form paints into pixels of its own,
  // which it then repaints whole. The presenter (presenter.h) hands them
  // over.
  virtual void SetFramebuffer(TBitmapView pixels) = 0;
  // Everything is repainted at the next paint.
  virtual void RepaintAll() = 0;

  // Painting happens only here, when the backend's loop is idle: a repaint
  // request only marks a control.
  virtual bool HasPendingPaint() const = 0;
  // Paints what was requested; returns the framebuffer rectangles written,
  // which the backend then presents. It writes nothing else of the
  // framebuffer, and reads nothing of it.
  virtual std::vector<TRect> PaintPending() = 0;
  virtual TConstBitmapView Framebuffer() const = 0;

 protected:
  ~TWindowSurface() = default;
};

// The form as a backend sees it: both halves.
class TWindowSide : public TWindowInput, public TWindowSurface {
 protected:
  ~TWindowSide() = default;
};

// What a backend is given to show: all it knows of the program's window.
struct TWindowDescription {
  std::string Caption;     // the window's title
  TConstBitmapView Icon;   // its picture where the window system shows one; none when empty
  int ClientWidth = 0;     // the client area it asks for, in client pixels
  int ClientHeight = 0;
  TWindowSide* Side = nullptr;  // takes the window's input and gives its pixels
};

// How an Open came out (TBackend::Open).
enum class TOpenResult { Opened, Declined, Failed };

// What a backend implements: a window for the form, and one turn of its
// message loop at a time, so that a desktop can loop on it and a browser can
// call it from its own events.
class TBackend {
 public:
  virtual ~TBackend() = default;
  // Opens and shows the window described, whose side (and icon) must
  // outlive the backend: its caption as the title, its icon (when not
  // empty) as its picture where the window system shows one. Declined: its
  // kind of window system is not there, or lacks what the window needs;
  // nothing is printed, and the program tries the next backend of its list.
  // Failed: it printed one line to standard error (Windows: a message box),
  // and the program ends with exit code 1.
  virtual TOpenResult Open(const TWindowDescription& window) = 0;
  // One turn: handles the events that have arrived (when wait is set and
  // nothing is left to paint, waiting for one first), paints what is
  // damaged, and presents the damaged rectangles. False once the window has
  // closed; ExitCode then says how.
  virtual bool Step(bool wait) = 0;
  virtual int ExitCode() const = 0;
};

// A backend whose window W is made by Open, from the description and the
// arguments given here, and dropped again when its own Open does not open
// it: the TBackend of a desktop backend, whose W has Open() (giving a
// TOpenResult, or a bool: false for Failed), bool Step(bool) and int
// ExitCode() const. Before a successful Open, Step gives false and ExitCode 1.
template <class W, class... Args>
class TWindowBackend final : public TBackend {
 public:
  explicit TWindowBackend(Args... args) : args_(std::move(args)...) {}

  TOpenResult Open(const TWindowDescription& window) override {
    if (!window.Side) return TOpenResult::Failed;
    window_ = std::apply(
        [&window](const Args&... args) { return std::make_unique<W>(window, args...); }, args_);
    const TOpenResult result = Result(window_->Open());
    if (result != TOpenResult::Opened) window_.reset();
    return result;
  }
  bool Step(bool wait) override { return window_ && window_->Step(wait); }
  int ExitCode() const override { return window_ ? window_->ExitCode() : 1; }

 private:
  static TOpenResult Result(TOpenResult result) { return result; }
  static TOpenResult Result(bool opened) { return opened ? TOpenResult::Opened : TOpenResult::Failed; }

  std::tuple<Args...> args_;
  std::unique_ptr<W> window_;
};

}  // namespace ondavel
