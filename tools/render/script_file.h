// The script's bytes, from a file or standard input, as a stream that can be
// read twice (ondavel-render checks the whole script before it draws) and
// keeps the reason a read failed (an std::istream only says that it did).
#pragma once

#include <streambuf>
#include <string>

#include "tools/render/script_copy.h"

namespace ondavel {

class TScriptFile : public std::streambuf {
 public:
  TScriptFile() = default;
  ~TScriptFile() override;
  TScriptFile(const TScriptFile&) = delete;
  TScriptFile& operator=(const TScriptFile&) = delete;

  // "-" is standard input. A regular file is read twice; anything else
  // (standard input from a pipe or a terminal, a named pipe) is copied into a
  // temporary file (script_copy.h) as it is read the first time, made here,
  // before any work. picture is the picture's path, beside which a system
  // without a folder for temporary files keeps the copy. False with a
  // one-line error when the script cannot be opened for reading, is a
  // folder, or the copy cannot be made.
  bool Open(const std::string& path, const std::string& picture, std::string& error);

  // Back to the first byte, for the second reading; false with a one-line
  // error.
  bool Rewind(std::string& error);

  // After the second reading: reads what it left of the script, and tells
  // whether its bytes were the first reading's, by their number and a 64-bit
  // digest of them (FNV-1a): a file rewritten in between, even with as many
  // events, is not drawn as if it were the one checked. A failed read of
  // the rest gives false and ReadError().
  bool ReadSameAgain();

  // The one-line error of a failed read (or copy), empty if none failed. A
  // failed read ends the stream as the end of the file would.
  const std::string& ReadError() const { return read_error_; }
  // The script's name for messages: the path, or "standard input".
  const std::string& Name() const { return name_; }

 protected:
  int_type underflow() override;

 private:
  int fd_ = -1;  // what is read now: the script, or the copy of it
  bool owned_ = false;
  long long start_ = 0;  // where in a regular file the script starts
  bool copying_ = false;  // what is read goes into copy_ too
  TScriptCopy copy_;
  std::string name_;
  std::string read_error_;
  // What this reading has handed out, and what the first one did.
  unsigned long long size_ = 0;
  unsigned long long digest_ = kDigestStart;
  unsigned long long first_size_ = 0;
  unsigned long long first_digest_ = kDigestStart;
  static constexpr unsigned long long kDigestStart = 14695981039346656037ull;  // FNV-1a's
  char buffer_[1 << 16];
};

}  // namespace ondavel
