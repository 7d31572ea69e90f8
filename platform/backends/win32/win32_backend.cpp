// The Windows backend (win32_backend.h): a native window through the Win32
// API and GDI only, drawn from a 32-bit top-down DIB section of the client
// area's device pixels (the form's framebuffer where N = 1) in WM_PAINT, for
// the damaged rectangles only; every message waiting is handled before the
// form paints, so a burst of moves is painted once. The scale is the
// desktop's rule (desktop_scale.h): s = the window's DPI / 96, N = floor(s).
// What it does and does not do: the column "Win32" of the feature matrix in
// platform/backend.h.
#include "platform/backends/win32/win32_backend.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/desktop_scale.h"
#include "platform/presenter.h"
#include "platform/backends/win32/utf16.h"

namespace ondavel {

namespace {

constexpr wchar_t kClassName[] = L"org.ondavel.Ondavel";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kExStyle = 0;
constexpr unsigned kDefaultDpi = 96;

// A program of the window subsystem has no standard error: a failure to
// start is said in a message box.
void ShowError(const std::wstring& what) {
  std::wstring text = L"ondavel: " + what;
  const DWORD code = GetLastError();
  wchar_t* reason = nullptr;
  if (code != 0 &&
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                         FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&reason), 0, nullptr) &&
      reason) {
    text += L": ";
    text += reason;
    LocalFree(reason);
  }
  MessageBoxW(nullptr, text.c_str(), L"ondavel", MB_OK | MB_ICONERROR);
}

// The DPI functions of Windows 10, looked up at run time so that the
// program still starts (at s = 1) where they are missing.
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

struct TDpiFunctions {
  GetDpiForWindowFn get_dpi_for_window = nullptr;
  AdjustForDpiFn adjust_for_dpi = nullptr;

  TDpiFunctions() {
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
      get_dpi_for_window = reinterpret_cast<GetDpiForWindowFn>(
          reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
      adjust_for_dpi = reinterpret_cast<AdjustForDpiFn>(
          reinterpret_cast<void*>(GetProcAddress(user32, "AdjustWindowRectExForDpi")));
    }
  }

  unsigned WindowDpi(HWND window) const {
    const unsigned dpi = get_dpi_for_window ? get_dpi_for_window(window) : 0;
    return dpi ? dpi : kDefaultDpi;
  }

  // The frame Windows draws around the client area at this DPI.
  TFrameExtents Frame(unsigned dpi) const {
    RECT r{0, 0, 0, 0};
    if (!(adjust_for_dpi && adjust_for_dpi(&r, kStyle, FALSE, kExStyle, dpi)))
      AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
    return TFrameExtents{static_cast<int>(-r.left), static_cast<int>(-r.top),
                         static_cast<int>(r.right), static_cast<int>(r.bottom)};
  }
};

// The work area of a monitor: the screen less the task bar and docked bars.
TRect WorkArea(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!monitor || !GetMonitorInfoW(monitor, &info)) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    return TRect{0, 0, width, height};
  }
  const RECT& r = info.rcWork;
  return TRect{r.left, r.top, r.right, r.bottom};
}

TShiftState ButtonsDown(WPARAM keys) {
  return ButtonsIn(keys, MK_LBUTTON, MK_RBUTTON, MK_MBUTTON);
}

