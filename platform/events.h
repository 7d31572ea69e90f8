// Mouse buttons and the set of held buttons: the values a backend hands the
// form. The widget kit's handlers of them are platform/widgets/handlers.h.
#pragma once

#include <cstdint>

namespace ondavel {

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftFlag : std::uint8_t { ssLeft, ssRight, ssMiddle };

// The mouse buttons held during an event.
class TShiftState {
 public:
  TShiftState() = default;
  bool Contains(TShiftFlag f) const { return (bits_ & Bit(f)) != 0; }
  bool Empty() const { return bits_ == 0; }
  TShiftState& Include(TShiftFlag f) {
    bits_ |= Bit(f);
    return *this;
  }
  TShiftState& Exclude(TShiftFlag f) {
    bits_ &= static_cast<std::uint8_t>(~Bit(f));
    return *this;
  }
  friend bool operator==(TShiftState, TShiftState) = default;

 private:
  static std::uint8_t Bit(TShiftFlag f) { return static_cast<std::uint8_t>(1u << f); }
  std::uint8_t bits_ = 0;
};

inline TShiftFlag ShiftFlagOf(TMouseButton b) {
  switch (b) {
    case mbRight: return ssRight;
    case mbMiddle: return ssMiddle;
    case mbLeft: break;
  }
  return ssLeft;
}

// The buttons held, from a window system's word of flags and the flag it
// uses for each button.
inline TShiftState ButtonsIn(std::uint64_t flags, std::uint64_t left, std::uint64_t right,
                             std::uint64_t middle) {
  TShiftState down;
  if (flags & left) down.Include(ssLeft);
  if (flags & right) down.Include(ssRight);
  if (flags & middle) down.Include(ssMiddle);
  return down;
}

}  // namespace ondavel
