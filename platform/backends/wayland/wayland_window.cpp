// The form's window on a Wayland compositor, without SDL and without
// OpenGL: the client area is a wl_surface shown through libdecor (an
// xdg-shell toplevel whose decoration is the compositor's where it offers
// one, libdecor's own elsewhere), its pixels wl_shm buffers that the form
// paints into at scale 1 and the presenter copies its pixels into at other
// scales (presenter.h; which buffer is free and what it lacks:
// buffer_pool.h), one paint a frame (the compositor's frame callbacks), the
// pointer of every seat (pointer_input.h) with its arrow (cursor.h), and
// the scale: where the compositor offers wp_fractional_scale_manager_v1 and
// wp_viewporter, its preferred fractional scale s (fractional_scale_state.h:
// a buffer of the device size, the viewport's destination the logical size,
// buffer scale 1, each client pixel an N x N block, N = floor(s)); else the
// whole scale of the outputs the window is on (output_scale.h: buffer scale
// N, a buffer N times the client size). The loop
// sleeps on the display's file descriptor; until the first frame, for 5 s
// at most (open_deadline.h).
//
// What it does and does not do: the column "Wayland" of the feature matrix
// in platform/backend.h.
#include "platform/backends/wayland/wayland_window.h"

#include <fractional-scale-v1-client-protocol.h>
#include <libdecor.h>
#include <poll.h>
#include <sys/un.h>
#include <viewporter-client-protocol.h>
#include <wayland-client.h>
#include <xdg-shell-client-protocol.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ondavel::wayland {

namespace {

// The desktop entry's id, by which the compositor, its task bar and the
// desktop's menu know the window (and find its icon: Debian 12's protocols
// carry no window icon).
constexpr const char* kAppId = "org.ondavel.Ondavel";

// The versions bound: wl_compositor 4 for damage in buffer pixels, wl_seat
// 5 (its pointer's frame events are passed over), wl_output 3 for its
// release (2 brings the scale), wl_shm 1. Each is the lowest of the
// compositor's and these. wl_compositor's must be at least 4: on an older
// one libdecor's cairo plugin (0.1) makes a protocol error, which ends the
// connection, so the window declines there as where one is missing.
constexpr std::uint32_t kCompositorVersion = 4;
constexpr std::uint32_t kLeastCompositorVersion = 4;
constexpr std::uint32_t kSeatVersion = 5;
constexpr std::uint32_t kOutputVersion = 3;

// A proxy given back to the compositor: by its release request where its
// version has one (since `release_since`), which frees the compositor's
// side of it too, else destroyed on this side alone.
template <class T>
void ReleaseOrDestroy(T* proxy, std::uint32_t release_since, void (*release)(T*),
                      void (*destroy)(T*)) {
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(proxy)) >= release_since) {
    release(proxy);
  } else {
    destroy(proxy);
  }
}

// libdecor's error callback carries no data of its own; there is one window.
TWaylandWindow* g_window = nullptr;
void (*g_decor_error)(TWaylandWindow*, const char*) = nullptr;
// After an error libdecor (0.1) has destroyed its plugin, through which its
// context and the frame would be freed (a use after free): they are kept
// here instead, until the program ends, which follows the error at once.
// Volatile, so that the stores stay though nothing reads them: what they
// point to is still in use to a leak checker.
libdecor* volatile g_failed_decor = nullptr;
libdecor_frame* volatile g_failed_frame = nullptr;

// The user asked for an X11 window: SDL_VIDEODRIVER, the variable by which
// desktop programs are told to use X11 (XWayland's) instead of Wayland,
// names x11 in its list.
bool X11AskedFor() {
  const char* drivers = std::getenv("SDL_VIDEODRIVER");
  if (!drivers) return false;
  std::string list = std::string(",") + drivers + ",";
  // As SDL reads the names: in any case.
  std::transform(list.begin(), list.end(), list.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return list.find(",x11,") != std::string::npos;
}

std::string DisplayName() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return name && *name ? name : "wayland-0";
}

