#include "formats/image_file.h"

#if ONDAVEL_HAVE_PNG
#include <png.h>
#elif ONDAVEL_HAVE_ZLIB
#include <zlib.h>
#endif

#include <cerrno>
#include <cstdint>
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

#if ONDAVEL_HAVE_PNG || ONDAVEL_HAVE_ZLIB
namespace {

// A PNG needs at least one column and one row.
bool HasPixels(TConstBitmapView image, std::string& reason) {
  if (image.Width() >= 1 && image.Height() >= 1) return true;
  reason = "a PNG needs at least one column and one row; the image is " +
           std::to_string(image.Width()) + "x" + std::to_string(image.Height());
  return false;
}

}  // namespace
#endif

#if ONDAVEL_HAVE_PNG

bool WritePng(TConstBitmapView image, std::FILE* out, std::string& reason,
              const TRowProgress& progress) {
  if (!HasPixels(image, reason)) return false;
  TPngContext context;
  context.out = out;
  std::vector<unsigned char> row(static_cast<std::size_t>(image.Width()) * 3);
  if (EncodePng(image, context, row, progress)) return true;
  reason = context.write_errno != 0 ? std::strerror(context.write_errno)
                                    : "libpng: " + context.message;
  return false;
}

#elif ONDAVEL_HAVE_ZLIB

namespace {

// A PNG from zlib alone, where libpng is not to be had (the Windows build):
// the signature, the header, the rows (filter "none") deflated into IDAT
// chunks of up to 64 KiB as they come, and the end.
class TPngChunks {
 public:
  explicit TPngChunks(std::FILE* out) : out_(out) {}

  bool Put(const char* type, const unsigned char* data, std::size_t size) {
    unsigned char length[4];
    BigEndian(static_cast<std::uint32_t>(size), length);
    auto crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size) crc = crc32(crc, data, static_cast<uInt>(size));
    unsigned char check[4];
    BigEndian(static_cast<std::uint32_t>(crc), check);
    return std::fwrite(length, 1, 4, out_) == 4 && std::fwrite(type, 1, 4, out_) == 4 &&
           (size == 0 || std::fwrite(data, 1, size, out_) == size) &&
           std::fwrite(check, 1, 4, out_) == 4;
  }

  static void BigEndian(std::uint32_t v, unsigned char* out) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
  }

 private:
  std::FILE* out_;
};

}  // namespace

bool WritePng(TConstBitmapView image, std::FILE* out, std::string& reason,
              const TRowProgress& progress) {
  if (!HasPixels(image, reason)) return false;
  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  TPngChunks chunks(out);
  unsigned char header[13] = {};
  TPngChunks::BigEndian(static_cast<std::uint32_t>(image.Width()), header);
  TPngChunks::BigEndian(static_cast<std::uint32_t>(image.Height()), header + 4);
  header[8] = 8;  // bits per channel
  header[9] = 2;  // RGB
  bool ok = std::fwrite(kSignature, 1, sizeof kSignature, out) == sizeof kSignature &&
            chunks.Put("IHDR", header, sizeof header);

  z_stream z{};
  if (ok && deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) {
    reason = "zlib: out of memory";
    return false;
  }
  std::vector<unsigned char> row(1 + static_cast<std::size_t>(image.Width()) * 3);
  std::vector<unsigned char> deflated(1 << 16);
  for (int y = 0; ok && y < image.Height(); ++y) {
    row[0] = 0;  // no filter
    RowToRgb(image, y, row.data() + 1);
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == image.Height() ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = deflated.data();
      z.avail_out = static_cast<uInt>(deflated.size());
      deflate(&z, flush);
      const std::size_t have = deflated.size() - z.avail_out;
      if (have) ok = chunks.Put("IDAT", deflated.data(), have);
    } while (ok && z.avail_out == 0);
    if (progress) progress(static_cast<double>(y + 1) / image.Height());
  }
  deflateEnd(&z);
  ok = ok && chunks.Put("IEND", nullptr, 0);
  if (!ok) reason = std::strerror(errno != 0 ? errno : EIO);
  return ok;
}

#else

bool WritePng(TConstBitmapView, std::FILE*, std::string& reason, const TRowProgress&) {
  reason = "this build writes no PNG (it was built without libpng)";
  return false;
}

#endif

}  // namespace ondavel
