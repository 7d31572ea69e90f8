// The form's window on a Wayland compositor, natively: see wayland_window.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/backends/wayland/buffer_pool.h"
#include "platform/backends/wayland/cursor.h"
#include "platform/backends/wayland/fractional_scale_state.h"
#include "platform/backends/wayland/open_deadline.h"
#include "platform/backends/wayland/output_scale.h"
#include "platform/backends/wayland/pointer_input.h"
#include "platform/backends/wayland/shm_buffer.h"
#include "platform/backends/wayland/toplevel_state.h"
#include "platform/presenter.h"

struct libdecor;
struct libdecor_configuration;
struct libdecor_frame;
struct wl_buffer;
struct wl_callback;
struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct wp_viewporter;

namespace ondavel::wayland {

class TWaylandWindow {
 public:
  explicit TWaylandWindow(const TWindowDescription& window);
  ~TWaylandWindow();
  TWaylandWindow(const TWaylandWindow&) = delete;
  TWaylandWindow& operator=(const TWaylandWindow&) = delete;

  TOpenResult Open();
  bool Step(bool wait);
  int ExitCode() const { return exit_code_; }

 private:
  // A seat bound, and its pointer while it has one; released with it.
  struct TSeat {
    TSeat(TWaylandWindow* window, wl_seat* seat, std::uint32_t name)
        : Window(window), Seat(seat), Name(name) {}
    ~TSeat();
    TSeat(const TSeat&) = delete;
    TSeat& operator=(const TSeat&) = delete;
    void DropPointer();

    TWaylandWindow* Window;
    wl_seat* Seat;
    std::uint32_t Name;  // the registry's
    wl_pointer* Pointer = nullptr;
    std::unique_ptr<TPointerInput> Input;
    // An entry into the window before its first frame was shown, whose
    // cursor is set once it has been (SetCursor takes its serial).
    bool CursorAwaited = false;
    // Over the window, since the entry of this serial: a new scale sets
    // the cursor again at its size.
    bool Inside = false;
    std::uint32_t EnterSerial = 0;
  };
  // An output bound; released with it.
  struct TOutput {
    TOutput(TWaylandWindow* window, wl_output* output, std::uint32_t name)
        : Window(window), Output(output), Name(name) {}
    ~TOutput();
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;

    TWaylandWindow* Window;
    wl_output* Output;
    std::uint32_t Name;  // the registry's
  };
  // A buffer made, by its id in the pool: what its release event is given.
  struct TWindowBuffer {
    TWaylandWindow* Window = nullptr;
    int Id = 0;
    std::unique_ptr<TShmBuffer> Shm;
  };

  // The registry's listener and the objects' own.
  static void Global(void* data, wl_registry* registry, std::uint32_t name,
                     const char* interface, std::uint32_t version);
  static void GlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
  static void SeatCapabilities(void* data, wl_seat* seat, std::uint32_t caps);
  static void PointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial,
                           wl_surface* surface, std::int32_t x, std::int32_t y);
  static void PointerLeave(void* data, wl_pointer* pointer, std::uint32_t serial,
                           wl_surface* surface);
  static void PointerMotion(void* data, wl_pointer* pointer, std::uint32_t time, std::int32_t x,
                            std::int32_t y);
  static void PointerButton(void* data, wl_pointer* pointer, std::uint32_t serial,
                            std::uint32_t time, std::uint32_t button, std::uint32_t state);
  static void OutputScale(void* data, wl_output* output, std::int32_t factor);
  static void SurfaceEnter(void* data, wl_surface* surface, wl_output* output);
  static void SurfaceLeave(void* data, wl_surface* surface, wl_output* output);
  static void PreferredScale(void* data, wp_fractional_scale_v1* fractional,
                             std::uint32_t scale);
  static void BufferRelease(void* data, wl_buffer* buffer);
  static void FrameDone(void* data, wl_callback* callback, std::uint32_t time);
  static void Configure(libdecor_frame* frame, libdecor_configuration* configuration,
                        void* data);
  static void Close(libdecor_frame* frame, void* data);
  static void Commit(libdecor_frame* frame, void* data);

