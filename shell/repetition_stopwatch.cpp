/*
 * Measures repetitions against a running total that the caller owns, with times as fractions of a
 * day: Stop subtracts that total from the watch and adds the limited difference back to it.
 */
#include "shell/repetition_stopwatch.h"

#include <algorithm>

#include "foundation/errors.h"

namespace kv {

void TRepetitionStopwatch::Start(bool keepCount, double repetitionTime) {
  if (running_) return;
  try {
    if (!keepCount) watch_.SetElapsed(repetitionTime);
    watch_.Resume();
    running_ = true;
  } catch (const std::exception&) {
    ShowError("Timer error");
  }
}

void TRepetitionStopwatch::Stop(double& repetitionTime) {
  if (!running_) return;
  try {
    // With a total of 10 minutes and the watch at 12, the difference of 2 is cut to 1.
    watch_.Stop();
    // A watch started by hand may hold less than the day's time: nothing is
    // taken away then.
    const double d = std::clamp(watch_.Elapsed() - repetitionTime, 0.0, OneMinute);
    last_ = d;
    repetitionTime += d;
    running_ = false;
  } catch (const std::exception&) {
    ShowError("Timer error");
  }
}

void TRepetitionStopwatch::Reset() {
  watch_.SetElapsed(0);
  if (running_) watch_.Start();
}

std::string TRepetitionStopwatch::DisplayText() const {
  const std::string clock = watch_.ElapsedClockText();
  // The last nine characters drop the hours: "01:02:03.456" becomes "02:03.456".
  return " " + (clock.size() > 9 ? clock.substr(clock.size() - 9) : clock);
}

}  // namespace kv
