/*
 * Keeps one line of progress text on standard error, redrawn in place after a carriage return.
 * Both update methods ask Due first, which limits how often Show draws. Show records the length it
 * drew, so that the next draw or Clear can blank what remains.
 */
#include "tools/render/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace ondavel {

namespace {

constexpr auto kQuietTime = std::chrono::seconds(1);
constexpr auto kInterval = std::chrono::milliseconds(100);

}  // namespace

TProgress::TProgress() : enabled_(isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}

void TProgress::SetStage(std::string stage) { stage_ = std::move(stage); }

// A true result also restarts the interval, so the caller should draw then.
bool TProgress::Due() {
  if (!enabled_) return false;
  const auto now = Clock::now();
  if (now - start_ < kQuietTime || now - last_shown_ < kInterval) return false;
  last_shown_ = now;
  return true;
}

void TProgress::Update(double fraction) {
  if (!Due()) return;
  char percent[16];
  std::snprintf(percent, sizeof percent, "%3d%%",
                static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0));
  Show(percent);
}

void TProgress::UpdateLines(long long lines) {
  if (!Due()) return;
  char count[48];
  std::snprintf(count, sizeof count, "(%lld lines)", lines);
  Show(count);
}

void TProgress::Show(const char* what) {
  char line[512];
  const int n = std::snprintf(line, sizeof line, "ondavel-render: %s %s", stage_.c_str(), what);
  if (n < 0) return;
  // snprintf returns the length before cutting, so a long stage is counted as the 511 characters
  // that line holds.
  const std::size_t length = std::min(static_cast<std::size_t>(n), sizeof line - 1);
  // Spaces over whatever of a longer earlier line would remain.
  const int padding = static_cast<int>(shown_length_ > length ? shown_length_ - length : 0);
  std::fprintf(stderr, "\r%s%*s", line, padding, "");
  std::fflush(stderr);
  shown_length_ = length;
}

void TProgress::Clear() {
  // With nothing drawn, not even a carriage return is written.
  if (shown_length_ == 0) return;
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(shown_length_), "");
  std::fflush(stderr);
  shown_length_ = 0;
}

}  // namespace ondavel
