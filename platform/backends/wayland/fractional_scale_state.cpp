#include "platform/backends/wayland/fractional_scale_state.h"

#include <algorithm>

#include "platform/backends/wayland/toplevel_state.h"

namespace ondavel::wayland {

TFractionalScaleState::TFractionalScaleState(const TPixelSize& design)
    : design_(design), logical_(ScaledWindowSize(design, scale_).Logical) {}

bool TFractionalScaleState::PreferredScale(std::uint32_t numerator_over_120) {
  const TPixelSize form = Form();
  const int block = Block();
  scale_ = TExactScale::ForWaylandFraction(numerator_over_120);
  if (!sized_) logical_ = ScaledWindowSize(design_, scale_).Logical;
  // The form's sides stay within kLargestSide at the new N too.
  logical_.Width = std::min(logical_.Width, LongestLogical());
  logical_.Height = std::min(logical_.Height, LongestLogical());
  return Form() != form || Block() != block;
}

void TFractionalScaleState::Configure(std::int32_t width, std::int32_t height) {
  if (width > 0 || height > 0) sized_ = true;
  if (width > 0) logical_.Width = width;
  if (height > 0) logical_.Height = height;
  logical_.Width = std::clamp(logical_.Width, 1, LongestLogical());
  logical_.Height = std::clamp(logical_.Height, 1, LongestLogical());
}

std::int32_t TFractionalScaleState::LongestLogical() const {
  // Its device length, L x s rounded half away from zero, at most
  // (kLargestSide + 1) x N - 1, whose floor over N is kLargestSide: L x s
  // below that + 1/2, so L below (2 x that + 1) / (2 s).
  const std::int64_t most = (std::int64_t{kLargestSide} + 1) * Block() - 1;
  const std::int64_t bound = (2 * most + 1) * scale_.Denominator();
  const std::int64_t longest = (bound - 1) / (2 * scale_.Numerator());
  return static_cast<std::int32_t>(std::max<std::int64_t>(longest, 1));
}

}  // namespace ondavel::wayland
