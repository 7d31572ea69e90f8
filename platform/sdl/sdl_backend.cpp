#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if ONDAVEL_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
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
#endif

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
#if ONDAVEL_HAVE_X11
    // Before SDL starts: SDL keeps the handlers it finds and puts them back
    // when it shuts down, which is when a late error about the window shows.
    XSetIOErrorHandler(OnDisplayLost);
    previous_error_handler = XSetErrorHandler(OnProtocolError);
#endif
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("cannot open a display");
    window_ = SDL_CreateWindow(form_.Caption.c_str(), SDL_WINDOWPOS_UNDEFINED,
                               SDL_WINDOWPOS_UNDEFINED, form_.ClientWidth(), form_.ClientHeight(),
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!window_) return Fail("cannot create the window");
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
    form_.Show(w, h);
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
          form_.MouseDown(b, x.xbutton.x, x.xbutton.y);
        } else {
          form_.MouseUp(b, x.xbutton.x, x.xbutton.y);
        }
        break;
      case MotionNotify: {
        const unsigned int st = x.xmotion.state;
        ReleaseButtonsLetGo((st & Button1Mask ? SDL_BUTTON_LMASK : 0) |
                                (st & Button2Mask ? SDL_BUTTON_MMASK : 0) |
                                (st & Button3Mask ? SDL_BUTTON_RMASK : 0),
                            x.xmotion.x, x.xmotion.y);
        PointerAt(x.xmotion.x, x.xmotion.y);
        break;
      }
      case EnterNotify:
      case LeaveNotify: PointerAt(x.xcrossing.x, x.xcrossing.y); break;
      default: break;
    }
  }

  // A move, unless the pointer is where it was last seen.
  void PointerAt(int x, int y) {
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
        if (e.data1 == form_.ClientWidth() && e.data2 == form_.ClientHeight()) {
          form_.AcquireFramebuffer();
        } else {
          form_.SetClientSize(e.data1, e.data2);
        }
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
  // (32-bit 0x00RRGGBB, no locking), so painting needs no copy; otherwise a
  // bitmap of the form's own, converted into the surface when presented.
  TBitmap SurfaceFramebuffer(int w, int h) {
    surface_ = SDL_GetWindowSurface(window_);
    direct_ = surface_ && surface_->w == w && surface_->h == h &&
              surface_->format->format == SDL_PIXELFORMAT_XRGB8888 && !SDL_MUSTLOCK(surface_) &&
              surface_->pitch % static_cast<int>(sizeof(TPixel)) == 0;
    if (!direct_) return TBitmap(w, h);
    return TBitmap::View(static_cast<TPixel*>(surface_->pixels), w, h,
                         surface_->pitch / static_cast<int>(sizeof(TPixel)));
  }

  // Puts the written rectangles of the framebuffer on screen.
  void Present(std::vector<TRect> damage) {
    if (present_all_) {
      damage.assign(1, form_.Framebuffer().Bounds());
      present_all_ = false;
    }
    if (damage.empty()) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    if (direct_ && surface != surface_) {
      // SDL made a new surface, and the pixels painted went with the old one.
      form_.AcquireFramebuffer();
      damage = form_.PaintPending();
      surface = surface_;
    }
    const TBitmap& fb = form_.Framebuffer();
    const TRect target{0, 0, surface->w, surface->h};
    if (!direct_ && SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    std::vector<SDL_Rect> rects;
    for (const TRect& d : damage) {
      const TRect r = Intersect(Intersect(d, fb.Bounds()), target);
      if (r.IsEmpty()) continue;
      if (!direct_) {
        auto* dst = static_cast<Uint8*>(surface->pixels) + r.Top * surface->pitch +
                    r.Left * surface->format->BytesPerPixel;
        SDL_ConvertPixels(static_cast<int>(r.Width()), static_cast<int>(r.Height()),
                          SDL_PIXELFORMAT_XRGB8888, fb.Row(r.Top) + r.Left,
                          fb.Stride() * static_cast<int>(sizeof(TPixel)),
                          surface->format->format, dst, surface->pitch);
      }
      rects.push_back(SDL_Rect{static_cast<int>(r.Left), static_cast<int>(r.Top),
                               static_cast<int>(r.Width()), static_cast<int>(r.Height())});
    }
    if (!direct_ && SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!rects.empty())
      SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }

  TForm& form_;
  SDL_Window* window_ = nullptr;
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
