// Reads a window dump from `xwd -id WINDOW` and checks that it shows only the
// program's colours: the panels' face and frame greys and the four pen
// colours. Prints the size and how many pixels have each colour; exits 1 when
// some pixel has another colour or the file cannot be read.
//
//   ondavel-xwd-colours FILE.xwd
//
// The header is read, not assumed: Xvfb at depth 24 may store 3 bytes per
// pixel with rows padded to bytes_per_line.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/window_colours.h"

namespace {

// Field order of the XWD file header, 25 big-endian 32-bit words.
enum TField {
  kHeaderSize, kFileVersion, kPixmapFormat, kPixmapDepth, kPixmapWidth, kPixmapHeight,
  kXOffset, kByteOrder, kBitmapUnit, kBitmapBitOrder, kBitmapPad, kBitsPerPixel,
  kBytesPerLine, kVisualClass, kRedMask, kGreenMask, kBlueMask, kBitsPerRgb,
  kColormapEntries, kNColors, kFieldCount = 25
};
constexpr std::uint32_t kZPixmap = 2;
constexpr std::uint32_t kMsbFirst = 1;
constexpr std::size_t kColorEntrySize = 12;  // XWDColor: pixel, r, g, b, flags, pad

std::uint32_t BigEndian32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The 8-bit value of a mask's channel in pixel.
unsigned Channel(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const std::uint32_t max = mask >> shift;
  return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / max);
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "ondavel-xwd-colours: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Fail("usage: ondavel-xwd-colours FILE.xwd");
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), {}};
  if (data.size() < kFieldCount * 4) return Fail("too short for an XWD header");
  std::uint32_t h[kFieldCount];
  for (int i = 0; i < kFieldCount; ++i) h[i] = BigEndian32(&data[4 * static_cast<std::size_t>(i)]);

  const std::uint32_t bpp = h[kBitsPerPixel];
  if (h[kPixmapFormat] != kZPixmap || (bpp != 24 && bpp != 32))
    return Fail("expected a ZPixmap of 24 or 32 bits per pixel, got format " +
                std::to_string(h[kPixmapFormat]) + ", " + std::to_string(bpp) + " bits");
  const std::size_t width = h[kPixmapWidth];
  const std::size_t height = h[kPixmapHeight];
  const std::size_t stride = h[kBytesPerLine];
  const std::size_t bytes = bpp / 8;
  const std::size_t start = h[kHeaderSize] + std::size_t{h[kNColors]} * kColorEntrySize;
  if (stride < width * bytes || data.size() < start + stride * height)
    return Fail("image data shorter than its header says");

  // The colours the window may show, by their value as 0xRRGGBB.
  std::map<std::uint32_t, const char*> allowed;
  for (const auto& [rgb, name] : ondavel::test_support::kWindowColours) allowed[rgb] = name;
  std::map<std::uint32_t, std::size_t> counts;
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const unsigned char* p = &data[start + y * stride + x * bytes];
      std::uint32_t pixel = 0;
      for (std::size_t b = 0; b < bytes; ++b) {
        const std::size_t i = h[kByteOrder] == kMsbFirst ? b : bytes - 1 - b;
        pixel = pixel << 8 | p[i];
      }
      const std::uint32_t rgb = Channel(pixel, h[kRedMask]) << 16 |
                                Channel(pixel, h[kGreenMask]) << 8 | Channel(pixel, h[kBlueMask]);
      ++counts[rgb];
    }
  }

  std::printf("%zux%zu, %u bits per pixel, %zu bytes per line\n", width, height, bpp, stride);
  std::size_t foreign = 0;
  for (const auto& [rgb, n] : counts) {
    const auto known = allowed.find(rgb);
    if (known == allowed.end()) foreign += n;
    std::printf("  %06X %-9s %zu\n", rgb, known == allowed.end() ? "FOREIGN" : known->second, n);
  }
  if (width == 0 || height == 0) return Fail("the dump has no pixels");
  if (foreign > 0) return Fail(std::to_string(foreign) + " pixels of colours the window never draws");
  return 0;
}
