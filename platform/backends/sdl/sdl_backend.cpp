// The desktop backend: a real window through SDL2. It implements TBackend:
// a resizable top-level window sized by its client area, the window surface
// as the form's framebuffer (or a copy of the form's own pixels, converted
// or scaled), SDL's window, focus, mouse and quit events mapped onto the
// form, and one turn of the message loop per Step. Under X11 some of it goes
// through Xlib itself, a file a job: Xlib's errors (x11_errors), the
// desktop's scale (x11_desktop_scale), the window manager's frame
// (x11_frame_extents), the mapping (x11_mapping) and the pointer
// (x11_pointer_events); on Wayland, the loss of the compositor is told from a
// request to quit by wayland_display.cpp.
//
// What it does and does not do: the columns "SDL on X11" and "SDL on
// Wayland" of the feature matrix in platform/backend.h.
#include "platform/backends/sdl/sdl_backend.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop_scale.h"
#include "platform/presenter.h"

#if ONDAVEL_HAVE_X11
#include <SDL_syswm.h>

#include "platform/backends/sdl/x11_desktop_scale.h"
#include "platform/backends/sdl/x11_errors.h"
#include "platform/backends/sdl/x11_frame_extents.h"
#include "platform/backends/sdl/x11_mapping.h"
#include "platform/backends/sdl/x11_pointer_events.h"
#endif
#if ONDAVEL_HAVE_WAYLAND
#include "platform/backends/sdl/wayland_display.h"
#endif

namespace ondavel {

namespace {

// Without a reachable display SDL falls back to its offscreen or dummy video
// driver and runs a window that nobody can see. Unless SDL_VIDEODRIVER says
// otherwise, only the drivers that show a window are tried, and SDL's
// Wayland driver only when asked for by name: its window surface needs
// OpenGL (some 100 MB resident, and no window at all without working
// drivers), and on a compositor without xdg_wm_base it crashes in libdecor's
// plugin. On a Wayland desktop SDL's window is then XWayland's.
void ChooseVisibleVideoDrivers() {
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER)) return;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,KMSDRM");
}

// An X11 display while a Wayland compositor runs is XWayland's: the
// compositor scales its windows itself, so the desktop's X11 scale is not
// applied a second time.
bool UnderXWayland() {
  const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
  return wayland_display && *wayland_display;
}

// The name under which window managers, task bars and the desktop's menu know
// the window (X11's WM_CLASS, Wayland's app id): the desktop entry's id. SDL
// reads it from its environment when it starts, and would otherwise take the
// executable's file name, which changes with the way the program is started.
constexpr const char* kWindowClass = "org.ondavel.Ondavel";

void NameWindowClass() {
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 1);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 1);
}

// Why no window could be opened, in one line that says what to do.
std::string NoDisplayMessage() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland))
    return "no X11 or Wayland display found (DISPLAY is unset): run ondavel inside a graphical "
           "desktop session, or set DISPLAY to a running X server";
  // A Wayland display, where one is set, had no compositor that could show
  // the window before the program came to SDL's X11.
  std::string wayland_part;
  if (wayland && *wayland)
    wayland_part = std::string("the Wayland display '") + wayland +
                   "' (no compositor there, or one without wl_compositor 4, wl_shm or xdg_wm_base)";
  if (!x11 || !*x11)
    return "cannot open " + wayland_part + ", and DISPLAY is unset for X11";
  return "cannot open " + (wayland_part.empty() ? std::string() : wayland_part + " or ") +
         "the X11 display '" + x11 + "' (" + SDL_GetError() +
         "): check that it is running and that this user may use it";
}

bool ToButton(Uint8 sdl_button, TMouseButton& out) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: out = mbLeft; return true;
    case SDL_BUTTON_RIGHT: out = mbRight; return true;
    case SDL_BUTTON_MIDDLE: out = mbMiddle; return true;
    default: return false;
  }
}

