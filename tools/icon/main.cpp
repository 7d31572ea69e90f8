// ondavel-icon: draws the program's icon at one size and writes it as PNG.
// `make icons` runs it for every size of the icon theme; the pictures are
// kept in the source tree, so no build has to run it.
//
//   ondavel-icon SIZE FILE.png
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formats/image_file.h"
#include "app/icon_picture.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ondavel-icon SIZE FILE.png\n");
    return 2;
  }
  char* end = nullptr;
  const long size = std::strtol(argv[1], &end, 10);
  if (*end != '\0' || size < 8 || size > 4096) {
    std::fprintf(stderr, "ondavel-icon: SIZE is a whole number from 8 to 4096, not '%s'\n", argv[1]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "ondavel-icon: cannot write %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  std::string error;
  bool written = ondavel::WritePng(ondavel::DrawIcon(static_cast<int>(size)), out, error);
  if (std::fclose(out) != 0 && written) {
    written = false;
    error = std::strerror(errno);
  }
  if (!written) {
    std::fprintf(stderr, "ondavel-icon: cannot write %s: %s\n", argv[2], error.c_str());
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
