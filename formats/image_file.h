// Writing a framebuffer as a picture: 8-bit RGB PNG, binary PPM (P6), or the
// frames of an animated GIF (gif_writer.h). The writers take an open stream;
// where it leads, and what becomes of it when writing fails, is the caller's
// business.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/bitmap.h"

namespace ondavel {

// Told the fraction of rows written so far, from 0 to 1.
using TRowProgress = std::function<void(double fraction)>;

// Each returns false with the reason in `reason` (a system error's text, or
// what the image library said), having written part of the picture or none.
bool WritePpm(TConstBitmapView image, std::FILE* out, std::string& reason,
              const TRowProgress& progress = {});
// A PNG needs at least one column and one row.
bool WritePng(TConstBitmapView image, std::FILE* out, std::string& reason,
              const TRowProgress& progress = {});

}  // namespace ondavel
