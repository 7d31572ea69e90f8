// The least work a paint can do: the sines the drawing rules require of it,
// and one clearing of the pixels it repaints. Nothing else: no rows rounded,
// no lines drawn, no dispatch.
#pragma once

#include <cstdint>
#include <vector>

#include "model/harmonics.h"
#include "model/soft_extended.h"
#include "model/x87_extended.h"
#include "platform/bitmap.h"
#include "platform/geometry.h"

namespace ondavel::bench {

// The bound's sine is the x87's FSIN wherever there is one, whichever
// arithmetic the program itself was built with.
#if ONDAVEL_HAS_X87
using BoundArithmetic = X87Extended;
#else
using BoundArithmetic = SoftExtended;
#endif

class TPaintBound {
 public:
  // The target has the window's size; cleared rectangles are in its pixels.
  TPaintBound(int client_width, int client_height);

  // The sines of one strip paint of harmonic k (1..5) in an area `width`
  // wide: every column, then the 21 samples.
  void AddStrip(const THarmonic& harmonic, int k, std::int32_t width);
  // The sines of one sum view paint: five per column and five per sample.
  void AddSum(const THarmonics& harmonics, std::int32_t width);
  void AddCleared(const TRect& r) { cleared_.push_back(r); }

  std::size_t Sines() const { return arguments_.size(); }
  std::uint64_t PixelsCleared() const;

  // Evaluates every sine and clears every rectangle once.
  void Run();

 private:
  void AddArguments(const THarmonic& harmonic, int k, std::int32_t width);

  std::vector<BoundArithmetic> arguments_;
  std::vector<TRect> cleared_;
  TBitmap target_;
};

}  // namespace ondavel::bench