// How long the window may take to open, from the connection to its first
// frame: every wait for the compositor on the way (the round trips,
// libdecor's among them, and the first configure) ends there. A compositor
// that works answers within milliseconds (weston shows the first frame about
// 50 ms after the program starts: docs/performance.md), a hundred times that
// on a loaded machine or under a sanitizer; one that has not answered after
// five seconds is hung, and the user is told so while still waiting.
constexpr auto kOpenDeadline = std::chrono::seconds(5);

}  // namespace

TWaylandWindow::TWaylandWindow(const TWindowDescription& window)
    : described_(window),
      side_(*window.Side),
      presenter_(side_),
      toplevel_(side_, TClientSize{window.ClientWidth, window.ClientHeight}) {}

TWaylandWindow::~TWaylandWindow() {
  if (frame_callback_) wl_callback_destroy(frame_callback_);
  // The form outlives the window: it keeps no pixels of a buffer.
  for (const auto& [id, buffer] : buffers_) presenter_.Drop(buffer->Shm->View().Row(0));
  buffers_.clear();
  if (decor_failed_) {
    g_failed_decor = decor_;
    g_failed_frame = frame_;
  } else {
    if (frame_) libdecor_frame_unref(frame_);
    if (decor_) libdecor_unref(decor_);
  }
  cursor_.reset();
  if (fractional_) wp_fractional_scale_v1_destroy(fractional_);
  if (viewport_) wp_viewport_destroy(viewport_);
  if (surface_) wl_surface_destroy(surface_);
  if (fractional_manager_) wp_fractional_scale_manager_v1_destroy(fractional_manager_);
  if (viewporter_) wp_viewporter_destroy(viewporter_);
  seats_.clear();
  outputs_.clear();
  if (shm_) wl_shm_destroy(shm_);
  if (compositor_) wl_compositor_destroy(compositor_);
  if (registry_) wl_registry_destroy(registry_);
  if (display_) {
    wl_display_flush(display_);
    wl_display_disconnect(display_);
  }
  if (g_window == this) g_window = nullptr;
}

TOpenResult TWaylandWindow::Open() {
  // Without a runtime directory libwayland would print a complaint of its
  // own before failing; a relative WAYLAND_DISPLAY lies in that directory.
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  if (!name || !*name || X11AskedFor()) return TOpenResult::Declined;
  if (name[0] != '/' && (!runtime_dir || !*runtime_dir)) return TOpenResult::Declined;
  // libwayland prints a line of its own for a socket path too long for an
  // address: none is there to connect to.
  const std::string path = name[0] == '/' ? name : std::string(runtime_dir) + "/" + name;
  if (path.size() + 1 > sizeof(sockaddr_un::sun_path)) return TOpenResult::Declined;
  display_ = wl_display_connect(nullptr);
  if (!display_) return TOpenResult::Declined;

  // A compositor that took the connection and then keeps silent is the
  // user's desktop, hung: the window fails with one line naming it rather
  // than declining to SDL, whose X11 display there is that compositor's
  // own XWayland, no likelier to answer, and waited for without a deadline.
  TOpenDeadline deadline(wl_display_get_fd(display_), kOpenDeadline);
  deadline_ = &deadline;
  TOpenResult result = OpenConnected();
  // Past the deadline the connection is shut, whatever the waits made of
  // it (a decline, or a first frame just sent).
  if (deadline.Disarm() && result != TOpenResult::Failed) result = Fail(TimedOutLine());
  deadline_ = nullptr;
  return result;
}

std::string TWaylandWindow::TimedOutLine() const {
  const std::string display = "the Wayland display '" + DisplayName() + "'";
  const std::string seconds = std::to_string(kOpenDeadline.count());
  if (!answered_) return "no answer from " + display + " within " + seconds +
                         " s: its compositor is not responding";
  return display + " did not show the window within " + seconds +
         " s: its compositor is not responding";
}

