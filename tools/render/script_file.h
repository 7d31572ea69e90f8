// The script's bytes, from a file or standard input, as a stream that keeps
// the reason a read failed (an std::istream only says that it did).
#pragma once

#include <streambuf>
#include <string>

namespace ondavel {

class TScriptFile : public std::streambuf {
 public:
  TScriptFile() = default;
  ~TScriptFile() override;
  TScriptFile(const TScriptFile&) = delete;
  TScriptFile& operator=(const TScriptFile&) = delete;

  // "-" is standard input. False with a one-line error when the file cannot
  // be opened for reading or is a folder.
  bool Open(const std::string& path, std::string& error);

  // The errno of a failed read, 0 if none failed. A failed read ends the
  // stream as the end of the file would.
  int ReadError() const { return read_error_; }

 protected:
  int_type underflow() override;

 private:
  int fd_ = -1;
  bool owned_ = false;
  int read_error_ = 0;
  char buffer_[1 << 16];
};

}  // namespace ondavel
