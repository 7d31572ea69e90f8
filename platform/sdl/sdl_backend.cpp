#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/desktop_scale.h"

#if ONDAVEL_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xresource.h>
#include <unistd.h>
#endif

namespace ondavel {

namespace {

// Without a reachable display SDL falls back to its offscreen or dummy video
// driver and runs a window that nobody can see. Unless SDL_VIDEODRIVER says
// otherwise, only the drivers that show a window are tried. Wayland is tried
// only where a compositor can be looked for: without a runtime directory
// libwayland prints a complaint of its own to stderr.
void ChooseVisibleVideoDrivers() {
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER)) return;
  const bool wayland = std::getenv("WAYLAND_DISPLAY") || std::getenv("XDG_RUNTIME_DIR");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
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

// Division rounding towards minus infinity: the client pixel that a window
// pixel lies in, also left of or above the window while the mouse is captured.
int FloorDiv(int value, int divisor) {
  const int q = value / divisor;
  return (value % divisor != 0 && value < 0) ? q - 1 : q;
}

bool ToButton(Uint8 sdl_button, TMouseButton& out) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: out = mbLeft; return true;
    case SDL_BUTTON_RIGHT: out = mbRight; return true;
    case SDL_BUTTON_MIDDLE: out = mbMiddle; return true;
    default: return false;
  }
}

#if ONDAVEL_HAVE_X11
bool ToButton(unsigned int x11_button, TMouseButton& out) {
  switch (x11_button) {
    case Button1: out = mbLeft; return true;
    case Button2: out = mbMiddle; return true;
    case Button3: out = mbRight; return true;
    default: return false;
  }
}

// Losing the X server is an I/O error inside Xlib, whose default handler
// prints two or three lines and exits from wherever it is. This one says it
// in one line and ends the process at once: nothing else can reach the
// display any more.
int OnDisplayLost(Display* display) {
  std::fprintf(stderr, "ondavel: lost the display %s\n", DisplayString(display));
  _exit(1);
}

XErrorHandler previous_error_handler = nullptr;

// SDL wakes its waiting event loop with a message sent to the window over a
// second connection. When the window closes, that message can reach the
// server after the window is gone, and Xlib's default handler would end the
// program with an error about a window it no longer needs. Only that error
// is passed over; any other goes to the handler there was before.
int OnProtocolError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previous_error_handler ? previous_error_handler(display, error) : 0;
}

// The desktop's scale for this X display: GDK_SCALE, else the Xft.dpi
// resource that the desktop keeps on the root window (as `xrdb` sets it).
int X11DesktopScale(Display* display) {
  std::string dpi;
  if (const char* resources = XResourceManagerString(display)) {
    XrmInitialize();
    if (XrmDatabase db = XrmGetStringDatabase(resources)) {
      char* type = nullptr;
      XrmValue value;
      if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
        dpi.assign(value.addr, value.size > 0 ? value.size - 1 : 0);
      XrmDestroyDatabase(db);
    }
  }
  return DesktopScale(std::getenv("GDK_SCALE"), dpi.empty() ? nullptr : dpi.c_str());
}
#endif

// The window shows every client pixel as a scale_ x scale_ block (scale_ is
// 1 unless an X11 desktop asks for more): the form, its layout and its
// pictures keep their own size, the window is scale_ times larger, and the
// pointer is mapped back to client pixels. Window pixels beyond the last
// whole block on the right and at the bottom show the face colour.
class SdlWindow {
 public:
  explicit SdlWindow(TForm& form) : form_(form) {}
  ~SdlWindow() {
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  bool Open() {
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The window surface as plain memory put on screen rectangle by
    // rectangle (X shared-memory images on X11), not an OpenGL texture that
    // is uploaded and swapped whole: a drag step then shows just the strip
    // and the sum view, and start-up needs a fraction of the time and memory.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ChooseVisibleVideoDrivers();
    NameWindowClass();
#if ONDAVEL_HAVE_X11
    // Before SDL starts: SDL keeps the handlers it finds and puts them back
    // when it shuts down, which is when a late error about the window shows.
    XSetIOErrorHandler(OnDisplayLost);
    previous_error_handler = XSetErrorHandler(OnProtocolError);
#endif
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "ondavel: %s\n", NoDisplayMessage().c_str());
      return false;
    }
    window_ = SDL_CreateWindow(form_.Caption.c_str(), SDL_WINDOWPOS_UNDEFINED,
                               SDL_WINDOWPOS_UNDEFINED, form_.ClientWidth(), form_.ClientHeight(),
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!window_) return Fail("cannot create the window");
    SetIcon();
    form_.SetFramebufferSource([this](int w, int h) { return SurfaceFramebuffer(w, h); });
#if ONDAVEL_HAVE_X11
    // Under X11 the pointer is read from the X events themselves. SDL drops
    // a motion to the place where the pointer entered the window (it takes
    // the crossing as the last position first), so a drag that comes back
    // into the window in one jump and stops there would never arrive; and
    // its button events carry that stale position.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
      x11_window_ = info.info.x11.window;
      scale_ = X11DesktopScale(info.info.x11.display);
      if (scale_ > 1) {
        // Placed anew, where SDL puts a new window of this size: centred.
        SDL_SetWindowSize(window_, form_.ClientWidth() * scale_, form_.ClientHeight() * scale_);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      }
      SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
      // Mapped here rather than by SDL, which then waits for the window
      // manager to map the window and would wait for ever, deaf even to
      // SIGTERM, should it never do so. SDL learns of the mapping from the
      // event that follows.
      XMapRaised(info.info.x11.display, info.info.x11.window);
      XFlush(info.info.x11.display);
    }