TOpenResult TWaylandWindow::OpenConnected() {
  static const wl_registry_listener registry_listener{&Global, &GlobalRemove};
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &registry_listener, this);
  // The globals. What those bound say of themselves (the outputs' scales,
  // the seats' capabilities) comes before the first configure, which is
  // awaited below.
  // A socket that is no compositor's, or one that hangs up at once: none
  // to show the window on, and nothing of the form touched yet. (One that
  // says nothing is ended by the deadline.)
  if (wl_display_roundtrip(display_) < 0) return TOpenResult::Declined;
  answered_ = true;
  if (!compositor_ || !shm_ || !has_wm_base_) return TOpenResult::Declined;
  // Too old for the decoration (kLeastCompositorVersion): as none.
  if (compositor_version_ < kLeastCompositorVersion) return TOpenResult::Declined;
  // No pixels of the window's yet: the buffer pool hands the form a free
  // buffer for each frame (or its own pixels at other scales than 1), as a
  // buffer the compositor holds is never written.
  presenter_.SetPixels(TWindowPixels{});

  static const wl_surface_listener surface_listener{&SurfaceEnter, &SurfaceLeave};
  surface_ = wl_compositor_create_surface(compositor_);
  wl_surface_add_listener(surface_, &surface_listener, this);
  StartFractionalScale();

  g_window = this;
  g_decor_error = [](TWaylandWindow* window, const char* message) {
    window->decor_failed_ = true;
    if (window->failed_) return;
    // Its plugins end some messages with a newline of their own.
    std::string why = message && *message ? message : "no reason given";
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    window->Fail("the window's decoration failed: " + why);
  };
  static libdecor_interface decor_interface{};
  decor_interface.error = [](libdecor*, libdecor_error, const char* message) {
    if (g_window && g_decor_error) g_decor_error(g_window, message);
  };
  decor_ = libdecor_new(display_, &decor_interface);
  if (!decor_) return Fail("cannot start libdecor for the window's decoration");
  static libdecor_frame_interface frame_interface{};
  frame_interface.configure = &Configure;
  frame_interface.close = &Close;
  frame_interface.commit = &Commit;
  frame_interface.dismiss_popup = [](libdecor_frame*, const char*, void*) {};
  frame_ = libdecor_decorate(decor_, surface_, &frame_interface, this);
  if (!frame_) return Fail("cannot make the window's frame through libdecor");
  libdecor_frame_set_app_id(frame_, kAppId);
  libdecor_frame_set_title(frame_, described_.Caption.c_str());
  libdecor_frame_map(frame_);

  // The first configure shows the form; the first frame follows at once.
  while (!toplevel_.Shown() && !closed_ && !failed_) {
    if (!Dispatch(true)) {
      Lost();
      return TOpenResult::Failed;
    }
  }
  if (failed_) return TOpenResult::Failed;
  FollowScale();
  Present();
  CommitConfigure();
  wl_display_flush(display_);
  return failed_ ? TOpenResult::Failed : TOpenResult::Opened;
}

bool TWaylandWindow::Step(bool wait) {
  if (closed_ || failed_) return false;
  FollowScale();
  const bool idle = !presenter_.Busy() || WaitsForCompositor();
  if (!Dispatch(wait && idle)) {
    Lost();
    return false;
  }
  if (closed_ || failed_) return false;
  FollowScale();
  Present();
  CommitConfigure();
  wl_display_flush(display_);
  return !failed_;
}

void TWaylandWindow::CommitConfigure() {
  if (!configured_ || failed_) return;
  configured_ = false;
  wl_surface_commit(surface_);
}

TOpenResult TWaylandWindow::Fail(const std::string& what) {
  if (failed_) return TOpenResult::Failed;
  const std::string line = deadline_ && deadline_->Expired() ? TimedOutLine() : what;
  std::fprintf(stderr, "ondavel: %s\n", line.c_str());
  failed_ = true;
  exit_code_ = 1;
  return TOpenResult::Failed;
}