  // Open's work once connected, under the deadline.
  TOpenResult OpenConnected();
  // Prints the line (the deadline's in place of what went wrong once it
  // has passed) and gives Failed.
  TOpenResult Fail(const std::string& what);
  std::string TimedOutLine() const;
  void AddSeat(wl_seat* seat, std::uint32_t name);
  void AddOutput(wl_output* output, std::uint32_t name);
  TOutput* FindOutput(wl_output* output);
  // Where the compositor offers both wp_fractional_scale_manager_v1 and
  // wp_viewporter: binds them, and gives the surface its viewport and its
  // fractional scale.
  void StartFractionalScale();
  // The buffer's size in device pixels: the fractional state's device size,
  // else the client size times the whole scale.
  TPixelSize BufferSize() const;
  void SetCursor(wl_pointer* pointer, std::uint32_t serial);
  // Sets the cursors awaited since an entry before the first frame showed.
  void SetAwaitedCursors();
  // Waits (block) or not for the compositor, and handles what it sent;
  // false once the connection failed.
  bool Dispatch(bool block);
  void Lost();
  // Whether a paint must wait for the compositor: a frame not yet shown, or
  // every buffer held.
  bool WaitsForCompositor();
  void FollowScale();
  void Present();
  // Commits the window's surface after a configure that Present did not
  // follow with a frame of its own.
  void CommitConfigure();
  // Damages the whole buffer last attached, which the window's surface
  // shows: the compositor composites the client area afresh with the next
  // commit.
  void DamageAttached();
  void DestroyDropped();

  TWindowDescription described_;
  TWindowSide& side_;
  TPresenter presenter_;
  TToplevelState toplevel_;
  TOutputScales scales_;
  TBufferPool pool_;
  std::map<int, std::unique_ptr<TWindowBuffer>> buffers_;

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  std::uint32_t compositor_version_ = 0;
  wl_shm* shm_ = nullptr;
  bool has_wm_base_ = false;
  // The fractional scale's globals as announced (0: not offered), bound
  // only where both are.
  std::uint32_t viewporter_name_ = 0;
  std::uint32_t fractional_manager_name_ = 0;
  wp_viewporter* viewporter_ = nullptr;
  wp_fractional_scale_manager_v1* fractional_manager_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  wp_fractional_scale_v1* fractional_ = nullptr;
  // Set where the window follows a fractional scale: its sizes and s.
  std::optional<TFractionalScaleState> fractional_state_;
  TPixelSize destination_;  // the viewport's, as last committed
  std::vector<std::unique_ptr<TSeat>> seats_;
  std::vector<std::unique_ptr<TOutput>> outputs_;
  wl_surface* surface_ = nullptr;
  libdecor* decor_ = nullptr;
  libdecor_frame* frame_ = nullptr;
  wl_callback* frame_callback_ = nullptr;
  int buffer_scale_ = 1;  // the surface's, as last committed
  int attached_width_ = 0;  // the buffer last attached, in window pixels
  int attached_height_ = 0;
  bool configured_ = false;  // a configure was acknowledged since the last commit

  std::unique_ptr<TCursor> cursor_;  // made at the first entry
  bool first_frame_shown_ = false;  // the first frame's callback came

  // While the window opens: the deadline on its waits, and whether the
  // compositor has answered the first round trip.
  TOpenDeadline* deadline_ = nullptr;
  bool answered_ = false;
  // libdecor reported an error and has dropped its plugin: its context and
  // frame are not touched again.
  bool decor_failed_ = false;

  bool closed_ = false;  // the close button, or the compositor asked
  bool failed_ = false;  // said on standard error already
  bool hung_up_ = false;  // the connection's end was seen
  int exit_code_ = 0;
};

}  // namespace ondavel::wayland
