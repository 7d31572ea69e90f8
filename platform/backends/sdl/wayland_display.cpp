/*
 * Gets the window's wl_display from SDL and turns the error libwayland has stored for it, an errno
 * value, into text.
 */
#include "platform/backends/sdl/wayland_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

namespace ondavel::wayland {

std::string LostConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo checks this version and fails if it is left unset.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return {};
  const int error = wl_display_get_error(info.info.wl.display);
  if (error == 0) return {};
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return std::string("Wayland display '") + (name && *name ? name : "wayland-0") + "' (" +
         std::strerror(error) + ")";
}

}  // namespace ondavel::wayland