bool TWaylandWindow::Dispatch(bool block) {
  // A connection already in error is not read again (libdecor would wait on
  // it for ever).
  if (wl_display_get_error(display_) != 0) return false;
  if (block && wl_display_prepare_read(display_) == 0) {
    // Nothing queued: sleep until the compositor sends something, or until
    // what could not be sent yet can be.
    pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
    if (wl_display_flush(display_) < 0) {
      if (errno != EAGAIN) {
        wl_display_cancel_read(display_);
        return false;
      }
      fd.events |= POLLOUT;
    }
    const int ready = poll(&fd, 1, -1);
    const int poll_error = errno;
    wl_display_cancel_read(display_);
    if (ready < 0 && poll_error != EINTR) return false;
    if (ready > 0 && (fd.revents & (POLLHUP | POLLERR)) != 0) hung_up_ = true;
  }
  // libdecor reads and handles what is there, without waiting.
  if (libdecor_dispatch(decor_, 0) < 0) return false;
  if (wl_display_get_error(display_) != 0) return false;
  // The compositor's end closed without libwayland seeing an error: lost
  // all the same (else the loop would wake for ever on the hang-up).
  return !hung_up_;
}

void TWaylandWindow::Lost() {
  if (failed_) return;
  const int error = display_ ? wl_display_get_error(display_) : 0;
  Fail("lost the display: Wayland display '" + DisplayName() + "' (" +
       std::strerror(error != 0 ? error : ECONNRESET) + ")");
}

void TWaylandWindow::Global(void* data, wl_registry* registry, std::uint32_t name,
                            const char* interface, std::uint32_t version) {
  auto* self = static_cast<TWaylandWindow*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !self->compositor_) {
    self->compositor_version_ = std::min(version, kCompositorVersion);
    self->compositor_ = static_cast<wl_compositor*>(
        wl_registry_bind(registry, name, &wl_compositor_interface, self->compositor_version_));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !self->shm_) {
    self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    // libdecor binds it for the toplevel; here it is only required.
    self->has_wm_base_ = true;
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
    auto* seat = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
    self->AddSeat(seat, name);
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    auto* output = static_cast<wl_output*>(wl_registry_bind(
        registry, name, &wl_output_interface, std::min(version, kOutputVersion)));
    self->AddOutput(output, name);
  } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
    self->viewporter_name_ = name;
  } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0) {
    self->fractional_manager_name_ = name;
  }
}

void TWaylandWindow::StartFractionalScale() {
  // Both or neither: without the viewport a buffer of the device size would
  // be shown at s times the logical size; without the preferred scale there
  // is no s. A compositor that announces them after the window opened is
  // not followed: the window keeps the whole scale it opened with.
  if (viewporter_name_ == 0 || fractional_manager_name_ == 0) return;
  viewporter_ = static_cast<wp_viewporter*>(
      wl_registry_bind(registry_, viewporter_name_, &wp_viewporter_interface, 1));
  fractional_manager_ = static_cast<wp_fractional_scale_manager_v1*>(wl_registry_bind(
      registry_, fractional_manager_name_, &wp_fractional_scale_manager_v1_interface, 1));
  viewport_ = wp_viewporter_get_viewport(viewporter_, surface_);
  fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(fractional_manager_, surface_);
  static const wp_fractional_scale_v1_listener listener{&PreferredScale};
  wp_fractional_scale_v1_add_listener(fractional_, &listener, this);
  fractional_state_.emplace(TPixelSize{described_.ClientWidth, described_.ClientHeight});
}

