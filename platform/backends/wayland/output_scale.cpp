/*
 * Works out the window's scale from a list of outputs. Each call that changes the list ends in
 * Update, so Scale only returns a stored value. FittingBufferScale stands apart and lowers a scale
 * until the buffer's bytes fit.
 */
#include "platform/backends/wayland/output_scale.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/desktop_scale.h"

namespace ondavel::wayland {

int FittingBufferScale(int scale, int client_width, int client_height) {
  const std::int64_t pixels = std::int64_t{std::max(client_width, 1)} * std::max(client_height, 1);
  // For 8000 x 8000 at scale 3 the bytes come to 2304 million, too many; at 2 they are 1024
  // million, so 2 is returned. Scale 1 is returned untested.
  int n = std::max(scale, 1);
  while (n > 1 && pixels * n * n * 4 > std::numeric_limits<std::int32_t>::max()) --n;
  return n;
}

TOutputScales::TOutputState* TOutputScales::Find(std::uint32_t output) {
  for (TOutputState& o : outputs_)
    if (o.Id == output) return &o;
  return nullptr;
}

void TOutputScales::Add(std::uint32_t output) {
  if (!Find(output)) outputs_.push_back(TOutputState{output, 1, false});
  Update();
}

void TOutputScales::SetScale(std::uint32_t output, int scale) {
  if (TOutputState* o = Find(output)) o->Scale = std::clamp(scale, 1, kLargestDesktopScale);
  Update();
}

void TOutputScales::Remove(std::uint32_t output) {
  std::erase_if(outputs_, [output](const TOutputState& o) { return o.Id == output; });
  Update();
}

void TOutputScales::Enter(std::uint32_t output) {
  if (TOutputState* o = Find(output)) {
    o->Entered = true;
    // Set only for a known output, and never cleared: from here on only entered outputs count.
    ever_entered_ = true;
  }
  Update();
}

void TOutputScales::Leave(std::uint32_t output) {
  if (TOutputState* o = Find(output)) o->Entered = false;
  Update();
}

void TOutputScales::Update() {
  // Stays 0 when no output counts. After a first entry that leaves scale_ as it was.
  int scale = 0;
  for (const TOutputState& o : outputs_)
    if (o.Entered || !ever_entered_) scale = std::max(scale, o.Scale);
  if (scale > 0) {
    scale_ = scale;
  } else if (!ever_entered_) {
    scale_ = 1;
  }
}

}  // namespace ondavel::wayland
