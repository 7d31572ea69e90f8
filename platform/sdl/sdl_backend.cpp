// The desktop backend: a real window through SDL2. It implements TBackend:
// a resizable top-level window sized by its client area, the window surface
// as the form's framebuffer (or a copy of the form's own pixels, converted
// or scaled), SDL's window, focus, mouse and quit events mapped onto the
// form, and one turn of the message loop per Step. Under X11 the pointer
// and Xlib's errors are handled by x11_window.cpp; on Wayland, the loss of
// the compositor is told from a request to quit by wayland_display.cpp.
//
// What it does and does not do, beside the other backends' lists (backend.h):
//  [x] caption as the window's title; the form's icon for the window manager
//      and the task bar; the app id org.ondavel.Ondavel (X11 and Wayland)
//  [x] close: the window manager's close request ends the loop, exit code 0;
//      a lost display or compositor, one line and exit code 1
//  [x] waiting for events: Step(true) sleeps until one comes
//  [x] framebuffer: the window surface itself where its pixels are laid out
//      as the form's, else a converted copy of the form's own pixels; on
//      Wayland, SDL's texture (there is no other way to the screen)
//  [x] scale: under X11 the desktop's scale, each client pixel a block of
//      window pixels, lowered until the window and its frame fit the work
//      area (GDK_SCALE kept as given); on Wayland the output's whole scale,
//      SDL enlarging the surface in whole blocks; [ ] under XWayland none
//      (the compositor's)
//  [x] capture outside the window: a drag goes on outside it (SDL's mouse
//      capture; under X11 the window's own X events)
//  [x] lost releases: the buttons held at each move are handed over
//  [x] no display: one line on standard error, Open gives false
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop_scale.h"

#if ONDAVEL_HAVE_X11
#include <SDL_syswm.h>

#include "platform/sdl/x11_window.h"
#endif
#if ONDAVEL_HAVE_WAYLAND
#include "platform/sdl/wayland_display.h"
#endif

namespace ondavel {

namespace {

// Without a reachable display SDL falls back to its offscreen or dummy video
// driver and runs a window that nobody can see. Unless SDL_VIDEODRIVER says
// otherwise, only the drivers that show a window are tried. A Wayland
// desktop (WAYLAND_DISPLAY) gets a native window, not one through XWayland,
// which the compositor can only scale blurred. Otherwise Wayland is tried
// after X11, and only where a compositor can be looked for: without a
// runtime directory libwayland prints a complaint of its own to stderr.
void ChooseVisibleVideoDrivers() {
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER)) return;
  const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
  if (wayland_display && *wayland_display) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland,x11,KMSDRM");
    return;
  }
  const bool wayland = wayland_display || std::getenv("XDG_RUNTIME_DIR");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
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
  std::string where;
  if (x11 && *x11) where = std::string("X11 display '") + x11 + "'";
  if (wayland && *wayland)
    where += (where.empty() ? "" : " or ") + std::string("Wayland display '") + wayland + "'";
  return "cannot open the " + where + " (" + SDL_GetError() +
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

TShiftState ButtonsDown(Uint32 state) {
  TShiftState down;
  if (state & SDL_BUTTON_LMASK) down.Include(ssLeft);
  if (state & SDL_BUTTON_RMASK) down.Include(ssRight);
  if (state & SDL_BUTTON_MMASK) down.Include(ssMiddle);
  return down;
}

}  // namespace

