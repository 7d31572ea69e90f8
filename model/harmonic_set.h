// The harmonic model's data, the set of harmonics THarmonics: five sine
// components of orders 1 to 5, each with an amplitude and a phase. The rules
// over them are model/harmonics.h.
#pragma once

#include <array>
#include <cstddef>

namespace ondavel {

// One harmonic. Amplitude 1.0 swings 0.45 of a strip's height either side of
// its centre; Phase is in periods of this harmonic. Neither is limited.
struct THarmonic {
  double Amplitude = 0.0;
  double Phase = 0.0;
};

inline constexpr int kHarmonicCount = 5;
inline constexpr int kSampleCount = 21;  // samples j = 0 .. 20

// The five harmonics, indexed 1 to 5 by order (the index is also the Tag of
// the strip that shows it). Starts zeroed; the defaults come from
// ResetToDefaults.
class THarmonics {
 public:
  THarmonic& operator[](int k) { return items_[Slot(k)]; }
  const THarmonic& operator[](int k) const { return items_[Slot(k)]; }

 private:
  // An order outside 1..5 is a programming error; it is clamped rather than
  // allowed to index outside the array.
  static std::size_t Slot(int k) {
    if (k < 1) k = 1;
    if (k > kHarmonicCount) k = kHarmonicCount;
    return static_cast<std::size_t>(k - 1);
  }
  std::array<THarmonic, kHarmonicCount> items_{};
};

}  // namespace ondavel
