/*
 * Keeps one exclusive temporary file behind a descriptor. Create picks a folder and a name, then
 * leaves either an open descriptor or, on failure, a message and a negative one. The caller writes
 * and reads through that descriptor, with Rewind between the two, and Close ends the file's life.
 * Where neither the system nor an early unlink removes the file, its name is remembered for Close.
 */
#include "tools/render/script_copy.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "platform/backends/win32/utf16.h"
#include "tools/render/system_reason_win32.h"
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ondavel {

namespace {

constexpr const char* kStem = "ondavel-render-script.";

#ifndef _WIN32
// $TMPDIR if set; else /tmp, but on WASI the picture's folder when the
// picture goes to a file (the one folder known to be there).
std::string TemporaryFolder([[maybe_unused]] const std::string& picture) {
  // An empty TMPDIR counts as unset. No path here returns an empty string, and Create needs that
  // for folder.back().
  if (const char* folder = std::getenv("TMPDIR"); folder && *folder) return folder;
#ifdef __wasi__
  if (picture != "-") {
    const std::size_t slash = picture.find_last_of('/');
    // "out/a.png" gives "out", "a.png" gives ".", and "/a.png" gives "/", since the root keeps its
    // slash.
    return slash == std::string::npos ? "." : picture.substr(0, slash == 0 ? 1 : slash);
  }
#endif
  return "/tmp";
}
#endif

}  // namespace

bool TScriptCopy::Create(const std::string& what, const std::string& picture, std::string& error) {
  Close();
#ifdef _WIN32
  (void)picture;
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) {
    error = "cannot keep a copy of " + what + ": no folder for temporary files: " +
            SystemReason(length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  HANDLE h = INVALID_HANDLE_VALUE;
  unsigned seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    wchar_t suffix[16];
    seed = seed * 1664525u + 1013904223u;
    swprintf(suffix, 16, L"%08x.tmp", seed);
    const std::wstring name = std::wstring(folder) + Widen(kStem) + suffix;
    h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // Only a name already taken is worth another try; a different failure would repeat, so it ends
    // the loop.
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    error = "cannot keep a copy of " + what + " in " + Narrow(folder) + ": " + SystemReason(code);
    return false;
  }
  // On success the descriptor owns the handle, and close() releases both; on failure the handle
  // still has to be closed here.
  fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY);
  if (fd_ < 0) {
    CloseHandle(h);
    error = "cannot keep a copy of " + what + ": " + std::strerror(EMFILE);
    return false;
  }
  return true;
#else
  const std::string folder = TemporaryFolder(picture);
  std::string name = folder + (folder.back() == '/' ? "" : "/") + kStem;
#ifdef __wasi__
  // No mkstemp here: a random name, created exclusively, tried again when
  // taken.
  errno = EEXIST;
  // errno is primed so that the first pass runs; after that, only a taken name keeps the loop
  // going.
  for (int attempt = 0; attempt < 100 && fd_ < 0 && errno == EEXIST; ++attempt) {
    unsigned char random[4] = {};
    if (getentropy(random, sizeof random) != 0) break;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%02x%02x%02x%02x", random[0], random[1], random[2],
                  random[3]);
    fd_ = open((name + suffix).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    // The suffix is added only on success, so failed tries don't pile up in the name.
    if (fd_ >= 0) name += suffix;
  }
#else
  name += "XXXXXX";
  // The X's are replaced in place, so name then holds the real path for unlink.
  fd_ = mkostemp(name.data(), O_CLOEXEC);
#endif
  if (fd_ < 0) {
    error = "cannot keep a copy of " + what + " in " + folder + ": " + std::strerror(errno);
    return false;
  }
#ifdef __wasi__
  remove_when_closed_ = name;
#else
  unlink(name.c_str());
#endif
  return true;
#endif
}

bool TScriptCopy::Rewind() {
#ifdef _WIN32
  return _lseeki64(fd_, 0, SEEK_SET) == 0;
#else
  return lseek(fd_, 0, SEEK_SET) == 0;
#endif
}

void TScriptCopy::Close() {
  // Safe to repeat: both members are reset, so a second call, as from the destructor, does
  // nothing.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!remove_when_closed_.empty()) std::remove(remove_when_closed_.c_str());
  remove_when_closed_.clear();
}

}  // namespace ondavel