#endif
    if (!x11_window_) SDL_ShowWindow(window_);
    return true;
  }

  int Loop() {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // The first activation reaches the form before its first paint, whether
    // or not the window system activates a new window.
    form_.Show(w / scale_, h / scale_);
    for (;;) {
      SDL_Event event;
      if (!form_.HasPendingPaint() && !present_all_) {
        if (!SDL_WaitEvent(&event)) {
          std::fprintf(stderr, "ondavel: lost the display: %s\n", SDL_GetError());
          return 1;
        }
        if (!Handle(event)) return 0;
      }
      while (SDL_PollEvent(&event))
        if (!Handle(event)) return 0;
      Present(form_.PaintPending());
    }
  }

 private:
  bool Fail(const char* what) {
    std::fprintf(stderr, "ondavel: %s: %s\n", what, SDL_GetError());
    return false;
  }

  // The form's icon, for the window manager and the task bar (_NET_WM_ICON
  // under X11). A window without one simply shows the desktop's default.
  void SetIcon() {
    const TBitmap& icon = form_.Icon;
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
      case SDL_QUIT: return false;
      case SDL_WINDOWEVENT: HandleWindowEvent(e.window); break;
#if ONDAVEL_HAVE_X11
      case SDL_SYSWMEVENT:
        if (e.syswm.msg->subsystem == SDL_SYSWM_X11) HandleX11Pointer(e.syswm.msg->msg.x11.event);
        break;
#endif
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (x11_window_) break;
        TMouseButton b;
        if (!ToButton(e.button.button, b)) break;
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          form_.MouseDown(b, e.button.x, e.button.y);
        } else {
          form_.MouseUp(b, e.button.x, e.button.y);
        }
        break;
      }
      case SDL_MOUSEMOTION:
        if (x11_window_) break;
        ReleaseButtonsLetGo(e.motion.state, e.motion.x, e.motion.y);
        form_.MouseMove(e.motion.x, e.motion.y);
        break;
      default: break;
    }
    return true;
  }

#if ONDAVEL_HAVE_X11
  // Pointer events of the window, in its own coordinates (while the mouse is
  // captured, X reports every pointer event to the capturing window). A
  // crossing tells where the pointer now is, like a motion. A busy server
  // can leave out motions, yet a press or release still says where the
  // pointer is: a move to there is delivered first, so a drag always ends
  // where the button went up.
  void HandleX11Pointer(const XEvent& x) {
    if (x.xany.window != x11_window_) return;
    TMouseButton b;
    switch (x.type) {
      case ButtonPress:
      case ButtonRelease:
        if (!ToButton(x.xbutton.button, b)) break;
        PointerAt(x.xbutton.x, x.xbutton.y);
        if (x.type == ButtonPress) {
          form_.MouseDown(b, pointer_x_, pointer_y_);
        } else {
          form_.MouseUp(b, pointer_x_, pointer_y_);
        }
        break;
      case MotionNotify: {
        const unsigned int st = x.xmotion.state;
        ReleaseButtonsLetGo((st & Button1Mask ? SDL_BUTTON_LMASK : 0) |
                                (st & Button2Mask ? SDL_BUTTON_MMASK : 0) |
                                (st & Button3Mask ? SDL_BUTTON_RMASK : 0),
                            FloorDiv(x.xmotion.x, scale_), FloorDiv(x.xmotion.y, scale_));
        PointerAt(x.xmotion.x, x.xmotion.y);
        break;
      }
      case EnterNotify:
      case LeaveNotify: PointerAt(x.xcrossing.x, x.xcrossing.y); break;
      default: break;
    }
  }

  // The pointer at window pixel (window_x, window_y): a move to its client
  // pixel, unless the pointer is in the client pixel where it was last seen.
  void PointerAt(int window_x, int window_y) {
    const int x = FloorDiv(window_x, scale_);
    const int y = FloorDiv(window_y, scale_);
    if (seen_pointer_ && x == pointer_x_ && y == pointer_y_) return;
    seen_pointer_ = true;
    pointer_x_ = x;
    pointer_y_ = y;
    form_.MouseMove(x, y);
  }