void TWaylandWindow::PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
  auto* self = static_cast<TWaylandWindow*>(data);
  TFractionalScaleState& state = *self->fractional_state_;
  const TExactScale before = state.Scale();
  const bool changed = state.PreferredScale(scale);
  // Positions from now on are at the new s, and an arrow over the window
  // is loaded and shown at it (one still awaited is set at it anyway).
  for (const auto& seat : self->seats_) {
    if (seat->Input) seat->Input->SetScale(state.Scale(), state.Block());
    if (state.Scale() != before && seat->Inside && seat->Pointer && !seat->CursorAwaited &&
        self->first_frame_shown_)
      self->SetCursor(seat->Pointer, seat->EnterSerial);
  }
  // Shown already: the logical size stays, the form's client area follows
  // the device size (before the first configure, the opening size does).
  if (!changed || !self->toplevel_.Shown()) return;
  const TPixelSize form = state.Form();
  if (self->toplevel_.Configure(TClientSize{form.Width, form.Height}, std::nullopt))
    self->presenter_.PresentAll();
}

void TWaylandWindow::GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  auto* self = static_cast<TWaylandWindow*>(data);
  for (auto it = self->outputs_.begin(); it != self->outputs_.end(); ++it) {
    if ((*it)->Name != name) continue;
    self->scales_.Remove(name);
    self->outputs_.erase(it);
    return;
  }
  for (auto it = self->seats_.begin(); it != self->seats_.end(); ++it) {
    if ((*it)->Name != name) continue;
    // A pointer that goes away while buttons are held releases them.
    if ((*it)->Input) (*it)->Input->Leave();
    self->seats_.erase(it);
    return;
  }
}

void TWaylandWindow::AddSeat(wl_seat* seat, std::uint32_t name) {
  static const wl_seat_listener listener{&SeatCapabilities,
                                         [](void*, wl_seat*, const char*) {}};
  auto entry = std::make_unique<TSeat>(this, seat, name);
  wl_seat_add_listener(seat, &listener, entry.get());
  seats_.push_back(std::move(entry));
}