// On X11 the window opens at its design size in logical pixels times the
// desktop's scale s, in screen pixels (desktop_scale.h), and shows every
// client pixel as an N x N block of them, N = floor(s) (the presenter's):
// the form's client area is the window's size over N, rounded down, the
// rest of the window the face colour, and the pointer is mapped back to
// client pixels by rounding down (presenter.h). Between whole scales (1.25,
// 1.5, 1.75) N is 1: the form simply gets more pixels and paints straight
// into the window's, as at 96 dpi. A resize or maximise keeps N.
//
// On Wayland N stays 1: the window's size, its surface and the pointer
// are in the compositor's logical units, which are client pixels, and SDL
// itself puts the surface on a buffer of the output's whole scale N, each
// pixel an N x N block (the window is high-density, the scaling nearest).
// SDL follows the window to an output of another scale.
class TWindow {
 public:
  explicit TWindow(const TWindowDescription& window)
      : described_(window),
        side_(*window.Side),
        presenter_(side_, [this](const TPixel* from, void* to, int count) {
          SDL_ConvertPixels(count, 1, SDL_PIXELFORMAT_XRGB8888, from,
                            count * static_cast<int>(sizeof(TPixel)), format_, to, pitch_);
        }) {}
  ~TWindow() {
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  bool Open() {
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    ChooseVisibleVideoDrivers();
    NameWindowClass();
#if ONDAVEL_HAVE_X11
    x11::InstallErrorHandlers();
#endif
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "ondavel: %s\n", NoDisplayMessage().c_str());
      return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    wayland_ = driver && std::strcmp(driver, "wayland") == 0;
    // On X11 the window surface is plain memory put on screen rectangle by
    // rectangle (X shared-memory images), not an OpenGL texture that is
    // uploaded and swapped whole: a drag step then shows just the strip and
    // the sum view, and start-up needs a fraction of the time and memory.
    // Wayland and KMSDRM have no such surface: there SDL's texture is the
    // only way to the screen. SDL reads the hint at the first surface.
    if (driver && std::strcmp(driver, "x11") == 0)
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // High density: on Wayland SDL then draws the window in the output's
    // pixels, its surface enlarged in whole blocks, so that the compositor
    // shows it as it is instead of enlarging it blurred. Other drivers pass
    // over the flag.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    window_ = SDL_CreateWindow(described_.Caption.c_str(), SDL_WINDOWPOS_UNDEFINED,
                               SDL_WINDOWPOS_UNDEFINED, described_.ClientWidth,
                               described_.ClientHeight,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return Fail("cannot create the window");
    SetIcon();
    bool mapped = false;
#if ONDAVEL_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
      bool chosen = false;
      const TExactScale wanted =
          UnderXWayland() ? TExactScale{} : x11::DesktopScale(info.info.x11.display, &chosen);
      presenter_.SetScale(wanted);
      if (!(wanted == TExactScale{}))
        PlaceScaled(info.info.x11.display, info.info.x11.window, chosen);
      x11_pointer_.emplace(side_, info.info.x11.window, presenter_);
      SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
      // Mapped here rather than by SDL, which then waits for the window
      // manager to map the window and would wait for ever, deaf even to
      // SIGTERM, should it never do so. SDL learns of the mapping from the
      // event that follows.
      x11::MapRaised(info.info.x11.display, info.info.x11.window);
      mapped = true;
    }
#endif
    if (!mapped) SDL_ShowWindow(window_);

    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    PushSurface();
    // A window that nothing can be drawn into would run unseen. SDL often
    // gives no reason: on Wayland the surface needs its texture (OpenGL),
    // which SDL_FRAMEBUFFER_ACCELERATION=0 in the environment turns off.
    if (!surface_) {
      const char* why = SDL_GetError();
      std::fprintf(stderr, "ondavel: cannot draw into the window: %s\n",
                   why && *why ? why
                               : "SDL's video driver gives it no surface (on Wayland, SDL needs "
                                 "OpenGL and SDL_FRAMEBUFFER_ACCELERATION not 0)");
      return false;
    }
    // The first activation reaches the form before its first paint, whether
    // or not the window system activates a new window.
    side_.Show(presenter_.ClientSize(w), presenter_.ClientSize(h));
    return true;
  }

  bool Step(bool wait) {
    SDL_Event event;
    if (wait && !presenter_.Busy()) {
      if (!SDL_WaitEvent(&event)) {
        std::fprintf(stderr, "ondavel: lost the display: %s\n", SDL_GetError());
        exit_code_ = 1;
        return false;
      }
      if (!Handle(event)) return false;
    }
    while (SDL_PollEvent(&event))
      if (!Handle(event)) return false;
    if (wayland_) FollowOutputScale();
    // SDL can make a new window surface at any time; the form then paints
    // everything into the new one.
    if (presenter_.Direct() && SDL_GetWindowSurface(window_) != surface_) PushSurface();
    Present();
    return true;
  }

  int ExitCode() const { return exit_code_; }

 private:
  bool Fail(const char* what) {
    std::fprintf(stderr, "ondavel: %s: %s\n", what, SDL_GetError());
    return false;
  }

