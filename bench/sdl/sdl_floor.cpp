// sdl-floor: the least an SDL2 program does to show a window: open one of the
// main window's client size (558 x 630), present one frame in the window's
// face colour through the window surface (as the program does), and wait
// until it is closed, with the window surface in plain memory on X11 as the
// program asks for it there (on Wayland SDL's texture, as for the program).
// The floor for start-up time and memory.
#include <SDL.h>

#include <cstdio>
#include <cstring>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "sdl-floor: cannot open a display: %s\n", SDL_GetError());
    return 1;
  }
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* window = SDL_CreateWindow("sdl-floor", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, 558, 630, SDL_WINDOW_RESIZABLE);
  if (!window) {
    std::fprintf(stderr, "sdl-floor: cannot create the window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xF0, 0xF0, 0xF0));
    SDL_UpdateWindowSurface(window);
  }
  SDL_Event event;
  while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
