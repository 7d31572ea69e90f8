// TOutputFile's opening and system steps on Windows: the picture goes to
// ".NAME.XXXXXXXX.tmp" beside the target (a name not taken yet, created
// exclusively), which replaces the target with MoveFileExW only once it is
// complete and on the disk. Names
// are UTF-8, as the program's arguments are. A device (NUL, CON, a pipe) is
// written directly; a read-only file is refused as a plain create would
// refuse it; Ctrl+C and the console closing remove the temporary file.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/backends/win32/utf16.h"
#include "tools/render/output_file.h"
#include "tools/render/system_reason_win32.h"

namespace ondavel {

namespace {

// The temporary file Ctrl+C must remove: the handler runs on a thread of
// its own, so it is set before the file exists and read only there.
wchar_t g_temporary[32768];
volatile LONG g_temporary_exists = 0;

BOOL WINAPI RemoveTemporaryOnInterrupt(DWORD) {
  if (InterlockedCompareExchange(&g_temporary_exists, 0, 0)) DeleteFileW(g_temporary);
  return FALSE;  // and end the program as the system would
}

// A stream over a handle the C library then owns.
std::FILE* StreamOf(HANDLE handle) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, "wb");
  if (!stream) _close(fd);
  return stream;
}

}  // namespace

bool TOutputFile::Open(const std::string& path, std::string& error) {
  if (path == "-") {
    name_ = "standard output";
    _setmode(_fileno(stdout), _O_BINARY);
    stream_ = stdout;
    return true;
  }
  name_ = path;
  auto fail = [&](DWORD code) {
    error = "cannot write " + path + ": " + SystemReason(code);
    return false;
  };
  const std::wstring target = Widen(path);
  if (target.empty()) return fail(ERROR_NO_UNICODE_TRANSLATION);

  // A device or a pipe: there is no earlier picture to keep.
  HANDLE probe = CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    const DWORD type = GetFileType(probe);
    CloseHandle(probe);
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
      HANDLE h = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h == INVALID_HANDLE_VALUE) return fail(GetLastError());
      stream_ = StreamOf(h);
      return stream_ ? true : fail(ERROR_TOO_MANY_OPEN_FILES);
    }
  }
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return fail(ERROR_DIRECTORY);
    if (attributes & FILE_ATTRIBUTE_READONLY) return fail(ERROR_ACCESS_DENIED);
  } else if (const DWORD e = GetLastError(); e != ERROR_FILE_NOT_FOUND) {
    return fail(e);
  }

  // ".NAME.XXXXXXXX.tmp" beside the target, the name shortened to fit.
  const std::size_t slash = target.find_last_of(L"\\/:");
  const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
  const std::wstring base = target.substr(slash == std::wstring::npos ? 0 : slash + 1, 200);
  SetConsoleCtrlHandler(RemoveTemporaryOnInterrupt, TRUE);
  HANDLE h = INVALID_HANDLE_VALUE;
  unsigned seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    wchar_t suffix[16];
    seed = seed * 1664525u + 1013904223u;
    swprintf(suffix, 16, L".%08x.tmp", seed);
    const std::wstring name = folder + L"." + base + suffix;
    if (name.size() + 1 > sizeof g_temporary / sizeof g_temporary[0])
      return fail(ERROR_FILENAME_EXCED_RANGE);
    std::wmemcpy(g_temporary, name.c_str(), name.size() + 1);
    h = CreateFileW(g_temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return fail(GetLastError());
  }
  if (h == INVALID_HANDLE_VALUE) return fail(ERROR_FILE_EXISTS);
  InterlockedExchange(&g_temporary_exists, 1);
  temporary_ = Narrow(g_temporary);
  target_ = path;
  stream_ = StreamOf(h);
  if (!stream_) {
    Abandon();
    return fail(ERROR_TOO_MANY_OPEN_FILES);
  }
  return true;
}

// A Win32 error as the C library's error number, for the shared messages.
static int ErrnoOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    default: return EIO;
  }
}

bool TOutputFile::SyncToDisk(std::FILE* stream) {
  if (FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))))) return true;
  errno = ErrnoOf(GetLastError());
  return false;
}

void TOutputFile::TemporaryGone() { InterlockedExchange(&g_temporary_exists, 0); }

// rename() will not replace a file on Windows; MoveFileExW does, and only
// once the new file is on the disk.
bool TOutputFile::PutInPlace(const std::string& temporary, const std::string& target) {
  if (MoveFileExW(Widen(temporary).c_str(), Widen(target).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  errno = ErrnoOf(GetLastError());
  return false;
}

void TOutputFile::RemoveFile(const std::string& path) { DeleteFileW(Widen(path).c_str()); }

}  // namespace ondavel