void TWaylandWindow::SeatCapabilities(void* data, wl_seat* seat, std::uint32_t caps) {
  static const wl_pointer_listener listener{
      &PointerEnter,
      &PointerLeave,
      &PointerMotion,
      &PointerButton,
      [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
      [](void*, wl_pointer*) {},
      [](void*, wl_pointer*, std::uint32_t) {},
      [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
      [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
      [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
  };
  auto* entry = static_cast<TSeat*>(data);
  const bool has_pointer = (caps & WL_SEAT_CAPABILITY_POINTER) != 0;
  if (has_pointer && !entry->Pointer) {
    entry->Pointer = wl_seat_get_pointer(seat);
    entry->Input = std::make_unique<TPointerInput>(entry->Window->side_);
    if (const auto& state = entry->Window->fractional_state_)
      entry->Input->SetScale(state->Scale(), state->Block());
    wl_pointer_add_listener(entry->Pointer, &listener, entry);
  } else if (!has_pointer && entry->Pointer) {
    entry->Input->Leave();
    entry->CursorAwaited = false;
    entry->DropPointer();
  }
}

void TWaylandWindow::TSeat::DropPointer() {
  if (Pointer)
    ReleaseOrDestroy(Pointer, WL_POINTER_RELEASE_SINCE_VERSION, &wl_pointer_release,
                     &wl_pointer_destroy);
  Pointer = nullptr;
  Inside = false;
  Input.reset();
}

TWaylandWindow::TSeat::~TSeat() {
  DropPointer();
  ReleaseOrDestroy(Seat, WL_SEAT_RELEASE_SINCE_VERSION, &wl_seat_release, &wl_seat_destroy);
}

TWaylandWindow::TOutput::~TOutput() {
  ReleaseOrDestroy(Output, WL_OUTPUT_RELEASE_SINCE_VERSION, &wl_output_release,
                   &wl_output_destroy);
}

void TWaylandWindow::PointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial,
                                  wl_surface* surface, std::int32_t x, std::int32_t y) {
  auto* seat = static_cast<TSeat*>(data);
  const bool own = surface && surface == seat->Window->surface_;
  seat->Input->Enter(own, x, y);
  seat->CursorAwaited = false;
  seat->Inside = own;
  seat->EnterSerial = serial;
  if (!own) return;
  // Loading the cursor theme reads every cursor it has (tens of
  // milliseconds): not while the compositor is showing the first frame.
  if (seat->Window->first_frame_shown_) {
    seat->Window->SetCursor(pointer, serial);
  } else {
    seat->CursorAwaited = true;
  }
}

void TWaylandWindow::PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
  auto* seat = static_cast<TSeat*>(data);
  seat->CursorAwaited = false;
  seat->Inside = false;
  seat->Input->Leave();
}

void TWaylandWindow::SetAwaitedCursors() {
  for (const auto& seat : seats_) {
    if (!seat->CursorAwaited || !seat->Pointer) continue;
    seat->CursorAwaited = false;
    SetCursor(seat->Pointer, seat->EnterSerial);
  }
}

void TWaylandWindow::PointerMotion(void* data, wl_pointer* pointer, std::uint32_t,
                                   std::int32_t x, std::int32_t y) {
  auto* seat = static_cast<TSeat*>(data);
  // A compositor that holds back frame callbacks keeps no moving pointer
  // without its arrow.
  if (seat->CursorAwaited) {
    seat->CursorAwaited = false;
    seat->Window->SetCursor(pointer, seat->EnterSerial);
  }
  seat->Input->Motion(x, y);
}

void TWaylandWindow::PointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t,
                                   std::uint32_t button, std::uint32_t state) {
  static_cast<TSeat*>(data)->Input->Button(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
}

void TWaylandWindow::SetCursor(wl_pointer* pointer, std::uint32_t serial) {
  if (!cursor_)
    cursor_ = std::make_unique<TCursor>(compositor_, compositor_version_, shm_,
                                        fractional_state_ ? viewporter_ : nullptr);
  cursor_->Set(pointer, serial,
               fractional_state_ ? fractional_state_->Scale()
                                 : TExactScale::ForWhole(presenter_.Scale()));
}

void TWaylandWindow::AddOutput(wl_output* output, std::uint32_t name) {
  static const wl_output_listener listener{
      [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
         const char*, const char*, std::int32_t) {},
      [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
      [](void*, wl_output*) {},
      &OutputScale,
      [](void*, wl_output*, const char*) {},
      [](void*, wl_output*, const char*) {},
  };
  auto entry = std::make_unique<TOutput>(this, output, name);
  wl_output_add_listener(output, &listener, entry.get());
  scales_.Add(name);
  outputs_.push_back(std::move(entry));
}

TWaylandWindow::TOutput* TWaylandWindow::FindOutput(wl_output* output) {
  for (const auto& o : outputs_)
    if (o->Output == output) return o.get();
  return nullptr;
}

void TWaylandWindow::OutputScale(void* data, wl_output*, std::int32_t factor) {
  auto* output = static_cast<TOutput*>(data);
  output->Window->scales_.SetScale(output->Name, factor);
}

// Enter and leave name the outputs as bound here; libdecor's own bindings
// of the same outputs are not known here and are passed over.
void TWaylandWindow::SurfaceEnter(void* data, wl_surface*, wl_output* output) {
  auto* self = static_cast<TWaylandWindow*>(data);
  if (const TOutput* o = self->FindOutput(output)) self->scales_.Enter(o->Name);
}

void TWaylandWindow::SurfaceLeave(void* data, wl_surface*, wl_output* output) {
  auto* self = static_cast<TWaylandWindow*>(data);
  if (const TOutput* o = self->FindOutput(output)) self->scales_.Leave(o->Name);
}

void TWaylandWindow::Configure(libdecor_frame* frame, libdecor_configuration* configuration,
                               void* data) {
  auto* self = static_cast<TWaylandWindow*>(data);
  std::optional<TClientSize> size;
  int width = 0;
  int height = 0;
  if (libdecor_configuration_get_content_size(configuration, frame, &width, &height))
    size = TClientSize{width, height};
  std::optional<bool> active;
  libdecor_window_state state = LIBDECOR_WINDOW_STATE_NONE;
  if (libdecor_configuration_get_window_state(configuration, &state))
    active = (state & LIBDECOR_WINDOW_STATE_ACTIVE) != 0;
  // At a fractional scale the configured size is the logical one; the
  // form's client area is its device size over N.
  TFractionalScaleState* fractional =
      self->fractional_state_ ? &*self->fractional_state_ : nullptr;
  if (fractional) {
    fractional->Configure(size ? size->Width : 0, size ? size->Height : 0);
    const TPixelSize form = fractional->Form();
    size = TClientSize{form.Width, form.Height};
  }
  if (self->toplevel_.Configure(size, active)) self->presenter_.PresentAll();
  const TClientSize now =
      fractional ? TClientSize{fractional->Logical().Width, fractional->Logical().Height}
                 : self->toplevel_.Size();
  libdecor_state* committed = libdecor_state_new(now.Width, now.Height);
  libdecor_frame_commit(frame, committed, configuration);
  libdecor_state_free(committed);
  // What was acknowledged (the window's geometry, the decoration's
  // subsurfaces and their input regions) takes effect with the window's
  // next commit, which follows in this turn of the loop even when there is
  // nothing to paint.
  self->configured_ = true;
}

void TWaylandWindow::Close(libdecor_frame*, void* data) {
  static_cast<TWaylandWindow*>(data)->closed_ = true;
}

// libdecor's own decoration, drawn in subsurfaces, shows with the window's
// next commit. The client area is damaged in it too: libdecor 0.1.1's cairo
// plugin gives each subsurface's redraw the damage of the redraw before it,
// and its shadow lies over the client area. Redrawn at the output's scale N
// once it has entered the output (after the first frame has shown), the
// shadow's buffer is N times as large each way, but damaged only as far as
// the scale-1 buffer reached (the top left quarter at N = 2); the compositor
// could keep the rest of the client area's edge as it composited it under
// the scale-1 shadow, stretched and blended one device pixel into the
// client area. The buffer damaged is the one the surface shows, unwritten
// since it was attached (only Present writes a buffer, and attaches it).
void TWaylandWindow::Commit(libdecor_frame*, void* data) {
  auto* self = static_cast<TWaylandWindow*>(data);
  self->DamageAttached();
  wl_surface_commit(self->surface_);
}

void TWaylandWindow::DamageAttached() {
  if (attached_width_ == 0 || attached_height_ == 0) return;
  if (compositor_version_ >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
    wl_surface_damage_buffer(surface_, 0, 0, attached_width_, attached_height_);
  } else {
    // In the surface's units, client pixels.
    wl_surface_damage(surface_, 0, 0, attached_width_ / buffer_scale_,
                      attached_height_ / buffer_scale_);
  }
}

void TWaylandWindow::FollowScale() {
  if (fractional_state_) {
    presenter_.SetScale(fractional_state_->Block());
    return;
  }
  // A compositor without wl_surface.set_buffer_scale takes every buffer at
  // scale 1.
  if (compositor_version_ < WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
    presenter_.SetScale(1);
    return;
  }
  const TClientSize size = toplevel_.Size();
  presenter_.SetScale(FittingBufferScale(scales_.Scale(), size.Width, size.Height));
}

TPixelSize TWaylandWindow::BufferSize() const {
  if (fractional_state_) return fractional_state_->Device();
  const int n = presenter_.Scale();
  const TClientSize size = toplevel_.Size();
  return TPixelSize{size.Width * n, size.Height * n};
}

bool TWaylandWindow::WaitsForCompositor() {
  if (frame_callback_) return true;
  const TPixelSize size = BufferSize();
  const bool none = pool_.Pick(size.Width, size.Height) == TBufferPool::kNone;
  DestroyDropped();
  return none;
}

void TWaylandWindow::BufferRelease(void* data, wl_buffer*) {
  auto* buffer = static_cast<TWindowBuffer*>(data);
  TWaylandWindow* self = buffer->Window;
  self->pool_.Released(buffer->Id);
  self->DestroyDropped();  // may be this very buffer
}

void TWaylandWindow::FrameDone(void* data, wl_callback* callback, std::uint32_t) {
  auto* self = static_cast<TWaylandWindow*>(data);
  wl_callback_destroy(callback);
  if (self->frame_callback_ == callback) self->frame_callback_ = nullptr;
  if (!self->first_frame_shown_) {
    self->first_frame_shown_ = true;
    self->SetAwaitedCursors();
  }
}

void TWaylandWindow::DestroyDropped() {
  for (const int id : pool_.TakeDropped()) {
    const auto it = buffers_.find(id);
    if (it == buffers_.end()) continue;
    presenter_.Drop(it->second->Shm->View().Row(0));
    buffers_.erase(it);
  }
}

// Paints what is pending into a free buffer, brought up to date first, and
// attaches it with the painted rectangles as damage; the next paint waits
// for the compositor's frame callback.
void TWaylandWindow::Present() {
  if (!toplevel_.Shown() || frame_callback_ || !presenter_.Busy()) return;
  const int n = presenter_.Scale();
  const TPixelSize size = BufferSize();
  const int width = size.Width;
  const int height = size.Height;
  int id = pool_.Pick(width, height);
  DestroyDropped();
  if (id == TBufferPool::kNone) return;
  if (id == TBufferPool::kNew) {
    std::string why;
    std::unique_ptr<TShmBuffer> shm = TShmBuffer::Make(shm_, width, height, why);
    if (!shm) {
      Fail("cannot make the window's buffer: " + why);
      return;
    }
    static const wl_buffer_listener listener{&BufferRelease};
    id = pool_.Add(width, height);
    auto entry = std::make_unique<TWindowBuffer>();
    entry->Window = this;
    entry->Id = id;
    entry->Shm = std::move(shm);
    wl_buffer_add_listener(entry->Shm->Buffer(), &listener, entry.get());
    buffers_[id] = std::move(entry);
  }
  const TShmBuffer& buffer = *buffers_.at(id)->Shm;
  const std::vector<TRect> damage = pool_.Paint(id, presenter_, buffer.View());
  if (damage.empty()) return;
  for (const TRect& r : damage) {
    if (compositor_version_ >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
      wl_surface_damage_buffer(surface_, static_cast<std::int32_t>(r.Left),
                               static_cast<std::int32_t>(r.Top),
                               static_cast<std::int32_t>(r.Width()),
                               static_cast<std::int32_t>(r.Height()));
    } else {
      // In the surface's units, client pixels.
      wl_surface_damage(surface_, static_cast<std::int32_t>(r.Left / n),
                        static_cast<std::int32_t>(r.Top / n),
                        static_cast<std::int32_t>((r.Width() + n - 1) / n),
                        static_cast<std::int32_t>((r.Height() + n - 1) / n));
    }
  }
  if (fractional_state_) {
    // Buffer scale 1, the device size shown at the logical size: 1:1.
    const TPixelSize logical = fractional_state_->Logical();
    if (destination_ != logical) {
      wp_viewport_set_destination(viewport_, logical.Width, logical.Height);
      destination_ = logical;
    }
    fractional_state_->Shown();
  } else if (buffer_scale_ != n &&
             compositor_version_ >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
    wl_surface_set_buffer_scale(surface_, n);
    buffer_scale_ = n;
  }
  wl_surface_attach(surface_, buffer.Buffer(), 0, 0);
  attached_width_ = width;
  attached_height_ = height;
  static const wl_callback_listener frame_listener{&FrameDone};
  frame_callback_ = wl_surface_frame(surface_);
  wl_callback_add_listener(frame_callback_, &frame_listener, this);
  wl_surface_commit(surface_);
  configured_ = false;
}

}  // namespace ondavel::wayland
