// first-frame: how long a program takes from its start to its first frame on
// screen, and its peak resident memory.
//
//   first-frame X Y W H -- PROGRAM [ARGUMENTS...]
//
// Starts PROGRAM and polls the screen rectangle (X, Y, W, H), in root-window
// pixels of $DISPLAY, until a pixel in it is not black; then ends PROGRAM by
// its pid (SIGTERM, SIGKILL after 5 s) and prints one line:
//
//   <milliseconds from start to first frame> <peak resident KiB>
//
// The peak is the program's whole life, from the kernel's accounting as
// wait4 reports it (what /usr/bin/time prints as "Maximum resident set
// size"). Exit status 2: the rectangle was not black before the start, no
// frame came within 10 s, or the program could not be started.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int Fail(const std::string& why) {
  std::fprintf(stderr, "first-frame: %s\n", why.c_str());
  return 2;
}

// True if any pixel of the rectangle has a colour other than black.
bool Lit(Display* display, int x, int y, int w, int h) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return false;
  const unsigned long colour = image->red_mask | image->green_mask | image->blue_mask;
  bool lit = false;
  for (int row = 0; row < h && !lit; ++row)
    for (int col = 0; col < w && !lit; ++col) lit = (XGetPixel(image, col, row) & colour) != 0;
  XDestroyImage(image);
  return lit;
}

// Ends the child by its pid and returns its peak resident size in KiB.
long EndAndMeasure(pid_t child) {
  kill(child, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, WNOHANG, &usage) == 0) {
    if (Clock::now() > deadline) {
      kill(child, SIGKILL);
      wait4(child, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7 || std::string(argv[5]) != "--")
    return Fail("usage: first-frame X Y W H -- PROGRAM [ARGUMENTS...]");
  const int x = std::atoi(argv[1]);
  const int y = std::atoi(argv[2]);
  const int w = std::atoi(argv[3]);
  const int h = std::atoi(argv[4]);
  if (w < 1 || h < 1) return Fail("the rectangle must be at least 1 x 1");

  Display* display = XOpenDisplay(nullptr);
  if (!display) return Fail("cannot open the display");
  if (Lit(display, x, y, w, h)) return Fail("the rectangle is not black before the start");

  const auto start = Clock::now();
  const pid_t child = fork();
  if (child < 0) return Fail("cannot fork");
  if (child == 0) {
    close(ConnectionNumber(display));
    execv(argv[6], argv + 6);
    _exit(127);
  }

  // Poll every half millisecond: often enough to see the frame within that,
  // rarely enough to leave the program and the X server their CPU.
  const auto deadline = start + std::chrono::seconds(10);
  bool shown = false;
  while (!(shown = Lit(display, x, y, w, h)) && Clock::now() < deadline) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return Fail("the program ended before its first frame");
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  const auto shown_at = Clock::now();
  const long peak_kib = EndAndMeasure(child);
  XCloseDisplay(display);
  if (!shown) return Fail("no frame within 10 s");
  std::printf("%.2f %ld\n", std::chrono::duration<double, std::milli>(shown_at - start).count(),
              peak_kib);
  return 0;
}
