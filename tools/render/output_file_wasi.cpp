// TOutputFile where the system is WASI (the wasm32 build): no signals, no
// permissions, no symbolic links to follow and no temporary-name generator,
// so the picture is written to ".NAME.tmp" beside the target and renamed
// over it when complete; a failure still leaves an earlier picture as it was.
#include "tools/render/output_file.h"

#include <cerrno>
#include <cstring>

namespace ondavel {

namespace {

std::string Reason(int error_number) { return std::strerror(error_number != 0 ? error_number : EIO); }

}  // namespace

TOutputFile::~TOutputFile() { Abandon(); }

bool TOutputFile::Open(const std::string& path, std::string& error) {
  name_ = path == "-" ? "standard output" : path;
  if (path == "-") {
    stream_ = stdout;
    return true;
  }
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  temporary_ = folder + "." + base.substr(0, 200) + ".tmp";
  target_ = path;
  stream_ = std::fopen(temporary_.c_str(), "wb");
  if (!stream_) {
    error = "cannot write " + path + ": " + Reason(errno);
    temporary_.clear();
    return false;
  }
  return true;
}

bool TOutputFile::Commit(std::string& error) {
  auto fail = [&](int error_number) {
    error = "cannot write " + name_ + ": " + Reason(error_number);
    Abandon();
    return false;
  };
  if (!stream_) return fail(EBADF);
  if (std::fflush(stream_) != 0) return fail(errno);
  std::FILE* stream = stream_;
  stream_ = nullptr;
  if (std::fclose(stream) != 0) return fail(errno);
  if (!temporary_.empty()) {
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(errno);
    temporary_.clear();
  }
  return true;
}

void TOutputFile::Abandon() {
  if (stream_ && stream_ != stdout) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) {
    std::remove(temporary_.c_str());
    temporary_.clear();
  }
}

}  // namespace ondavel
