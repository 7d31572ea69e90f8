// What TOutputFile does alike on every system: completing the writing and
// giving it up. Opening, which differs, is in output_file_posix.cpp,
// output_file_wasi.cpp and output_file_win32.cpp.
#include "tools/render/output_file.h"

#include <cerrno>
#include <cstring>

namespace ondavel {

std::string TOutputFile::Reason(int error_number) {
  return std::strerror(error_number != 0 ? error_number : EIO);
}

TOutputFile::~TOutputFile() { Abandon(); }

bool TOutputFile::Commit(std::string& error) {
  auto fail = [&](int error_number) {
    error = "cannot write " + name_ + ": " + Reason(error_number);
    Abandon();
    return false;
  };
  if (!stream_) return fail(EBADF);
  if (std::fflush(stream_) != 0) return fail(errno);
  // The data reaches the disk before the name does, so that a crash leaves
  // the old picture or the new one.
  if (!temporary_.empty() && !SyncToDisk(stream_)) return fail(errno);
  std::FILE* stream = stream_;
  stream_ = nullptr;
  if (std::fclose(stream) != 0) return fail(errno);
  if (!temporary_.empty()) {
    if (!PutInPlace(temporary_, target_)) return fail(errno);
    TemporaryGone();
    temporary_.clear();
  }
  return true;
}

void TOutputFile::Abandon() {
  // Standard output is left to the C library, which closes it at exit.
  if (stream_ && stream_ != stdout) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) {
    RemoveFile(temporary_);
    TemporaryGone();
    temporary_.clear();
  }
}

}  // namespace ondavel
