#pragma once
// Runs fresh_process_run (KV_FRESH_PROCESS_RUN, the program the build names)
// on a collection, or a program of the start-up floor (floor_process.cpp),
// and reads what it measured of itself: the figures of a first operation in
// a fresh process, as a person meets it when the program starts, and those
// of the whole process from the spawn to its end, taken by the benchmark.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace kv::bench {

// What a fresh process measured of itself: its CPU from its start to the
// end of what it was asked to do, and the part of it before its main (the
// loading of the program and its libraries), the wall time of what it was
// asked to do, its read calls and bytes from the opening on, its peak
// resident memory, its page faults before main and after, the messages the
// engine reported (the first one's text), and the wall time of the closing
// after it. Beside them, as the benchmark saw the process: its whole CPU
// (the closing and the exit included) and its wall time from the spawn to
// its end.
struct TFreshRun {
  double CpuMs = 0, StartMs = 0, WallMs = 0, PeakMb = 0, CloseWallMs = 0;
  double WholeCpuMs = 0, WholeWallMs = 0;
  int64_t Reads = 0, ReadBytes = 0, StartFaults = 0, Faults = 0;
  int Messages = 0;
  std::string First;
};

// Runs the program with the arguments; a fault when it did not run or did
// not do what it was asked (its exit status not 0).
inline std::optional<TFreshRun> RunMeasuredProcess(const std::string& program, const std::vector<std::string>& args,
                                                   std::string& fault) {
  int out[2];
  if (::pipe(out) != 0) {
    fault = "no pipe";
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const auto spawnedAt = std::chrono::steady_clock::now();
  const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  rusage usage{};
  if (spawned != 0 || ::wait4(child, &status, 0, &usage) != child) {
    fault = "cannot run " + program;
    return std::nullopt;
  }
  TFreshRun r;
  r.WholeWallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - spawnedAt).count();
  r.WholeCpuMs = (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec)) /
                 1e3;
  double cpuUs = 0, startUs = 0, wallUs = 0, closeUs = 0;
  long long reads = 0, bytes = 0;
  long peakKb = 0, startFaults = 0, faults = 0;
  int used = 0;
  if (std::sscanf(text.c_str(), "%lf %lf %lf %lld %lld %ld %ld %ld %d %lf%n", &cpuUs, &startUs, &wallUs, &reads,
                  &bytes, &peakKb, &startFaults, &faults, &r.Messages, &closeUs, &used) != 10) {
    fault = program + " said: " + text;
    return std::nullopt;
  }
  r.CpuMs = cpuUs / 1e3;
  r.StartMs = startUs / 1e3;
  r.WallMs = wallUs / 1e3;
  r.CloseWallMs = closeUs / 1e3;
  r.Reads = reads;
  r.ReadBytes = bytes;
  r.StartFaults = startFaults;
  r.Faults = faults;
  r.PeakMb = static_cast<double>(peakKb) / 1024.0;
  r.First = text.substr(std::min(text.size(), static_cast<size_t>(used) + 1));
  while (!r.First.empty() && r.First.back() == '\n') r.First.pop_back();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fault = program + " failed: " + r.First;
    return std::nullopt;
  }
  return r;
}

#ifdef KV_FRESH_PROCESS_RUN
// Runs fresh_process_run `what` (add, open) on the collection.
inline std::optional<TFreshRun> RunFreshProcess(const char* what, const std::string& kno, std::string& fault) {
  return RunMeasuredProcess(KV_FRESH_PROCESS_RUN, {what, kno}, fault);
}
#endif

// The figures of a benchmark's fresh-process samples, summed (the peak is
// the highest), and each sample's whole CPU and wall time for their spread.
struct TFreshTotals {
  double WallMs = 0, StartMs = 0, Reads = 0, ReadBytes = 0, PeakMb = 0, StartFaults = 0, Faults = 0, CloseWallMs = 0;
  std::vector<double> CpuMs, WholeCpuMs, WholeWallMs;
};

// One sample: the program run with the arguments, whose CPU to the end of
// what it was asked is the iteration's time. False, the benchmark skipped
// with the cause, when the process failed or the engine reported a message.
inline bool MeasuredProcessSample(benchmark::State& state, const std::string& program,
                                  const std::vector<std::string>& args, TFreshTotals& totals) {
  std::string fault;
  const std::optional<TFreshRun> r = RunMeasuredProcess(program, args, fault);
  if (r && r->Messages != 0) fault = "reported: " + r->First;
  if (!fault.empty()) {
    state.SkipWithError(fault.c_str());
    return false;
  }
  state.SetIterationTime(r->CpuMs / 1e3);
  totals.WallMs += r->WallMs;
  totals.StartMs += r->StartMs;
  totals.CloseWallMs += r->CloseWallMs;
  totals.Reads += static_cast<double>(r->Reads);
  totals.ReadBytes += static_cast<double>(r->ReadBytes);
  totals.StartFaults += static_cast<double>(r->StartFaults);
  totals.Faults += static_cast<double>(r->Faults);
  totals.PeakMb = std::max(totals.PeakMb, r->PeakMb);
  totals.CpuMs.push_back(r->CpuMs);
  totals.WholeCpuMs.push_back(r->WholeCpuMs);
  totals.WholeWallMs.push_back(r->WholeWallMs);
  return true;
}

#ifdef KV_FRESH_PROCESS_RUN
inline bool FreshProcessSample(benchmark::State& state, const char* what, const std::string& kno,
                               TFreshTotals& totals) {
  return MeasuredProcessSample(state, KV_FRESH_PROCESS_RUN, {what, kno}, totals);
}
#endif

// The value below which the fraction q of the samples lie (nearest rank).
inline double Quantile(std::vector<double> samples, double q) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const auto rank = static_cast<size_t>(q * static_cast<double>(samples.size()) + 0.999999);
  return samples[std::min(samples.size(), std::max<size_t>(rank, 1)) - 1];
}

// The median, p90 and highest of each spread figure as counters.
inline void SpreadCounters(benchmark::State& state, const TFreshTotals& totals) {
  const struct {
    const char* name;
    const std::vector<double>& samples;
  } spreads[] = {{"cpu", totals.CpuMs}, {"whole_cpu", totals.WholeCpuMs}, {"whole_wall", totals.WholeWallMs}};
  for (const auto& s : spreads) {
    state.counters[std::string(s.name) + "_ms_p50"] = Quantile(s.samples, 0.5);
    state.counters[std::string(s.name) + "_ms_p90"] = Quantile(s.samples, 0.9);
    state.counters[std::string(s.name) + "_ms_max"] = Quantile(s.samples, 1.0);
  }
}

}  // namespace kv::bench
