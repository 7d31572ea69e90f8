#include "platform/offscreen/image_file.h"

#if ONDAVEL_HAVE_PNG
#include <png.h>
#endif

#include <cerrno>
#include <cstring>
#include <vector>

namespace ondavel {

namespace {

// Row y as 8-bit R, G, B triples; out holds 3 * width bytes.
void RowToRgb(TConstBitmapView image, int y, unsigned char* out) {
  const TPixel* src = image.Row(y);
  for (int x = 0; x < image.Width(); ++x) {
    out[3 * x + 0] = static_cast<unsigned char>(src[x] >> 16);
    out[3 * x + 1] = static_cast<unsigned char>(src[x] >> 8);
    out[3 * x + 2] = static_cast<unsigned char>(src[x]);
  }
}

}  // namespace

#if ONDAVEL_HAVE_PNG
namespace {

// What the PNG callbacks learn, kept outside the function that calls setjmp
// so that a longjmp leaves it intact.
struct TPngContext {
  std::FILE* out = nullptr;
  int write_errno = 0;
  std::string message;
};

void PngWrite(png_structp png, png_bytep data, std::size_t length) {
  auto* context = static_cast<TPngContext*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, context->out) != length) {
    context->write_errno = errno != 0 ? errno : EIO;
    png_error(png, "write failed");
  }
}

// The stream is flushed once, when the whole picture is written.
void PngFlush(png_structp) {}

// libpng would print its messages; they become the reason instead.
void PngError(png_structp png, png_const_charp message) {
  auto* context = static_cast<TPngContext*>(png_get_error_ptr(png));
  if (context->message.empty()) context->message = message;
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: nothing with a destructor is created, and
// no local object is changed, between setjmp and the end of writing.
bool EncodePng(TConstBitmapView image, TPngContext& context, std::vector<unsigned char>& row,
               const TRowProgress& progress) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    context.message = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &context, PngWrite, PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()),
               static_cast<png_uint_32>(image.Height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.Height(); ++y) {
    RowToRgb(image, y, row.data());
    png_write_row(png, row.data());
    if (progress) progress(static_cast<double>(y + 1) / image.Height());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace
#endif

bool WritePpm(TConstBitmapView image, std::FILE* out, std::string& reason,
              const TRowProgress& progress) {
  errno = 0;
  bool ok = std::fprintf(out, "P6\n%d %d\n255\n", image.Width(), image.Height()) > 0;
  std::vector<unsigned char> row(static_cast<std::size_t>(image.Width()) * 3);
  // An image without columns has no row bytes to write.
  for (int y = 0; ok && !row.empty() && y < image.Height(); ++y) {
    RowToRgb(image, y, row.data());
    ok = std::fwrite(row.data(), 1, row.size(), out) == row.size();
    if (progress) progress(static_cast<double>(y + 1) / image.Height());
  }
  if (!ok) reason = std::strerror(errno != 0 ? errno : EIO);
  return ok;
}

#if ONDAVEL_HAVE_PNG

bool WritePng(TConstBitmapView image, std::FILE* out, std::string& reason,
              const TRowProgress& progress) {
  if (image.Width() < 1 || image.Height() < 1) {
    reason = "a PNG needs at least one column and one row; the image is " +
             std::to_string(image.Width()) + "x" + std::to_string(image.Height());
    return false;
  }
  TPngContext context;
  context.out = out;
  std::vector<unsigned char> row(static_cast<std::size_t>(image.Width()) * 3);
  if (EncodePng(image, context, row, progress)) return true;
  reason = context.write_errno != 0 ? std::strerror(context.write_errno)
                                    : "libpng: " + context.message;
  return false;
}

#else

bool WritePng(TConstBitmapView, std::FILE*, std::string& reason, const TRowProgress&) {
  reason = "this build writes no PNG (it was built without libpng)";
  return false;
}

#endif

}  // namespace ondavel
