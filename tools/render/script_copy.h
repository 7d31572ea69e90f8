// The copy of a script that cannot be read twice (standard input, a pipe),
// kept in a temporary file while it is read the first time, so that the
// second reading comes from there: memory holds no more of the script than a
// file would. The file is made exclusively (never one another program put in
// its place) and removed when it is closed, or sooner:
// - POSIX: in $TMPDIR, else /tmp; its name is removed at once, so that
//   nothing stays behind however the program ends.
// - Windows: in the user's folder for temporary files (GetTempPathW),
//   deleted by the system when closed.
// - WASI, which has no folder of its own for them: in $TMPDIR, else in the
//   picture's folder, which the program can write in (else /tmp); removed
//   when closed.
#pragma once

#include <string>

namespace ondavel {

class TScriptCopy {
 public:
  TScriptCopy() = default;
  ~TScriptCopy() { Close(); }
  TScriptCopy(const TScriptCopy&) = delete;
  TScriptCopy& operator=(const TScriptCopy&) = delete;

  // Makes the file, open for reading and writing. what names the script in
  // the message; picture is the picture's path ("-" for standard output).
  // False with a one-line error.
  bool Create(const std::string& what, const std::string& picture, std::string& error);
  int Descriptor() const { return fd_; }
  // Back to the first byte; false with errno set.
  bool Rewind();
  void Close();

 private:
  int fd_ = -1;
  std::string remove_when_closed_;
};

}  // namespace ondavel
