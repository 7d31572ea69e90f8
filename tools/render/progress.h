// A one-line progress indicator on standard error, for work long enough to
// wonder about: it appears only after about a second, only on a terminal,
// and is updated at most ten times a second.
#pragma once

#include <chrono>
#include <string>

namespace ondavel {

class TProgress {
 public:
  // Shows nothing unless standard error is a terminal.
  TProgress();
  ~TProgress() { Clear(); }
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;

  // What is being done now, e.g. "writing out.png".
  void SetStage(std::string stage);
  // How far the stage has come, from 0 to 1.
  void Update(double fraction);
  // How far a stage of unknown length has come: the lines read so far.
  void UpdateLines(long long lines);
  // Removes the line, before a message or at the end.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;
  // Whether a line is due now; false when it is not shown.
  bool Due();
  // Shows "ondavel-render: STAGE what" in place of the line before.
  void Show(const char* what);
  bool enabled_ = false;
  Clock::time_point start_;
  Clock::time_point last_shown_;
  std::string stage_;
  std::size_t shown_length_ = 0;  // of the line now on the terminal
};

}  // namespace ondavel