#if ONDAVEL_HAVE_X11
  // The window at the scale s the X11 desktop asks for: its design size in
  // logical pixels times s, in screen pixels, each client pixel an N x N
  // block of them (N = floor(s), the presenter's). s is lowered, in steps of
  // 1/96, until the whole window, frame included, fits the work area of the
  // display it opens on; an explicit GDK_SCALE (`chosen`) is kept as given
  // (desktop_scale.h). The window is then sized anew, centred in the work
  // area and moved until it lies inside, or, where it is larger, until its
  // title bar does.
  void PlaceScaled(_XDisplay* display, unsigned long x11_window, bool chosen) {
    const TPixelSize design{described_.ClientWidth, described_.ClientHeight};
    const TExactScale wanted = presenter_.ExactScale();
    const int index = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect usable{};
    const bool known = index >= 0 && (SDL_GetDisplayUsableBounds(index, &usable) == 0 ||
                                       SDL_GetDisplayBounds(index, &usable) == 0);
    if (!known) {
      // As asked: placed where SDL puts a new window of this size, centred.
      const TPixelSize device = ScaledWindowSize(design, wanted).Device;
      SDL_SetWindowSize(window_, device.Width, device.Height);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      return;
    }
    const TRect work{usable.x, usable.y, std::int64_t{usable.x} + usable.w,
                     std::int64_t{usable.y} + usable.h};
    TFrameExtents frame = AssumedFrame(wanted);
    x11::FrameExtents(display, x11_window, frame);
    // First the scale and the size, at the work area's corner; then the
    // same window centred, kept inside.
    const TPoint corner{work.Left, work.Top};
    const TScaledPlacement fitted = chosen ? PlaceKeptWindow(wanted, design, work, frame, corner)
                                           : PlaceNewWindow(wanted, design, work, frame, corner);
    presenter_.SetScale(fitted.Scale);
    // Lowered to 1: the design size it was made at, placed by the window
    // manager as any window.
    if (fitted.Scale == TExactScale{}) return;
    const TPoint centred{work.Left + (work.Width() - fitted.Outer.Width()) / 2,
                         work.Top + (work.Height() - fitted.Outer.Height()) / 2};
    const TScaledPlacement placed = PlaceKeptWindow(fitted.Scale, design, work, frame, centred);
    SDL_SetWindowSize(window_, placed.Size.Device.Width, placed.Size.Device.Height);
    // The window's position is its frame's top-left corner (the window
    // manager's default gravity, ICCCM's NorthWest).
    SDL_SetWindowPosition(window_, static_cast<int>(placed.Outer.Left),
                          static_cast<int>(placed.Outer.Top));
  }
#endif

  // The form's icon, for the window manager and the task bar (_NET_WM_ICON
  // under X11). A window without one simply shows the desktop's default.
  void SetIcon() {
    const TConstBitmapView icon = described_.Icon;
    if (icon.Width() == 0 || icon.Height() == 0) return;
    std::vector<Uint32> argb = icon.Pixels();
    for (Uint32& p : argb) p |= 0xFF000000u;  // opaque
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        argb.data(), icon.Width(), icon.Height(), 32, icon.Width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
  }

  // Returns false when the window is to close.
  bool Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
#if ONDAVEL_HAVE_WAYLAND
        // SDL asks to quit when the compositor's connection fails.
        if (wayland_) {
          if (const std::string lost = wayland::LostConnection(window_); !lost.empty()) {
            std::fprintf(stderr, "ondavel: lost the display: %s\n", lost.c_str());
            exit_code_ = 1;
          }
        }
#endif
        return false;
      case SDL_WINDOWEVENT: HandleWindowEvent(e.window); break;
#if ONDAVEL_HAVE_X11
      case SDL_SYSWMEVENT:
        if (x11_pointer_ && e.syswm.msg->subsystem == SDL_SYSWM_X11)
          x11_pointer_->Handle(e.syswm.msg->msg.x11.event);
        break;
