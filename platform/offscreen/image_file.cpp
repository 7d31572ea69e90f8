#include "platform/offscreen/image_file.h"

#if ONDAVEL_HAVE_PNG
#include <png.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace ondavel {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool EndsWith(const std::string& s, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Row y as 8-bit R, G, B triples; out holds 3 * width bytes.
void ToRgb(const TBitmap& image, int y, unsigned char* out) {
  const TPixel* src = image.Row(y);
  for (int x = 0; x < image.Width(); ++x) {
    out[3 * x + 0] = static_cast<unsigned char>(src[x] >> 16);
    out[3 * x + 1] = static_cast<unsigned char>(src[x] >> 8);
    out[3 * x + 2] = static_cast<unsigned char>(src[x]);
  }
}

// Closes the file, and removes it again when the writing failed, so that a
// failure leaves no partial image behind.
bool Finish(File& file, const std::string& path, bool written, std::string& error) {
  const bool closed = std::fclose(file.release()) == 0;
  if (written && closed) return true;
  if (error.empty()) error = "cannot write " + path + ": " + std::strerror(errno);
  std::remove(path.c_str());
  return false;
}

}  // namespace

bool WriteImage(const TBitmap& image, const std::string& path, std::string& error) {
  bool ok = false;
  if (EndsWith(path, ".png")) {
    ok = WritePng(image, path, error);
  } else if (EndsWith(path, ".ppm")) {
    ok = WritePpm(image, path, error);
  } else {
    error = "output file must end in .png or .ppm: " + path;
    return false;
  }
  return ok;
}

bool WritePpm(const TBitmap& image, const std::string& path, std::string& error) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fprintf(file.get(), "P6\n%d %d\n255\n", image.Width(), image.Height()) > 0;
  std::vector<unsigned char> row(static_cast<std::size_t>(image.Width()) * 3);
  // An image without columns has no row bytes to write.
  for (int y = 0; ok && !row.empty() && y < image.Height(); ++y) {
    ToRgb(image, y, row.data());
    ok = std::fwrite(row.data(), 1, row.size(), file.get()) == row.size();
  }
  return Finish(file, path, ok, error);
}

#if ONDAVEL_HAVE_PNG

bool WritePng(const TBitmap& image, const std::string& path, std::string& error) {
  if (image.Width() < 1 || image.Height() < 1) {
    error = "a PNG needs at least one column and one row; the image is " +
            std::to_string(image.Width()) + "x" + std::to_string(image.Height());
    return false;
  }
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    error = "out of memory writing " + path;
    return false;
  }
  // libpng reports errors by longjmp: nothing with a destructor is created,
  // and no local object is changed, between setjmp and the end of writing.
  std::vector<unsigned char> row(static_cast<std::size_t>(image.Width()) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Finish(file, path, false, error);
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()),
               static_cast<png_uint_32>(image.Height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.Height(); ++y) {
    ToRgb(image, y, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return Finish(file, path, true, error);
}

#else

bool WritePng(const TBitmap&, const std::string& path, std::string& error) {
  error = "this build writes PPM only (it was built without libpng): " + path;
  return false;
}

#endif

}  // namespace ondavel
