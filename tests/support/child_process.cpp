/*
 * Runs a program with its stdin and stderr on pipes and its stdout in a file, under optional
 * limits. One poll loop both feeds the input and drains stderr, so neither side can block the
 * other on a full pipe. The loop ends when stderr closes; only then is the child reaped, which
 * yields its exit code, peak memory and running time.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace ondavel::test_support {

namespace {

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

TChildResult RunChild(const std::vector<std::string>& argv, const TChildOptions& options) {
  TChildResult result;
  int in_pipe[2];
  int err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(err_pipe) != 0) return result;
  // A child that stops reading must not kill the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(err_pipe[1], 2);
    // Opened before root is dropped, so the unprivileged user needs no right to create the file.
    // Exit code 126 marks a failed setup step, 127 a failed exec.
    const int out = open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0) _exit(126);
    dup2(out, 1);
    if (options.file_size_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                         static_cast<rlim_t>(options.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    // 65534 is nobody on Debian.
    if (options.drop_root && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
                                                setuid(65534) != 0))
      _exit(126);
    close(in_pipe[0]);
    // While the child held this write end itself, it would never see the end of its input.
    close(in_pipe[1]);
    close(err_pipe[0]);
    close(err_pipe[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(in_pipe[0]);
  // Likewise, read reports the end of stderr only once the parent's copy of the write end is
  // closed.
  close(err_pipe[1]);
  SetNonBlocking(in_pipe[1]);
  SetNonBlocking(err_pipe[0]);

  std::string pending = options.stdin_text;
  bool input_open = true;
  bool error_open = true;
  auto refill = [&] {
    // An empty string from the stream ends the input.
    if (pending.empty() && options.stdin_stream) pending = options.stdin_stream();
  };
  refill();
  if (pending.empty()) {
    close(in_pipe[1]);
    input_open = false;
  }

  using Clock = std::chrono::steady_clock;
  const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(options.time_limit_seconds));
  bool killed = false;
  while (error_open) {
    if (!killed && Clock::now() > deadline) {
      kill(pid, SIGKILL);
      killed = true;
    }
    // poll ignores a negative descriptor, so closed input no longer wakes the loop.
    pollfd fds[2] = {{err_pipe[0], POLLIN, 0}, {input_open ? in_pipe[1] : -1, POLLOUT, 0}};
    // Waking every 100 ms lets the deadline be checked while the child is silent.
    if (poll(fds, 2, 100) < 0 && errno != EINTR) break;
    if (fds[0].revents) {
      char buffer[4096];
      const ssize_t n = read(err_pipe[0], buffer, sizeof buffer);
      if (n > 0) {
        result.stderr_text.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EAGAIN) {
        error_open = false;
      }
    }
    if (input_open && fds[1].revents) {
      const ssize_t n = write(in_pipe[1], pending.data(), pending.size());
      if (n > 0) {
        pending.erase(0, static_cast<std::size_t>(n));
        refill();
      }
      // A partial write keeps the rest for the next round. An error such as EPIPE, from a child
      // that stopped reading, just ends the input.
      if ((n < 0 && errno != EAGAIN) || pending.empty()) {
        close(in_pipe[1]);
        input_open = false;
      }
    }
  }
  if (input_open) close(in_pipe[1]);
  close(err_pipe[0]);

  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.finished = !killed;
  result.max_rss_kib = usage.ru_maxrss;
  // A child ended by a signal leaves exit_code at its initial value.
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

}  // namespace ondavel::test_support