#endif
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (PointerFromX11()) break;
        TMouseButton b;
        if (!ToButton(e.button.button, b)) break;
        const std::int64_t x = presenter_.ToClient(e.button.x);
        const std::int64_t y = presenter_.ToClient(e.button.y);
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          side_.MouseDown(b, x, y);
        } else {
          side_.MouseUp(b, x, y);
        }
        break;
      }
      case SDL_MOUSEMOTION: {
        if (PointerFromX11()) break;
        const std::int64_t x = presenter_.ToClient(e.motion.x);
        const std::int64_t y = presenter_.ToClient(e.motion.y);
        side_.ReleaseButtonsUp(
            ButtonsIn(e.motion.state, SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK), x, y);
        side_.MouseMove(x, y);
        break;
      }
      default: break;
    }
    return true;
  }

  bool PointerFromX11() const {
#if ONDAVEL_HAVE_X11
    return x11_pointer_.has_value();
#else
    return false;
#endif
  }

  void HandleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        // SDL drops the window surface on every change of size, so it is
        // taken again even where the client size ends as it was; the whole
        // window is presented again, the strip beyond the last block too.
        PushSurface();
        side_.SetClientSize(presenter_.ClientSize(e.data1), presenter_.ClientSize(e.data2));
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: side_.Activate(); break;
      case SDL_WINDOWEVENT_FOCUS_LOST: side_.Deactivate(); break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_SHOWN: presenter_.PresentAll(); break;
      default: break;
    }
  }

  // On an output of another scale SDL gives the window a buffer of another
  // size: the whole window is presented into it again, so that no frame
  // drawn for the old size stays on screen.
  void FollowOutputScale() {
    int w = 0;
    int h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    if (w == pixels_w_ && h == pixels_h_) return;
    pixels_w_ = w;
    pixels_h_ = h;
    presenter_.PresentAll();
  }

  // The window surface's pixels: laid out as the form's where they are
  // 32-bit XRGB8888 and need no locking.
  static TWindowPixels PixelsOf(SDL_Surface* surface) {
    if (!surface) return {};
    return TWindowPixels{surface->pixels,
                         surface->w,
                         surface->h,
                         surface->pitch,
                         surface->format->BytesPerPixel,
                         surface->format->format == SDL_PIXELFORMAT_XRGB8888 &&
                             !SDL_MUSTLOCK(surface)};
  }

  // Hands the presenter the window surface, which the form paints into
  // itself where it can (presenter.h).
  void PushSurface() {
    surface_ = SDL_GetWindowSurface(window_);
    presenter_.SetPixels(PixelsOf(surface_));
  }

  // Paints what is damaged and puts it on screen.
  void Present() {
    if (!presenter_.Busy()) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    const bool must_lock = surface && SDL_MUSTLOCK(surface);
    const bool locked = must_lock && SDL_LockSurface(surface) == 0;
    if (surface) {
      format_ = surface->format->format;
      pitch_ = surface->pitch;
    }
    const TPresentation& shown =
        presenter_.Present(must_lock && !locked ? TWindowPixels{} : PixelsOf(surface));
    if (locked) SDL_UnlockSurface(surface);
    if (shown.Rects.empty()) return;
    rects_.clear();
    for (const TRect& r : shown.Rects)
      rects_.push_back(SDL_Rect{static_cast<int>(r.Left), static_cast<int>(r.Top),
                                static_cast<int>(r.Width()), static_cast<int>(r.Height())});
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }

  TWindowDescription described_;
  TWindowSide& side_;
  TPresenter presenter_;
  SDL_Window* window_ = nullptr;
  bool wayland_ = false;             // SDL's wayland driver shows the window
  int pixels_w_ = 0;                 // the window's buffer as last presented (Wayland)
  int pixels_h_ = 0;
  SDL_Surface* surface_ = nullptr;   // the surface last handed to the presenter
  Uint32 format_ = 0;                // the surface's format and pitch, for the conversion
  int pitch_ = 0;
  std::vector<SDL_Rect> rects_;      // what Present flushes
  int exit_code_ = 0;
#if ONDAVEL_HAVE_X11
  std::optional<x11::TX11PointerEvents> x11_pointer_;  // set when the pointer comes from X events
#endif
};

}  // namespace

std::unique_ptr<TBackend> MakeSdlBackend() { return std::make_unique<TWindowBackend<TWindow>>(); }

}  // namespace ondavel
