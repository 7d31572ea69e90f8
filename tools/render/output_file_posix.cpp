// TOutputFile's opening on POSIX systems: symbolic links followed (but not
// another user's in a shared folder such as /tmp), the temporary file made
// by mkostemp beside the file they lead to, with the old file's owner and
// permissions, and removed on an interrupting signal.
#include "tools/render/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <filesystem>
#include <vector>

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

// Whether a link is one the kernel's guard for shared folders
// (fs.protected_symlinks) would not follow: in a sticky folder that anyone
// may write in, owned by neither that folder's owner nor the one following
// it. Anyone could have put it there, to have another user's program write
// where that user may. The guard is kept whether or not the system has it
// on, since the links here are followed by the program and not the kernel.
// False with errno set when the folder cannot be examined.
bool IsPlantedLink(const fs::path& link, uid_t link_owner, bool& planted) {
  planted = false;
  if (link_owner == geteuid()) return true;
  const fs::path folder = link.has_parent_path() ? link.parent_path() : fs::path(".");
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return false;
  planted = (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH) && link_owner != st.st_uid;
  return true;
}

// Follows symbolic links from path to the file they end at, which need not
// exist, as the kernel's own lookup would (so that the temporary file can be
// made beside that file): a part at a time, since a link among the folders
// leads elsewhere as much as one at the end. False with errno set when the
// chain cannot be followed; planted is then the link not followed
// (IsPlantedLink), if that is why.
bool FollowLinks(fs::path& path, fs::path& planted) {
  // What is left to follow, its next part first; and what has been, every
  // link in it resolved.
  std::vector<fs::path> rest(path.begin(), path.end());
  std::reverse(rest.begin(), rest.end());
  fs::path done;
  int hops = 0;
  while (!rest.empty()) {
    const fs::path part = rest.back();
    rest.pop_back();
    if (part.empty()) continue;  // after a trailing slash
    if (part == part.root_path() || part == part.root_directory()) {
      done = part;
      continue;
    }
    const fs::path next = done.empty() ? part : done / part;
    struct stat st {};
    if (lstat(next.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      // A name not taken yet (or a folder that is missing, which making the
      // file will say): the rest as it is.
      path = next;
      while (!rest.empty()) {
        path /= rest.back();
        rest.pop_back();
      }
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      done = next;
      continue;
    }
    bool refused = false;
    if (!IsPlantedLink(next, st.st_uid, refused)) return false;
    if (refused) {
      planted = next;
      errno = EACCES;
      return false;
    }
    if (++hops > 40) {
      errno = ELOOP;
      return false;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t n = readlink(next.c_str(), link.data(), link.size());
    if (n < 0) return false;
    link.resize(static_cast<std::size_t>(n));
    const fs::path to(link);
    // Its parts come next, from the root where it is absolute, else from the
    // folder the link is in.
    if (to.is_absolute()) done.clear();
    for (auto it = to.end(); it != to.begin();) rest.push_back(*--it);
  }
  path = done.empty() ? fs::path(".") : done;
  return true;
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
  fs::path planted;
  if (!FollowLinks(target, planted)) {
    if (planted.empty()) return fail(errno);
    error = "cannot write " + path + ": " + planted.string() +
            " is another user's symbolic link in a shared folder, and is not followed";
    return false;
  }
  struct stat st {};
  const bool exists = stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return fail(errno);

  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe: there is no earlier picture to keep. The links to
    // it are followed already: one put in its place since is not.
    const int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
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