class TWindow {
 public:
  TWindow(const TWindowDescription& window, HINSTANCE instance, int show)
      : described_(window),
        side_(*window.Side),
        presenter_(side_),
        instance_(instance),
        show_(show) {}
  ~TWindow() {
    if (window_) DestroyWindow(window_);
    FreeDib();
    if (memory_dc_) DeleteDC(memory_dc_);
    if (own_icon_) DestroyIcon(own_icon_);
  }
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  bool Open() {
    HICON icon = static_cast<HICON>(
        LoadImageW(instance_, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    if (!icon) icon = own_icon_ = IconFromForm();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &TWindow::Procedure;
    wc.hInstance = instance_;
    wc.hIcon = icon;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.lpszClassName = kClassName;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      ShowError(L"cannot register the window class");
      return false;
    }
    memory_dc_ = CreateCompatibleDC(nullptr);
    // Where Windows places a new window, at the design size until its DPI
    // is known: a window of the default size, most of the screen, costs
    // wine a surface of that size before the first frame (at 150 % on
    // 2560 x 1600, 6 MB more at the peak than the window it becomes).
    window_ = CreateWindowExW(kExStyle, kClassName, Widen(described_.Caption).c_str(), kStyle,
                              CW_USEDEFAULT, CW_USEDEFAULT, described_.ClientWidth,
                              described_.ClientHeight, nullptr, nullptr, instance_, this);
    if (!window_ || !memory_dc_) {
      ShowError(L"cannot create the window");
      return false;
    }
    // Sized once the window exists: its DPI and its work area are those of
    // the monitor it is on. s = DPI / 96, exactly; the window opens at its
    // design size times s in device pixels, each client pixel an N x N
    // block, N = floor(s). Windows does not shrink a window to the work
    // area: s is lowered until the window and its frame at the monitor's
    // DPI fit, and the window moved to lie inside it.
    const unsigned dpi = dpi_.WindowDpi(window_);
    RECT placed_at{};
    GetWindowRect(window_, &placed_at);
    Place(PlaceNewWindow(TExactScale::ForDpi(dpi), Design(),
                         WorkArea(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST)),
                         dpi_.Frame(dpi), TPoint{placed_at.left, placed_at.top}));
    RECT client{};
    GetClientRect(window_, &client);
    client_ = TPixelSize{client.right, client.bottom};
    MakeDib(client.right, client.bottom);
    // The first resize and activation reach the form before it is shown,
    // whether or not the window system activates the new window.
    side_.Show(presenter_.ClientSize(client.right), presenter_.ClientSize(client.bottom));
    shown_ = true;
    presenter_.SetPixels(DibPixels());
    ShowWindow(window_, show_);
    return true;
  }

  bool Step(bool wait) {
    MSG msg;
    if (wait && !presenter_.Busy()) {
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got == -1) {
        ShowError(L"lost the window system");
        exit_code_ = 1;
        return false;
      }
      if (got == 0) return Quit(msg);
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return Quit(msg);
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (window_) Present();
    return true;
  }

  int ExitCode() const { return exit_code_; }

