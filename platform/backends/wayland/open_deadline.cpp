#include "platform/backends/wayland/open_deadline.h"

#include <sys/socket.h>

namespace ondavel::wayland {

TOpenDeadline::TOpenDeadline(int fd, std::chrono::milliseconds limit) {
  watch_ = std::thread([this, fd, limit] {
    std::unique_lock lock(mutex_);
    if (disarmed_signal_.wait_for(lock, limit, [this] { return disarmed_; })) return;
    expired_ = true;
    // Under the lock: Disarm either comes before and the socket is left
    // alone, or after and learns that it was shut.
    shutdown(fd, SHUT_RDWR);
  });
}

TOpenDeadline::~TOpenDeadline() { Disarm(); }

bool TOpenDeadline::Disarm() {
  {
    std::lock_guard lock(mutex_);
    disarmed_ = true;
  }
  disarmed_signal_.notify_one();
  if (watch_.joinable()) watch_.join();
  return expired_;
}

bool TOpenDeadline::Expired() {
  std::lock_guard lock(mutex_);
  return expired_;
}

}  // namespace ondavel::wayland
