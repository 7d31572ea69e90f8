// Where the picture goes, written so that a failure never costs the user an
// earlier picture.
//
// A regular file (or a symbolic link to one, or a name not yet taken) is
// written to a temporary file beside it, which replaces it by a rename only
// when complete; the new file gets the permissions and owner the old one had,
// or those a plain create would give. Anything else (a device, a pipe) is
// written directly, and "-" is standard output. On failure, and on an
// interrupting signal, the temporary file is removed.
#pragma once

#include <cstdio>
#include <string>

namespace ondavel {

class TOutputFile {
 public:
  TOutputFile() = default;
  ~TOutputFile();  // abandons the writing unless committed
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // Opens the destination for writing. False with a one-line error (what
  // failed and why) when it cannot be written.
  bool Open(const std::string& path, std::string& error);

  std::FILE* Stream() const { return stream_; }
  // The name for messages: the path, or "standard output".
  const std::string& Name() const { return name_; }

  // Completes the writing: flushes, syncs, and puts the file in place.
  bool Commit(std::string& error);
  // Gives up: closes, and removes the temporary file.
  void Abandon();

 private:
  // Committing and abandoning are the same everywhere (output_file.cpp);
  // opening, and the steps below, are the system's (output_file_posix.cpp,
  // output_file_wasi.cpp, output_file_win32.cpp).
  // Makes the written data durable before the rename puts it in place; false
  // with errno set when it cannot.
  static bool SyncToDisk(std::FILE* stream);
  // The temporary file is gone (renamed or removed): nothing is left for an
  // interrupting signal to remove.
  static void TemporaryGone();
  // Puts the complete temporary file in the target's place, replacing it;
  // false with errno set when it cannot.
  static bool PutInPlace(const std::string& temporary, const std::string& target);
  static void RemoveFile(const std::string& path);
  static std::string Reason(int error_number);

  std::FILE* stream_ = nullptr;
  std::string name_;
  std::string target_;     // the file the temporary file replaces
  std::string temporary_;  // empty when writing directly
};

}  // namespace ondavel
