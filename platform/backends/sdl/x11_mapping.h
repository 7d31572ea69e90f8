// Mapping the SDL window on an X11 display without waiting for the window
// manager: SDL's own SDL_ShowWindow waits until the window manager has
// mapped it, and would wait for ever, deaf even to SIGTERM, should it never
// do so.
#pragma once

struct _XDisplay;

namespace ondavel::x11 {

// Maps the window at once, without waiting for the window manager.
void MapRaised(_XDisplay* display, unsigned long window);

}  // namespace ondavel::x11
