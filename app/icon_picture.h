// The program's icon: the sum view of a nearly square wave inside a raised
// panel, drawn by the program's own view code, so it looks like the window.
#pragma once

#include "platform/bitmap.h"

namespace ondavel {

// The icon as a size x size picture (size >= 8). Small sizes are drawn pixel
// for pixel; larger ones are drawn at a smaller size with every pixel shown as
// a square block, so lines keep a visible width and edges stay sharp.
TBitmap DrawIcon(int size);

}  // namespace ondavel