// The window shows every client pixel as a scale_ x scale_ block (scale_ is
// 1 unless an X11 desktop asks for more): the form, its layout and its
// pictures keep their own size, the window is scale_ times larger, and the
// pointer is mapped back to client pixels. Window pixels beyond the last
// whole block on the right and at the bottom show the face colour.
//
// On Wayland scale_ stays 1: the window's size, its surface and the pointer
// are in the compositor's logical units, which are client pixels, and SDL
// itself puts the surface on a buffer of the output's whole scale N, each
// pixel an N x N block (the window is high-density, the scaling nearest).
// SDL follows the window to an output of another scale.
class TSdlBackend::TWindow {
 public:
  explicit TWindow(const TWindowDescription& window)
      : described_(window), side_(*window.Side) {}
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
      scale_ = UnderXWayland() ? 1 : x11::DesktopScale(info.info.x11.display, &chosen);
      if (scale_ > 1) FitScale(info.info.x11.display, info.info.x11.window, chosen);
      x11_pointer_.emplace(side_, info.info.x11.window, scale_);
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
    side_.Show(w / scale_, h / scale_);
    return true;
  }

  bool Step(bool wait) {
    SDL_Event event;
    if (wait && !side_.HasPendingPaint() && !present_all_) {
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
    if (direct_ && SDL_GetWindowSurface(window_) != surface_) PushSurface();
    Present(side_.PaintPending());
    return true;
  }

  int ExitCode() const { return exit_code_; }

 private:
  bool Fail(const char* what) {
    std::fprintf(stderr, "ondavel: %s: %s\n", what, SDL_GetError());
    return false;
  }

#if ONDAVEL_HAVE_X11
  // The scale the X11 desktop asks for, lowered until the whole window,
  // frame included, fits the work area of the display it opens on
  // (desktop_scale.h); an explicit GDK_SCALE (`chosen`) is kept as given. The
  // window is then sized anew and centred in the work area.
  void FitScale(_XDisplay* display, unsigned long x11_window, bool chosen) {
    const int index = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect usable{};
    const bool known = index >= 0 && (SDL_GetDisplayUsableBounds(index, &usable) == 0 ||
                                       SDL_GetDisplayBounds(index, &usable) == 0);
    const int width = described_.ClientWidth;
    const int height = described_.ClientHeight;
    if (chosen || !known) {
      // As asked: placed where SDL puts a new window of this size, centred.
      SDL_SetWindowSize(window_, width * scale_, height * scale_);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      return;
    }
    const TRect work{usable.x, usable.y, std::int64_t{usable.x} + usable.w,
                     std::int64_t{usable.y} + usable.h};
    TFrameExtents frame = AssumedFrame(scale_);
    x11::FrameExtents(display, x11_window, frame);
    scale_ = FittingScale(scale_, width, height, work, frame);
    if (scale_ == 1) return;  // placed by the window manager, as any window
    const std::int64_t outer_width = std::int64_t{width} * scale_ + frame.Left + frame.Right;
    const std::int64_t outer_height = std::int64_t{height} * scale_ + frame.Top + frame.Bottom;
    const TPoint centred{work.Left + (work.Width() - outer_width) / 2,
                         work.Top + (work.Height() - outer_height) / 2};
    const TRect outer =
        PlaceNewWindow(scale_, width, height, work, frame, centred).Outer;
    SDL_SetWindowSize(window_, width * scale_, height * scale_);
    // The window's position is its frame's top-left corner (the window
    // manager's default gravity, ICCCM's NorthWest).
    SDL_SetWindowPosition(window_, static_cast<int>(outer.Left), static_cast<int>(outer.Top));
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
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          side_.MouseDown(b, e.button.x, e.button.y);
        } else {
          side_.MouseUp(b, e.button.x, e.button.y);
        }
        break;
      }
      case SDL_MOUSEMOTION:
        if (PointerFromX11()) break;
        side_.ReleaseButtonsUp(ButtonsDown(e.motion.state), e.motion.x, e.motion.y);
        side_.MouseMove(e.motion.x, e.motion.y);
        break;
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
        // taken again even where the client size ends as it was.
        PushSurface();
        side_.SetClientSize(e.data1 / scale_, e.data2 / scale_);
        present_all_ = true;  // the strip beyond the last whole block, too
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: side_.Activate(); break;
      case SDL_WINDOWEVENT_FOCUS_LOST: side_.Deactivate(); break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_SHOWN: present_all_ = true; break;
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
    present_all_ = true;
  }

  // Hands the form the window surface itself when its pixels are laid out
  // as the form's (32-bit 0x00RRGGBB, no locking, no scaling), so painting
  // needs no copy; otherwise the form paints into pixels of its own, which
  // Present converts into the surface.
  void PushSurface() {
    surface_ = SDL_GetWindowSurface(window_);
    direct_ = scale_ == 1 && surface_ && surface_->format->format == SDL_PIXELFORMAT_XRGB8888 &&
              !SDL_MUSTLOCK(surface_) && surface_->pitch % static_cast<int>(sizeof(TPixel)) == 0;
    if (direct_) {
      side_.SetFramebuffer(TBitmapView(static_cast<TPixel*>(surface_->pixels), surface_->w,
                                       surface_->h,
                                       surface_->pitch / static_cast<int>(sizeof(TPixel))));
    } else {
      side_.SetFramebuffer({});
    }
  }

  // Puts the written rectangles of the framebuffer on screen.
  void Present(std::vector<TRect> damage) {
    const bool all = present_all_;
    if (present_all_) {
      damage.assign(1, side_.Framebuffer().Bounds());
      present_all_ = false;
    }
    if (damage.empty() && !all) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    const TConstBitmapView fb = side_.Framebuffer();
    // The form paints into the pushed surface only while it has the client
    // area's size; otherwise into its own pixels, copied here.
    const bool direct = direct_ && surface == surface_ && surface->w == fb.Width() &&
                        surface->h == fb.Height();
    const TRect target{0, 0, surface->w / scale_, surface->h / scale_};
    if (!direct && SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    std::vector<SDL_Rect> rects;
    for (const TRect& d : damage) {
      const TRect r = Intersect(Intersect(d, fb.Bounds()), target);
      if (r.IsEmpty()) continue;
      if (!direct) CopyScaled(fb, r, surface);
      rects.push_back(SDL_Rect{static_cast<int>(r.Left * scale_), static_cast<int>(r.Top * scale_),
                               static_cast<int>(r.Width() * scale_),
                               static_cast<int>(r.Height() * scale_)});
    }
    if (all) FillBeyondBlocks(surface, rects);
    if (!direct && SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!rects.empty())
      SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }

  // Converts the framebuffer rectangle r into the surface, each pixel a
  // scale_ x scale_ block: one window row is converted from a widened row,
  // and copied to the block's other rows.
  void CopyScaled(TConstBitmapView fb, const TRect& r, SDL_Surface* surface) {
    const int bytes_per_pixel = surface->format->BytesPerPixel;
    const int window_width = static_cast<int>(r.Width()) * scale_;
    const std::size_t row_bytes = static_cast<std::size_t>(window_width) * bytes_per_pixel;
    wide_row_.resize(static_cast<std::size_t>(window_width));
    for (std::int64_t y = r.Top; y < r.Bottom; ++y) {
      const TPixel* src = fb.Row(y) + r.Left;
      const TPixel* wide = src;
      if (scale_ > 1) {
        for (int x = 0; x < window_width; ++x) wide_row_[x] = src[x / scale_];
        wide = wide_row_.data();
      }
      auto* dst = static_cast<Uint8*>(surface->pixels) + y * scale_ * surface->pitch +
                  r.Left * scale_ * bytes_per_pixel;
      SDL_ConvertPixels(window_width, 1, SDL_PIXELFORMAT_XRGB8888, wide,
                        window_width * static_cast<int>(sizeof(TPixel)), surface->format->format,
                        dst, surface->pitch);
      for (int i = 1; i < scale_; ++i) std::memcpy(dst + i * surface->pitch, dst, row_bytes);
    }
  }

  // The window pixels right of and below the last whole block, in the face
  // colour: the part of the window that has no client pixel of its own.
  void FillBeyondBlocks(SDL_Surface* surface, std::vector<SDL_Rect>& rects) {
    const int covered_w = surface->w / scale_ * scale_;
    const int covered_h = surface->h / scale_ * scale_;
    const Uint32 face = SDL_MapRGB(surface->format, clBtnFace & 0xFF, (clBtnFace >> 8) & 0xFF,
                                   (clBtnFace >> 16) & 0xFF);
    for (const SDL_Rect& strip : {SDL_Rect{covered_w, 0, surface->w - covered_w, surface->h},
                                  SDL_Rect{0, covered_h, covered_w, surface->h - covered_h}}) {
      if (strip.w <= 0 || strip.h <= 0) continue;
      SDL_FillRect(surface, &strip, face);
      rects.push_back(strip);
    }
  }

  TWindowDescription described_;
  TWindowSide& side_;
  SDL_Window* window_ = nullptr;
  int scale_ = 1;                    // window pixels a client pixel is wide and high
  bool wayland_ = false;             // SDL's wayland driver shows the window
  int pixels_w_ = 0;                 // the window's buffer as last presented (Wayland)
  int pixels_h_ = 0;
  std::vector<TPixel> wide_row_;     // one window row, before conversion
  SDL_Surface* surface_ = nullptr;  // the surface pushed to the form, if direct_
  bool direct_ = false;              // the form was handed the surface's pixels
  bool present_all_ = false;
  int exit_code_ = 0;
#if ONDAVEL_HAVE_X11
  std::optional<x11::TPointerInput> x11_pointer_;  // set when the pointer comes from X events
#endif
};

TSdlBackend::TSdlBackend() = default;
TSdlBackend::~TSdlBackend() = default;

bool TSdlBackend::Open(const TWindowDescription& window) {
  if (!window.Side) return false;
  window_ = std::make_unique<TWindow>(window);
  if (window_->Open()) return true;
  window_.reset();
  return false;
}

bool TSdlBackend::Step(bool wait) { return window_ && window_->Step(wait); }

int TSdlBackend::ExitCode() const { return window_ ? window_->ExitCode() : 1; }

}  // namespace ondavel
