/*
 * Feeds a stream in blocks of up to 64 KiB, counting and hashing each block as it is loaded. The
 * order is Open, a first reading to the end, Rewind, a second reading, then ReadSameAgain. Rewind
 * sets the first reading's totals aside and switches to the copy if one was being made, which
 * holds only what the first reading took in.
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
#include <type_traits>

namespace ondavel {

namespace {

// Where the descriptor now reads, -1 where it cannot seek (a pipe).
long long Position(int fd) {
#ifdef _WIN32
  return _lseeki64(fd, 0, SEEK_CUR);
#else
  return lseek(fd, 0, SEEK_CUR);
#endif
}

bool SeekTo(int fd, long long position) {
#ifdef _WIN32
  return _lseeki64(fd, position, SEEK_SET) == position;
#else
  return lseek(fd, static_cast<off_t>(position), SEEK_SET) == position;
#endif
}

// Writes all of data; false with errno set.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // One call may write less than asked, so the loop advances by what was taken; the 1 GiB cap
    // keeps the count within unsigned.
    const auto n = write(fd, data, static_cast<unsigned>(size < (1u << 30) ? size : (1u << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so one is supplied for the caller's message.
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

TScriptFile::~TScriptFile() {
  // Standard input and the copy's descriptor are not owned, so neither is closed here.
  if (owned_) close(fd_);
}

bool TScriptFile::Open(const std::string& path, const std::string& picture, std::string& error) {
  name_ = path == "-" ? "standard input" : path;
  int fd = -1;
  if (path == "-") {
    fd = STDIN_FILENO;
#ifdef _WIN32
    _setmode(fd, _O_BINARY);
#endif
  } else {
#ifdef _WIN32
    // Names are UTF-8, as the program's arguments are.
    fd = _wopen(Widen(path).c_str(), _O_RDONLY | _O_BINARY);
#else
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
    if (fd < 0) {
      error = "cannot read script " + name_ + ": " + std::strerror(errno);
      return false;
    }
    owned_ = true;
  }
  fd_ = fd;
  struct stat st {};
  if (fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
    error = "cannot read script " + name_ + ": " + std::strerror(S_ISDIR(st.st_mode) ? EISDIR : errno);
    return false;
  }
  // Standard input redirected from a file may already stand past its beginning: if it is at byte
  // 100, Rewind returns to 100, not 0.
  start_ = S_ISREG(st.st_mode) ? Position(fd_) : -1;
  if (start_ >= 0) return true;
  copying_ = true;
  return copy_.Create(name_, picture, error);
}

bool TScriptFile::Rewind(std::string& error) {
  setg(nullptr, nullptr, nullptr);
  first_size_ = size_;
  first_digest_ = digest_;
  size_ = 0;
  digest_ = kDigestStart;
  if (copying_) {
    // Cleared before the second reading, or underflow would write the copy's bytes back into the
    // copy.
    copying_ = false;
    if (owned_) close(fd_);
    owned_ = false;
    fd_ = copy_.Descriptor();
    if (copy_.Rewind()) return true;
  } else if (SeekTo(fd_, start_)) {
    return true;
  }
  error = "cannot read script " + name_ + " again: " + std::strerror(errno);
  return false;
}

TScriptFile::int_type TScriptFile::underflow() {
  if (!read_error_.empty() || fd_ < 0) return traits_type::eof();
  for (;;) {
    const auto n = read(fd_, buffer_, sizeof buffer_);
    if (n > 0) {
      // The block is stored before it is handed out, so the reader never sees bytes the copy
      // lacks.
      if (copying_ && !WriteAll(copy_.Descriptor(), buffer_, static_cast<std::size_t>(n))) {
        read_error_ = "cannot keep a copy of " + name_ + ": " + std::strerror(errno);
        return traits_type::eof();
      }
      size_ += static_cast<unsigned long long>(n);
      // The cast keeps a byte such as 0xFF at 255; as a signed char it would flip the digest's
      // high bits too. The product wraps modulo 2^64.
      for (std::remove_const_t<decltype(n)> i = 0; i < n; ++i)
        digest_ = (digest_ ^ static_cast<unsigned char>(buffer_[i])) * 1099511628211ull;
      setg(buffer_, buffer_, buffer_ + n);
      return traits_type::to_int_type(buffer_[0]);
    }
    if (n == 0) return traits_type::eof();
    if (errno != EINTR) {
      read_error_ = "cannot read script " + name_ + ": " + std::strerror(errno);
      return traits_type::eof();
    }
  }
}

bool TScriptFile::ReadSameAgain() {
  // Dropping unread bytes loses nothing from the totals: if the reader stopped 10 bytes into a
  // full block, size_ already includes all 65536.
  setg(nullptr, nullptr, nullptr);
  while (underflow() != traits_type::eof()) setg(nullptr, nullptr, nullptr);
  return read_error_.empty() && size_ == first_size_ && digest_ == first_digest_;
}

}  // namespace ondavel