#endif

  // A release can be lost (the grab broken by the window system); a move
  // that reports a button up ends what the form still believes held.
  void ReleaseButtonsLetGo(Uint32 state, int x, int y) {
    const TShiftState held = form_.HeldButtons();
    if (held.Contains(ssLeft) && !(state & SDL_BUTTON_LMASK)) form_.MouseUp(mbLeft, x, y);
    if (held.Contains(ssRight) && !(state & SDL_BUTTON_RMASK)) form_.MouseUp(mbRight, x, y);
    if (held.Contains(ssMiddle) && !(state & SDL_BUTTON_MMASK)) form_.MouseUp(mbMiddle, x, y);
  }

  void HandleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        // SDL drops the window surface on every change of size, so it is
        // taken again even where the client size ends as it was.
        if (e.data1 / scale_ == form_.ClientWidth() && e.data2 / scale_ == form_.ClientHeight()) {
          form_.AcquireFramebuffer();
        } else {
          form_.SetClientSize(e.data1 / scale_, e.data2 / scale_);
        }
        present_all_ = true;  // the strip beyond the last whole block, too
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: form_.Activate(); break;
      case SDL_WINDOWEVENT_FOCUS_LOST: form_.Deactivate(); break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_SHOWN: present_all_ = true; break;
      default: break;
    }
  }

  // The window surface itself when its pixels are laid out as the form's
  // (32-bit 0x00RRGGBB, no locking, no scaling), so painting needs no copy;
  // otherwise a bitmap of the form's own, converted into the surface when
  // presented.
  TBitmap SurfaceFramebuffer(int w, int h) {
    surface_ = SDL_GetWindowSurface(window_);
    direct_ = scale_ == 1 && surface_ && surface_->w == w && surface_->h == h &&
              surface_->format->format == SDL_PIXELFORMAT_XRGB8888 && !SDL_MUSTLOCK(surface_) &&
              surface_->pitch % static_cast<int>(sizeof(TPixel)) == 0;
    if (!direct_) return TBitmap(w, h);
    return TBitmap::View(static_cast<TPixel*>(surface_->pixels), w, h,
                         surface_->pitch / static_cast<int>(sizeof(TPixel)));
  }

  // Puts the written rectangles of the framebuffer on screen.
  void Present(std::vector<TRect> damage) {
    const bool all = present_all_;
    if (present_all_) {
      damage.assign(1, form_.Framebuffer().Bounds());
      present_all_ = false;
    }
    if (damage.empty() && !all) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    if (direct_ && surface != surface_) {
      // SDL made a new surface, and the pixels painted went with the old one.
      form_.AcquireFramebuffer();
      damage = form_.PaintPending();
      surface = surface_;
    }
    const TBitmap& fb = form_.Framebuffer();
    const TRect target{0, 0, surface->w / scale_, surface->h / scale_};
    if (!direct_ && SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    std::vector<SDL_Rect> rects;
    for (const TRect& d : damage) {
      const TRect r = Intersect(Intersect(d, fb.Bounds()), target);
      if (r.IsEmpty()) continue;
      if (!direct_) CopyScaled(fb, r, surface);
      rects.push_back(SDL_Rect{static_cast<int>(r.Left * scale_), static_cast<int>(r.Top * scale_),
                               static_cast<int>(r.Width() * scale_),
                               static_cast<int>(r.Height() * scale_)});
    }
    if (all) FillBeyondBlocks(surface, rects);
    if (!direct_ && SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!rects.empty())
      SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }

  // Converts the framebuffer rectangle r into the surface, each pixel a
  // scale_ x scale_ block: one window row is converted from a widened row,
  // and copied to the block's other rows.
  void CopyScaled(const TBitmap& fb, const TRect& r, SDL_Surface* surface) {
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

  TForm& form_;
  SDL_Window* window_ = nullptr;
  int scale_ = 1;                    // window pixels a client pixel is wide and high
  std::vector<TPixel> wide_row_;     // one window row, before conversion
  SDL_Surface* surface_ = nullptr;  // the surface the form paints into, if direct_
  unsigned long x11_window_ = 0;     // set when the pointer comes from X events
  bool seen_pointer_ = false;        // where the X events last put the pointer
  int pointer_x_ = 0;
  int pointer_y_ = 0;
  bool direct_ = false;
  bool present_all_ = false;
};

}  // namespace

int TSdlBackend::Run(TForm& form) {
  SdlWindow window(form);
  if (!window.Open()) return 1;
  return window.Loop();
}

}  // namespace ondavel
