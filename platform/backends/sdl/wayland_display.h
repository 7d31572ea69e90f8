// What the SDL window learns through libwayland itself on a Wayland display:
// whether the compositor's connection has failed. Built only where
// libwayland-client is (ONDAVEL_HAVE_WAYLAND).
#pragma once

#include <string>

struct SDL_Window;

namespace ondavel::wayland {

// SDL answers a failed connection (the compositor ended, or it closed the
// connection for an error) with a request to quit, like a click on the
// window's close button. Returns why the connection of the window's display
// failed, in a few words naming the display; empty while it works.
std::string LostConnection(SDL_Window* window);

}  // namespace ondavel::wayland
