#pragma once
// For the repair benchmarks: the moment the progress box first showed each
// step's line, and the share of the whole that each step took (from its
// first line to the next step's, the last one to the end); and the peak
// resident memory of a stretch of the run, and how far it had come by the
// end of each step.
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/progress_view.h"

namespace kv::bench {

inline double PeakMemoryMB();

class TRepairStepClock final : public IProgressViewFactory {
 public:
  using Clock = std::chrono::steady_clock;
  // Each step by the text its first line starts with, in the order they run.
  explicit TRepairStepClock(std::vector<std::string> steps) : steps_(std::move(steps)) {}

  std::unique_ptr<IProgressView> CreateProgressView() override { return std::make_unique<TView>(*this); }

  bool Seen(const std::string& step) const { return seen_.count(step) != 0; }
  // The peak resident memory (megabytes) at the end of each step seen: the
  // step whose figure first reaches the whole run's peak is where it is.
  std::map<std::string, double> PeaksAtEnd(double peakAtEnd) const {
    std::map<std::string, double> peaks;
    for (size_t i = 0; i < steps_.size(); ++i) {
      if (!Seen(steps_[i])) continue;
      double at = peakAtEnd;
      for (size_t j = i + 1; j < steps_.size(); ++j)
        if (Seen(steps_[j])) {
          at = peakAtStart_.at(steps_[j]);
          break;
        }
      peaks[steps_[i]] = at;
    }
    return peaks;
  }
  Clock::time_point At(const std::string& step) const { return seen_.at(step); }
  // Seconds of each step seen, the last one up to `end`.
  std::map<std::string, double> Durations(Clock::time_point end) const {
    std::map<std::string, double> durations;
    for (size_t i = 0; i < steps_.size(); ++i) {
      if (!Seen(steps_[i])) continue;
      Clock::time_point to = end;
      for (size_t j = i + 1; j < steps_.size(); ++j)
        if (Seen(steps_[j])) {
          to = At(steps_[j]);
          break;
        }
      durations[steps_[i]] = std::chrono::duration<double>(to - At(steps_[i])).count();
    }
    return durations;
  }

 private:
  class TView final : public IProgressView {
   public:
    explicit TView(TRepairStepClock& owner) : owner_(owner) {}
    void Show(int) override {}
    void Update(const TProgressDisplay& d) override {
      for (const std::string& step : owner_.steps_)
        if (d.ReportText.find(step) != std::string::npos && !owner_.Seen(step)) {
          owner_.seen_[step] = Clock::now();
          owner_.peakAtStart_[step] = PeakMemoryMB();
        }
    }
    bool PollCancel() override { return false; }

   private:
    TRepairStepClock& owner_;
  };
  std::vector<std::string> steps_;
  std::map<std::string, Clock::time_point> seen_;
  std::map<std::string, double> peakAtStart_;
};

// The peak resident memory starts afresh from the current one (Linux).
inline void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
// The peak resident memory since the last reset, in megabytes (0 unknown).
inline double PeakMemoryMB() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmHWM:") {
      double kb = 0;
      status >> kb;
      return kb / 1024;
    }
  return 0;
}

}  // namespace kv::bench
