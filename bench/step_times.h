#pragma once
// The times of the steps of a benchmark run, in milliseconds, and the
// figures a person feels of them: the median, the 99th percentile, the
// mean and the slowest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>
#include <vector>

namespace kv::bench {

class TStepTimes {
 public:
  using Clock = std::chrono::steady_clock;

  void Add(Clock::duration d) { ms_.push_back(std::chrono::duration<double, std::milli>(d).count()); }
  size_t Count() const { return ms_.size(); }
  double Last() const { return ms_.empty() ? 0 : ms_.back(); }

  double Percentile(int percent) const {
    if (ms_.empty()) return 0;
    std::vector<double> sorted = ms_;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() * static_cast<size_t>(percent) / 100];
  }

  // The counters, each name led by prefix; the mean and the slowest only
  // when asked.
  void Report(benchmark::State& state, const std::string& prefix, bool all) const {
    if (ms_.empty()) return;
    state.counters[prefix + "median_ms"] = Percentile(50);
    state.counters[prefix + "p99_ms"] = Percentile(99);
    if (!all) return;
    state.counters[prefix + "mean_ms"] = std::accumulate(ms_.begin(), ms_.end(), 0.0) / static_cast<double>(ms_.size());
    state.counters[prefix + "max_ms"] = *std::max_element(ms_.begin(), ms_.end());
  }

 private:
  std::vector<double> ms_;
};

}  // namespace kv::bench
