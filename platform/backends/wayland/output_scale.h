// The window's scale on Wayland: the largest whole scale among the outputs
// its surface is on, and before it has entered any, the largest of all
// outputs; 1 without outputs. A surface that has left every output it was
// on (moved off all of them, or its output unplugged) keeps the scale it
// had, until it enters another. Outputs are known by an id of the backend's
// choosing; scales are kept between 1 and kLargestDesktopScale.
#pragma once

#include <cstdint>
#include <vector>

namespace ondavel::wayland {

// The largest scale, at most `scale` and at least 1, at which the window's
// buffer (the client size times the scale each way, 4 bytes a pixel) fits
// a wl_shm pool, at most 2^31 - 1 bytes: a window too large for it at its
// outputs' scale is shown at a lower one, which the compositor enlarges.
int FittingBufferScale(int scale, int client_width, int client_height);

class TOutputScales {
 public:
  // An output appeared (scale 1 until it says otherwise), or said its scale.
  void Add(std::uint32_t output);
  void SetScale(std::uint32_t output, int scale);
  // The output went away: the surface is no longer on it either.
  void Remove(std::uint32_t output);
  // The surface entered or left an output. Unknown outputs are passed over.
  void Enter(std::uint32_t output);
  void Leave(std::uint32_t output);

  int Scale() const { return scale_; }

 private:
  struct TOutputState {
    std::uint32_t Id = 0;
    int Scale = 1;
    bool Entered = false;
  };
  TOutputState* Find(std::uint32_t output);
  void Update();

  std::vector<TOutputState> outputs_;
  bool ever_entered_ = false;
  int scale_ = 1;
};

}  // namespace ondavel::wayland
