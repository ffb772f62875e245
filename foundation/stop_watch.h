#pragma once
// Elapsed time for the progress box and the user's stopwatch. Times are
// fractions of a day, like date-time values. The watch reads the monotonic
// tick, so a clock change, a daylight-saving switch or midnight does not skew
// it, and periods of a day or more are measured whole.
#include <cstdint>
#include <string>

namespace kv {

class TStopWatch {
 public:
  void Start();   // clears and runs
  void Resume();  // runs on, keeping what was measured
  void Stop();
  void Reset();
  void SetElapsed(double days) { elapsed_ = days; }
  bool Running() const { return running_; }

  // Days measured, including the running period.
  double Elapsed() const;
  // "hh:nn:ss" with whole hours, which go on past 24.
  std::string ElapsedText() const;
  // hours:minutes:seconds.milliseconds, e.g. 01:02:03.045.
  std::string ElapsedClockText() const;

 private:
  double elapsed_ = 0;
  int64_t startMs_ = 0;
  bool running_ = false;
};

// Days as hours:nn:ss; hours have at least two digits and are not reduced to
// the hour of the day. Negative durations show as zero.
std::string FormatDaysAsHours(double days);
// Days as hours:nn:ss.zzz (at least two digits of hours, three of milliseconds).
std::string FormatDaysAsClock(double days);

}  // namespace kv