 private:
  bool Quit(const MSG& msg) {
    exit_code_ = static_cast<int>(msg.wParam);
    return false;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_NCCREATE) {
      auto* self = static_cast<TWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) return self->Handle(window, message, wp, lp);
    return DefWindowProcW(window, message, wp, lp);
  }

  LRESULT Handle(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
      case WM_PAINT: PaintWindow(window); return 0;
      case WM_ERASEBKGND: return 1;  // every pixel is painted from the DIB
      case WM_LBUTTONDOWN: ButtonDown(mbLeft, lp); return 0;
      case WM_RBUTTONDOWN: ButtonDown(mbRight, lp); return 0;
      case WM_MBUTTONDOWN: ButtonDown(mbMiddle, lp); return 0;
      case WM_LBUTTONUP: ButtonUp(mbLeft, wp, lp); return 0;
      case WM_RBUTTONUP: ButtonUp(mbRight, wp, lp); return 0;
      case WM_MBUTTONUP: ButtonUp(mbMiddle, wp, lp); return 0;
      case WM_MOUSEMOVE:
        Track(lp);
        side_.ReleaseButtonsUp(ButtonsDown(wp), last_x_, last_y_);
        side_.MouseMove(last_x_, last_y_);
        return 0;
      case WM_CAPTURECHANGED:
        // Another window took the mouse: its release will not come here.
        if (reinterpret_cast<HWND>(lp) != window)
          side_.ReleaseButtonsUp(TShiftState(), last_x_, last_y_);
        return 0;
      case WM_ACTIVATE:
        if (shown_) {
          if (LOWORD(wp) == WA_INACTIVE) {
            side_.Deactivate();
          } else {
            side_.Activate();
          }
        }
        return 0;
      case WM_SIZE:
        if (wp != SIZE_MINIMIZED && shown_) Resize(LOWORD(lp), HIWORD(lp));
        return 0;
      case WM_DPICHANGED: DpiChanged(LOWORD(wp), *reinterpret_cast<const RECT*>(lp)); return 0;
      case WM_CLOSE: DestroyWindow(window); return 0;
      case WM_DESTROY:
        window_ = nullptr;
        PostQuitMessage(0);
        return 0;
      default: return DefWindowProcW(window, message, wp, lp);
    }
  }

  void Track(LPARAM lp) {
    last_x_ = presenter_.ToClient(GET_X_LPARAM(lp));
    last_y_ = presenter_.ToClient(GET_Y_LPARAM(lp));
  }

  void ButtonDown(TMouseButton button, LPARAM lp) {
    Track(lp);
    SetCapture(window_);
    side_.MouseDown(button, last_x_, last_y_);
  }

  void ButtonUp(TMouseButton button, WPARAM wp, LPARAM lp) {
    Track(lp);
    side_.MouseUp(button, last_x_, last_y_);
    if (ButtonsDown(wp).Empty() && GetCapture() == window_) ReleaseCapture();
  }

  // A resize by the user, maximising or snapping keeps N: the form's client
  // area is the new device size over N, the rest of a block the edge.
  void Resize(int width, int height) {
    client_ = TPixelSize{width, height};
    MakeDib(width, height);
    side_.SetClientSize(presenter_.ClientSize(width), presenter_.ClientSize(height));
    presenter_.SetPixels(DibPixels());
  }

  // On a monitor of another DPI: the window keeps its logical size (its
  // device client area over the s it was shown at, which the fit may have
  // lowered), at the new DPI's s fitted to that monitor's work area with
  // its frame there, at the top-left corner Windows suggests (the user may
  // be dragging the window). Windows' own suggestion keeps the logical size
  // too, but from the old DPI, not from the s the window was shown at.
  void DpiChanged(unsigned dpi, const RECT& suggested) {
    const TScaledPlacement placed =
        PlaceMovedWindow(presenter_.ExactScale(), TExactScale::ForDpi(dpi), Design(), client_,
                         WorkArea(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST)),
                         dpi_.Frame(dpi), TPoint{suggested.left, suggested.top});
    if (IsZoomed(window_)) {
      // Maximised: it fills the new monitor, as Windows suggests, not its
      // maximised size on the old one times the new s.
      presenter_.SetScale(placed.Scale);
      SetWindowPos(window_, nullptr, suggested.left, suggested.top,
                   suggested.right - suggested.left, suggested.bottom - suggested.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (IsIconic(window_)) {
      // Minimised: the icon is not moved nor sized; the restoring WM_SIZE
      // gives the form its size at the new N.
      presenter_.SetScale(placed.Scale);
    } else {
      Place(placed);
    }
    // WM_SIZE came already where the size changed; the new N needs the
    // form's size and pixels handed over again in any case. A minimised
    // window has no client area: its restoring WM_SIZE hands them over.
    if (IsIconic(window_)) return;
    RECT client{};
    GetClientRect(window_, &client);
    Resize(client.right, client.bottom);
  }

  // The presenter's s first: the WM_SIZE that SetWindowPos sends gives the
  // form the device size over the new N.
  void Place(const TScaledPlacement& placed) {
    presenter_.SetScale(placed.Scale);
    const TRect& r = placed.Outer;
    SetWindowPos(window_, nullptr, static_cast<int>(r.Left), static_cast<int>(r.Top),
                 static_cast<int>(r.Width()), static_cast<int>(r.Height()),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // The client area the form is designed for, in logical pixels.
  TPixelSize Design() const {
    return TPixelSize{described_.ClientWidth, described_.ClientHeight};
  }

  // The window's own copy of its client area, in device pixels: the top-left
  // corner of a DIB section as wide and as high as the client area has been
  // since the last one was made, so that a live resize makes no new one
  // while the window does not grow past it.
  void MakeDib(int width, int height) {
    if (width <= 0 || height <= 0) {
      FreeDib();
      return;
    }
    if (dib_ && width <= dib_stride_ && height <= dib_rows_) {
      dib_width_ = width;
      dib_height_ = height;
      return;
    }
    const int stride = std::max(width, dib_stride_);
    const int rows = std::max(height, dib_rows_);
    FreeDib();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = stride;
    info.bmiHeader.biHeight = -rows;  // top-down: row 0 is the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dib_ = CreateDIBSection(memory_dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib_) return;  // painted in the face colour until the next size
    previous_bitmap_ = SelectObject(memory_dc_, dib_);
    bits_ = static_cast<TPixel*>(bits);
    dib_stride_ = stride;
    dib_rows_ = rows;
    dib_width_ = width;
    dib_height_ = height;
  }

  void FreeDib() {
    if (!dib_) return;
    SelectObject(memory_dc_, previous_bitmap_);
    DeleteObject(dib_);
    dib_ = nullptr;
    bits_ = nullptr;
    dib_width_ = dib_height_ = dib_stride_ = dib_rows_ = 0;
  }

  // A 32-bit DIB pixel is 0x00RRGGBB, as the form's: at N = 1 (s below 2)
  // the form paints straight into it.
  TWindowPixels DibPixels() const {
    if (!bits_) return {};
    const auto pixel_bytes = static_cast<int>(sizeof(TPixel));
    return TWindowPixels{bits_, dib_width_, dib_height_,
                         static_cast<std::ptrdiff_t>(dib_stride_) * pixel_bytes, pixel_bytes, true};
  }

  // Copies what the form painted into the DIB (unless it painted there
  // itself) and has the window repaint those rectangles.
  void Present() {
    if (!presenter_.Busy()) return;
    const TPresentation& shown = presenter_.Present(DibPixels());
    for (const TRect& r : shown.Rects) {
      const RECT w{static_cast<LONG>(r.Left), static_cast<LONG>(r.Top),
                   static_cast<LONG>(r.Right), static_cast<LONG>(r.Bottom)};
      InvalidateRect(window_, &w, FALSE);
    }
    if (shown.Whole) InvalidateRect(window_, nullptr, FALSE);
    if (!shown.Rects.empty() || shown.Whole) UpdateWindow(window_);
  }

  void PaintWindow(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    const RECT& r = ps.rcPaint;
    if (dib_) {
      BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory_dc_, r.left, r.top,
             SRCCOPY);
    } else {
      const TColor face = clBtnFace;  // 0x00BBGGRR, as GDI takes it
      HBRUSH brush = CreateSolidBrush(face);
      FillRect(dc, &r, brush);
      DeleteObject(brush);
    }
    EndPaint(window, &ps);
  }

  // The form's picture as the window's icon, where the program has no icon
  // resource.
  HICON IconFromForm() const {
    const TConstBitmapView picture = described_.Icon;
    if (picture.Width() == 0 || picture.Height() == 0) return nullptr;
    std::vector<TPixel> argb = picture.Pixels();
    for (TPixel& p : argb) p |= 0xFF000000u;  // opaque
    HBITMAP colour = CreateBitmap(picture.Width(), picture.Height(), 1, 32, argb.data());
    HBITMAP mask = CreateBitmap(picture.Width(), picture.Height(), 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = colour && mask ? CreateIconIndirect(&info) : nullptr;
    if (colour) DeleteObject(colour);
    if (mask) DeleteObject(mask);
    return icon;
  }

  TWindowDescription described_;
  TWindowSide& side_;
  TPresenter presenter_;
  HINSTANCE instance_;
  int show_;
  TDpiFunctions dpi_;
  HWND window_ = nullptr;
  HICON own_icon_ = nullptr;
  HDC memory_dc_ = nullptr;
  HBITMAP dib_ = nullptr;
  HGDIOBJ previous_bitmap_ = nullptr;
  TPixel* bits_ = nullptr;
  // The client area the form was last shown in, in device pixels (kept
  // while the window is minimised).
  TPixelSize client_;
  int dib_width_ = 0;   // the client area, in device pixels
  int dib_height_ = 0;
  int dib_stride_ = 0;  // the DIB section's own size
  int dib_rows_ = 0;
  bool shown_ = false;     // the form has had its first resize and activation
  std::int64_t last_x_ = 0;  // the pointer, in client pixels
  std::int64_t last_y_ = 0;
  int exit_code_ = 0;
};

}  // namespace

std::unique_ptr<TBackend> MakeWin32Backend() {
  // The program's own module (its icon resource), and the show state it was
  // launched with (a shortcut's "Run: maximised", start /min), as the C
  // runtime would hand them to WinMain.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
  using TBackendOfWindow = TWindowBackend<TWindow, HINSTANCE, int>;
  return std::make_unique<TBackendOfWindow>(GetModuleHandleW(nullptr), show);
}

}  // namespace ondavel
