// The fuzzer's input: a client size to open the window at, then a run of
// window events, each an opcode byte and a fixed payload (little-endian).
// Bytes missing at the end read as zero, so every byte string is some run of
// events, and each event keeps its bytes in place when others change.
//
//   header       u16 W, u16 H          client size at start (a size, below)
//   op % 8 == 0  resize  u16 W, u16 H   each a size
//             1  activate
//             2  deactivate
//             3  press   i32 X, i32 Y, u8 button (modulo 3: left, right, middle)
//             4  move    i32 X, i32 Y
//             5  release i32 X, i32 Y, u8 button
//             6  set     u8 K (modulo 5, plus 1), f64 amplitude, f64 phase
//             7  paint
//
// A size is mostly small, so that most inputs run in a moment: a u16 below
// 0xF000 is its value modulo 129 (0 to 128, the degenerate sizes among them);
// from 0xF000 on, its low 12 bits plus one (1 to 4096), the large sizes, one
// value in sixteen. A client area keeps to kFuzzMaxArea pixels: a height that
// would take it past is lowered to fit (4096 x 16, 256 x 256, 16 x 4096), so
// every width and every height stays reachable while no one paint is slow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/script.h"

namespace ondavel {

inline constexpr int kFuzzMaxSize = 4096;
inline constexpr int kFuzzMaxSmallSize = 128;
inline constexpr int kFuzzMaxArea = 1 << 16;

struct TFuzzInput {
  int width = 0;
  int height = 0;
  std::vector<TScriptEvent> events;
};

TFuzzInput DecodeFuzzInput(const std::uint8_t* data, std::size_t size);

// The inverse, for events that DecodeFuzzInput can give (sizes up to 4096).
std::vector<std::uint8_t> EncodeFuzzInput(const TFuzzInput& input);

}  // namespace ondavel
