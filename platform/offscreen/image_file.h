// Writing a framebuffer to an image file: 8-bit RGB PNG, or binary PPM (P6).
#pragma once

#include <string>

#include "platform/bitmap.h"

namespace ondavel {

// Writes PNG or PPM by the path's extension (.png or .ppm). Returns false and
// says why in error when the format is unknown, the image cannot be written in
// it (a PNG needs at least one column and row, and a build with libpng), or
// the file fails.
bool WriteImage(const TBitmap& image, const std::string& path, std::string& error);

bool WritePpm(const TBitmap& image, const std::string& path, std::string& error);
bool WritePng(const TBitmap& image, const std::string& path, std::string& error);

}  // namespace ondavel
