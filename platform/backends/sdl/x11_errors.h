// Xlib's error handlers for the SDL window on an X11 display: a lost display
// ends the program in one line, and the one late protocol error that SDL's
// own wake-up message can cause is passed over.
#pragma once

namespace ondavel::x11 {

// Before SDL starts: SDL keeps the handlers it finds and puts them back when
// it shuts down, which is when a late error about the window shows.
void InstallErrorHandlers();

}  // namespace ondavel::x11
