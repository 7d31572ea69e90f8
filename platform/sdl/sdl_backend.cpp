#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#if ONDAVEL_HAVE_X11
#include <X11/Xlib.h>
#include <unistd.h>
#endif

namespace ondavel {

namespace {

bool ToButton(Uint8 sdl_button, TMouseButton& out) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: out = mbLeft; return true;
    case SDL_BUTTON_RIGHT: out = mbRight; return true;
    case SDL_BUTTON_MIDDLE: out = mbMiddle; return true;
    default: return false;
  }
}

#if ONDAVEL_HAVE_X11
// Losing the X server is an I/O error inside Xlib, whose default handler
// prints two or three lines and exits from wherever it is. This one says it
// in one line and ends the process at once: nothing else can reach the
// display any more.
int OnDisplayLost(Display* display) {
  std::fprintf(stderr, "ondavel: lost the display %s\n", DisplayString(display));
  _exit(1);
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
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("cannot open a display");
    window_ = SDL_CreateWindow(form_.Caption.c_str(), SDL_WINDOWPOS_UNDEFINED,
                               SDL_WINDOWPOS_UNDEFINED, form_.ClientWidth(), form_.ClientHeight(),
                               SDL_WINDOW_RESIZABLE);
    if (!window_) return Fail("cannot create the window");
#if ONDAVEL_HAVE_X11
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) XSetIOErrorHandler(OnDisplayLost);
#endif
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
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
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
        ReleaseButtonsLetGo(e.motion.state, e.motion.x, e.motion.y);
        form_.MouseMove(e.motion.x, e.motion.y);
        break;
      default: break;
    }
    return true;
  }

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
      case SDL_WINDOWEVENT_SIZE_CHANGED: form_.SetClientSize(e.data1, e.data2); break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: form_.Activate(); break;
      case SDL_WINDOWEVENT_FOCUS_LOST: form_.Deactivate(); break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_SHOWN: present_all_ = true; break;
      default: break;
    }
  }

  // Copies the written rectangles of the framebuffer to the window surface
  // and shows them.
  void Present(std::vector<TRect> damage) {
    const TBitmap& fb = form_.Framebuffer();
    if (present_all_) {
      damage.assign(1, fb.Bounds());
      present_all_ = false;
    }
    if (damage.empty()) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const TRect target{0, 0, surface->w, surface->h};
    std::vector<SDL_Rect> rects;
    for (const TRect& d : damage) {
      const TRect r = Intersect(Intersect(d, fb.Bounds()), target);
      if (r.IsEmpty()) continue;
      auto* dst = static_cast<Uint8*>(surface->pixels) + r.Top * surface->pitch +
                  r.Left * surface->format->BytesPerPixel;
      SDL_ConvertPixels(static_cast<int>(r.Width()), static_cast<int>(r.Height()),
                        SDL_PIXELFORMAT_XRGB8888, fb.Row(r.Top) + r.Left,
                        fb.Width() * static_cast<int>(sizeof(TPixel)), surface->format->format,
                        dst, surface->pitch);
      rects.push_back(SDL_Rect{static_cast<int>(r.Left), static_cast<int>(r.Top),
                               static_cast<int>(r.Width()), static_cast<int>(r.Height())});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!rects.empty())
      SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }

  TForm& form_;
  SDL_Window* window_ = nullptr;
  bool present_all_ = false;
};

}  // namespace

int TSdlBackend::Run(TForm& form) {
  SdlWindow window(form);
  if (!window.Open()) return 1;
  return window.Loop();
}

}  // namespace ondavel
