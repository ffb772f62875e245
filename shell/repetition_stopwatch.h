#pragma once
// The repetition stopwatch of the Time toolbar. The element window starts it
// when a question is shown and stops it when the question is left; the user
// may also start and stop it by hand. Each stop adds the time measured, at
// most one minute, to the day's repetition time, and keeps it as the last
// response time. The watch reads the monotonic clock, so changes of the date
// or the clock do not skew it.
#include <string>

#include "foundation/stop_watch.h"

namespace kv {

inline constexpr double OneMinute = 1.0 / 1440;

class TRepetitionStopwatch {
 public:
  bool Running() const { return running_; }
  // Nothing while running. Unless keepCount, the watch first takes the day's
  // repetition time, so that the next stop adds only this question's time.
  void Start(bool keepCount, double repetitionTime);
  // Nothing while stopped. D = the watch's time - repetitionTime, held within
  // 0 .. one minute, becomes the last response time and is added to
  // repetitionTime.
  void Stop(double& repetitionTime);
  // The Reset button: 0, running on from now when it runs.
  void Reset();
  double LastResponseTime() const { return last_; }
  // A blank and minutes:seconds.milliseconds ("mm:ss.zzz").
  std::string DisplayText() const;
  TStopWatch& Watch() { return watch_; }

 private:
  TStopWatch watch_;
  bool running_ = false;
  double last_ = 0;
};

}  // namespace kv
