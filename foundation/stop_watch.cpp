/*
 * Keeps a total in days and, while running, the tick at which the current period began; a reading
 * adds the two and changes neither. Stop folds the running period into the total, so that Resume
 * can begin another. Both texts are cut from one whole number of milliseconds.
 */
#include "foundation/stop_watch.h"

#include <cmath>
#include <cstdio>

#include "foundation/clock.h"

namespace kv {

namespace {

constexpr double kMsPerDay = 86400000.0;

// Whole milliseconds, so that the parts of a duration are exact.
int64_t DaysToMs(double days) {
  // Negated so that NaN gives zero too, instead of reaching llround.
  if (!(days > 0)) return 0;
  return std::llround(days * kMsPerDay);
}

}  // namespace

void TStopWatch::Start() {
  elapsed_ = 0;
  Resume();
}

void TStopWatch::Resume() {
  startMs_ = MonotonicMs();
  running_ = true;
}

void TStopWatch::Stop() {
  // Must come before running_ is cleared, or the running period would be lost.
  elapsed_ = Elapsed();
  running_ = false;
}

void TStopWatch::Reset() {
  elapsed_ = 0;
  running_ = false;
}

double TStopWatch::Elapsed() const {
  if (!running_) return elapsed_;
  return elapsed_ + static_cast<double>(MonotonicMs() - startMs_) / kMsPerDay;
}

std::string TStopWatch::ElapsedText() const { return FormatDaysAsHours(Elapsed()); }

std::string TStopWatch::ElapsedClockText() const { return FormatDaysAsClock(Elapsed()); }

std::string FormatDaysAsHours(double days) {
  // The division cuts off: 59.9994 s rounds to 59999 ms and shows as 59.
  const int64_t s = DaysToMs(days) / 1000;
  char text[40];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return text;
}

std::string FormatDaysAsClock(double days) {
  const int64_t ms = DaysToMs(days);
  const int64_t s = ms / 1000;
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60),
                static_cast<long long>(ms % 1000));
  return text;
}

}  // namespace kv
