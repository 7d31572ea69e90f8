// TOutputFile's opening on POSIX systems: symbolic links followed, the
// temporary file made by mkostemp with the old file's owner and permissions,
// and removed on an interrupting signal.
#include "tools/render/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <filesystem>

namespace ondavel {

namespace {

namespace fs = std::filesystem;

// The temporary file an interrupting signal must remove; a signal handler can
// use only what is set here before the file exists.
char g_temporary[PATH_MAX + 1];
volatile sig_atomic_t g_temporary_exists = 0;

void RemoveTemporaryAndDie(int signal_number) {
  if (g_temporary_exists) unlink(g_temporary);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void RemoveTemporaryOnSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporaryAndDie;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old {};
    // A signal that was ignored when we started stays ignored.
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
}

// Follows symbolic links from path to the file they end at, which need not
// exist. False with errno set when the chain cannot be followed.
bool FollowLinks(fs::path& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISLNK(st.st_mode)) return true;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return false;
    link.resize(static_cast<std::size_t>(n));
    const fs::path next(link);
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  errno = ELOOP;
  return false;
}

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

bool TOutputFile::Open(const std::string& path, std::string& error) {
  if (path == "-") {
    name_ = "standard output";
    stream_ = stdout;
    return true;
  }
  name_ = path;
  auto fail = [&](int error_number) {
    error = "cannot write " + path + ": " + Reason(error_number);
    return false;
  };

  fs::path target(path);
  if (!FollowLinks(target)) return fail(errno);
  struct stat st {};
  const bool exists = stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return fail(errno);

  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe: there is no earlier picture to keep.
    const int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    stream_ = fdopen(fd, "wb");
    if (!stream_) {
      const int e = errno;
      close(fd);
      return fail(e);
    }
    return true;
  }
  // What a plain create would refuse is refused here too, though the rename
  // would get past a file without write permission.
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return fail(errno);

  // ".NAME.XXXXXX" beside the target, the name shortened to fit.
  std::string base = target.filename().string().substr(0, 200);
  const fs::path pattern = target.parent_path() / ("." + base + ".XXXXXX");
  const std::string pattern_text = pattern.string();
  if (pattern_text.size() > PATH_MAX) return fail(ENAMETOOLONG);
  std::memcpy(g_temporary, pattern_text.c_str(), pattern_text.size() + 1);
  RemoveTemporaryOnSignals();
  const int fd = mkostemp(g_temporary, O_CLOEXEC);
  if (fd < 0) return fail(errno);
  g_temporary_exists = 1;
  temporary_ = g_temporary;
  target_ = target.string();

  // mkstemp gives 0600; the picture gets what the old file had, or what a
  // plain create gives.
  if (exists) {
    if (st.st_uid != geteuid() || st.st_gid != getegid()) {
      // Only root can give a file away; anyone may keep it in their group.
      if (fchown(fd, st.st_uid, st.st_gid) != 0) (void)!fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    }
  }
  const mode_t mode = exists ? (st.st_mode & 0777) : (0666 & ~CurrentUmask());
  stream_ = fchmod(fd, mode) == 0 ? fdopen(fd, "wb") : nullptr;
  if (!stream_) {
    const int e = errno;
    close(fd);
    Abandon();
    return fail(e);
  }
  return true;
}

bool TOutputFile::SyncToDisk(std::FILE* stream) { return fsync(fileno(stream)) == 0; }

void TOutputFile::TemporaryGone() { g_temporary_exists = 0; }

bool TOutputFile::PutInPlace(const std::string& temporary, const std::string& target) {
  return std::rename(temporary.c_str(), target.c_str()) == 0;
}

void TOutputFile::RemoveFile(const std::string& path) { unlink(path.c_str()); }

}  // namespace ondavel
