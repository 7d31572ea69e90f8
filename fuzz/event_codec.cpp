/*
 * Turns a byte string into a window size and a run of script events, and back again. The reader
 * gives zeros past the end and each field is folded into its range, so decoding has no failure
 * path. The writer puts out the same fields in the same order, so the two switches must change
 * together: a field read but not written would shift all that follows. Encoded events decode to
 * themselves, but decoded bytes may encode differently, since several byte values fold to one.
 */
#include "fuzz/event_codec.h"

#include <bit>
#include <utility>

namespace ondavel {

namespace {

// The values are the opcode bytes themselves, so reordering them changes what stored inputs mean.
// kOpcodeCount has to stay last, being the modulus.
enum TOpcode : std::uint8_t {
  kResize, kActivate, kDeactivate, kPress, kMove, kRelease, kSet, kPaint, kOpcodeCount
};

// Where the u16 of a size starts to mean a large one.
constexpr int kLargeSizes = 0xF000;

// Width 300 allows 65536 / 300 = 218 rows, so a height of 500 becomes 218. A width of 0 skips the
// division and keeps its height.
int FittingHeight(int width, int height) {
  return width > 0 && height > kFuzzMaxArea / width ? kFuzzMaxArea / width : height;
}

class TReader {
 public:
  TReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool AtEnd() const { return pos_ >= size_; }

  std::uint64_t Unsigned(int bytes) {
    std::uint64_t v = 0;
    // pos_ moves on even past the end, so a field cut short still counts as read: a lone last byte
    // 0x05 read as a u16 gives 5.
    for (int i = 0; i < bytes; ++i, ++pos_)
      if (pos_ < size_) v |= std::uint64_t{data_[pos_]} << (8 * i);
    return v;
  }
  int Size() {
    const auto v = static_cast<int>(Unsigned(2));
    // 300 gives 300 % 129 = 42, 0xF000 gives 1 and 0xFFFF gives 4096.
    return v < kLargeSizes ? v % (kFuzzMaxSmallSize + 1) : (v & 0xFFF) + 1;
  }
  std::int32_t Coordinate() {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Unsigned(4)));
  }
  TMouseButton Button() { return static_cast<TMouseButton>(Unsigned(1) % 3); }
  int Harmonic() { return static_cast<int>(Unsigned(1) % 5) + 1; }
  // Any bit pattern passes, NaNs and infinities included.
  double Real() { return std::bit_cast<double>(Unsigned(8)); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

class TWriter {
 public:
  void Unsigned(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void Size(int v) {
    // 129 is written as 0xF000 + 128 = 0xF080, which Size in the reader turns back into 0x080 + 1
    // = 129.
    Unsigned(static_cast<std::uint64_t>(v <= kFuzzMaxSmallSize ? v : kLargeSizes + v - 1), 2);
  }
  void Coordinate(std::int32_t v) { Unsigned(static_cast<std::uint32_t>(v), 4); }
  void Real(double v) { Unsigned(std::bit_cast<std::uint64_t>(v), 8); }
  std::vector<std::uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

}  // namespace

TFuzzInput DecodeFuzzInput(const std::uint8_t* data, std::size_t size) {
  TReader in(data, size);
  TFuzzInput input;
  input.width = in.Size();
  // The width has to be read first, as it sets the limit for the height.
  input.height = FittingHeight(input.width, in.Size());
  // Each pass takes at least the opcode byte, so the loop ends; an event whose payload is cut
  // short is still added.
  while (!in.AtEnd()) {
    TScriptEvent e;
    const auto op = static_cast<TOpcode>(in.Unsigned(1) % kOpcodeCount);
    switch (op) {
      case kResize:
        e.kind = TScriptEvent::Resize;
        e.x = in.Size();
        e.y = FittingHeight(e.x, in.Size());
        break;
      case kActivate: e.kind = TScriptEvent::Activate; break;
      case kDeactivate: e.kind = TScriptEvent::Deactivate; break;
      case kPress:
      case kRelease:
        e.kind = op == kPress ? TScriptEvent::Press : TScriptEvent::Release;
        e.x = in.Coordinate();
        e.y = in.Coordinate();
        e.button = in.Button();
        break;
      case kMove:
        e.kind = TScriptEvent::Move;
        e.x = in.Coordinate();
        e.y = in.Coordinate();
        break;
      case kSet:
        e.kind = TScriptEvent::Set;
        e.harmonic = in.Harmonic();
        e.amplitude = in.Real();
        e.phase = in.Real();
        break;
      case kPaint:
      // The modulo cannot give kOpcodeCount; its label only completes the switch.
      case kOpcodeCount: e.kind = TScriptEvent::Paint; break;
    }
    input.events.push_back(e);
  }
  return input;
}

std::vector<std::uint8_t> EncodeFuzzInput(const TFuzzInput& input) {
  TWriter out;
  out.Size(input.width);
  out.Size(input.height);
  for (const TScriptEvent& e : input.events) {
    switch (e.kind) {
      case TScriptEvent::Resize:
        out.Unsigned(kResize, 1);
        out.Size(e.x);
        out.Size(e.y);
        break;
      case TScriptEvent::Activate: out.Unsigned(kActivate, 1); break;
      case TScriptEvent::Deactivate: out.Unsigned(kDeactivate, 1); break;
      case TScriptEvent::Press:
      case TScriptEvent::Release:
        out.Unsigned(e.kind == TScriptEvent::Press ? kPress : kRelease, 1);
        out.Coordinate(e.x);
        out.Coordinate(e.y);
        out.Unsigned(static_cast<std::uint64_t>(e.button), 1);
        break;
      case TScriptEvent::Move:
        out.Unsigned(kMove, 1);
        out.Coordinate(e.x);
        out.Coordinate(e.y);
        break;
      case TScriptEvent::Set:
        out.Unsigned(kSet, 1);
        // Harmonics 1 to 5 go out as 0 to 4, undoing the reader's plus one.
        out.Unsigned(static_cast<std::uint64_t>(e.harmonic - 1), 1);
        out.Real(e.amplitude);
        out.Real(e.phase);
        break;
      case TScriptEvent::Paint: out.Unsigned(kPaint, 1); break;
    }
  }
  return out.Take();
}

}  // namespace ondavel
