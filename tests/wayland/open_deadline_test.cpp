// The deadline on opening the window: once it passes, a wait on the
// connection's socket wakes and finds it closed; disarmed in time, the
// socket is left alone.
#include "platform/backends/wayland/open_deadline.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace ondavel::wayland {
namespace {

using namespace std::chrono_literals;

// A connected pair of sockets: [0] the program's end, [1] the silent
// compositor's.
struct TSocketPair {
  int Fd[2] = {-1, -1};
  TSocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, Fd), 0); }
  ~TSocketPair() {
    close(Fd[0]);
    close(Fd[1]);
  }
};

TEST(OpenDeadline, PassedWakesAWaitOnTheSocketAndSaysSo) {
  TSocketPair pair;
  TOpenDeadline deadline(pair.Fd[0], 20ms);
  // As libwayland waits: without a timeout of its own (here a minute, far
  // past the deadline, so that a fault fails rather than hangs).
  pollfd fd{pair.Fd[0], POLLIN, 0};
  ASSERT_EQ(poll(&fd, 1, 60'000), 1);
  char byte = 0;
  EXPECT_EQ(recv(pair.Fd[0], &byte, 1, 0), 0);  // shut: the end of the stream
  EXPECT_TRUE(deadline.Expired());
  EXPECT_TRUE(deadline.Disarm());
  EXPECT_TRUE(deadline.Disarm());  // the same answer again
}

TEST(OpenDeadline, DisarmedInTimeLeavesTheSocketOpen) {
  TSocketPair pair;
  {
    TOpenDeadline deadline(pair.Fd[0], 60s);
    EXPECT_FALSE(deadline.Expired());
    EXPECT_FALSE(deadline.Disarm());  // at once: the watch does not wait out its minute
  }
  // Both ways still carry bytes.
  char byte = 'x';
  ASSERT_EQ(send(pair.Fd[1], &byte, 1, 0), 1);
  ASSERT_EQ(recv(pair.Fd[0], &byte, 1, 0), 1);
  ASSERT_EQ(send(pair.Fd[0], &byte, 1, 0), 1);
  EXPECT_EQ(recv(pair.Fd[1], &byte, 1, 0), 1);
}

}  // namespace
}  // namespace ondavel::wayland
