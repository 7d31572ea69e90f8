// TOutputFile's opening where the system is WASI (the wasm32 build): no
// signals, no permissions, no symbolic links to follow and no temporary-name
// generator, so the picture is written to ".NAME.tmp" beside the target and
// renamed over it when complete; a failure still leaves an earlier picture.
#include "tools/render/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ondavel {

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

bool TOutputFile::SyncToDisk(std::FILE*) { return true; }  // no fsync to ask for

void TOutputFile::TemporaryGone() {}  // no signals

bool TOutputFile::PutInPlace(const std::string& temporary, const std::string& target) {
  return std::rename(temporary.c_str(), target.c_str()) == 0;
}

void TOutputFile::RemoveFile(const std::string& path) { std::remove(path.c_str()); }

}  // namespace ondavel
