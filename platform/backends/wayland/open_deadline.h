// A deadline on the waits for the compositor while the window opens.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ondavel::wayland {

// A compositor that accepted the connection and then answers nothing (a
// hung one), or answers the round trips but never configures the window,
// would leave the program waiting without a word: libwayland's and
// libdecor's waits have no timeout of their own. From its making until
// Disarm, this watches the connection's socket; once the time given has
// passed it shuts the socket down, so that every wait on it, also one
// inside libdecor, wakes and finds the connection closed.
class TOpenDeadline {
 public:
  TOpenDeadline(int fd, std::chrono::milliseconds limit);
  ~TOpenDeadline();  // disarms
  TOpenDeadline(const TOpenDeadline&) = delete;
  TOpenDeadline& operator=(const TOpenDeadline&) = delete;

  // Stops the watch (once; later calls give the same answer). True when the
  // time had passed first: the socket is shut down.
  bool Disarm();
  // Whether the time has passed (before Disarm).
  bool Expired();

 private:
  std::mutex mutex_;
  std::condition_variable disarmed_signal_;
  bool disarmed_ = false;
  bool expired_ = false;
  std::thread watch_;
};

}  // namespace ondavel::wayland
