/*
 * Feeds a script's bytes to a stream reader from a file descriptor, one buffer at a time, and
 * without an open descriptor reads as empty.
 */
#include "tools/render/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>

#include "platform/backends/win32/utf16.h"
#endif

#include <cerrno>
#include <cstring>

namespace ondavel {

TScriptFile::~TScriptFile() {
  if (owned_) close(fd_);
}

bool TScriptFile::Open(const std::string& path, std::string& error) {
  if (path == "-") {
    fd_ = STDIN_FILENO;
#ifdef _WIN32
    _setmode(fd_, _O_BINARY);
#endif
    return true;
  }
#ifdef _WIN32
  // Names are UTF-8, as the program's arguments are.
  fd_ = _wopen(Widen(path).c_str(), _O_RDONLY | _O_BINARY);
#else
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
  int e = errno;
  struct stat st {};
  if (fd_ >= 0) {
    // Set before the folder check, so that the destructor also closes a descriptor Open goes on to
    // refuse.
    owned_ = true;
    if (fstat(fd_, &st) != 0) {
      e = errno;
    } else if (S_ISDIR(st.st_mode)) {
      e = EISDIR;
    } else {
      return true;
    }
  }
  error = "cannot read script " + path + ": " + std::strerror(e);
  return false;
}

TScriptFile::int_type TScriptFile::underflow() {
  // Once a read has failed the stream stays at its end, and the first errno is kept.
  if (read_error_ != 0 || fd_ < 0) return traits_type::eof();
  for (;;) {
    const ssize_t n = read(fd_, buffer_, sizeof buffer_);
    if (n > 0) {
      setg(buffer_, buffer_, buffer_ + n);
      return traits_type::to_int_type(buffer_[0]);
    }
    if (n == 0) return traits_type::eof();
    // A read interrupted by a signal has not failed, so it is tried again.
    if (errno != EINTR) {
      read_error_ = errno;
      return traits_type::eof();
    }
  }
}

}  // namespace ondavel
