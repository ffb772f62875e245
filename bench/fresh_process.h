#pragma once
// Runs fresh_process_run (KV_FRESH_PROCESS_RUN, the program the build names)
// on a collection and reads what it measured of itself: the figures of a
// first operation in a fresh process, as a person meets it when the program
// starts.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

extern char** environ;

namespace kv::bench {

// What a fresh process (fresh_process_run) measured of itself: its CPU
// from its start and the part of it before its main (the loading of the
// program and its libraries), the wall time of what it was asked to do, its read calls
// and bytes from the opening on, its peak resident memory, its page faults
// before main and after, and the messages the engine reported (the first
// one's text).
struct TFreshRun {
  double CpuMs = 0, StartMs = 0, WallMs = 0, PeakMb = 0;
  int64_t Reads = 0, ReadBytes = 0, StartFaults = 0, Faults = 0;
  int Messages = 0;
  std::string First;
};

// Runs fresh_process_run `what` (add, open) on the collection; a fault when
// it did not run or did not do it.
inline std::optional<TFreshRun> RunFreshProcess(const char* what, const std::string& kno, std::string& fault) {
  int out[2];
  if (::pipe(out) != 0) {
    fault = "no pipe";
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string program = KV_FRESH_PROCESS_RUN;
  char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(what), const_cast<char*>(kno.c_str()),
                        nullptr};
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  if (spawned != 0 || ::waitpid(child, &status, 0) != child) {
    fault = "cannot run " + program;
    return std::nullopt;
  }
  TFreshRun r;
  double cpuUs = 0, startUs = 0, wallUs = 0;
  long long reads = 0, bytes = 0;
  long peakKb = 0, startFaults = 0, faults = 0;
  int used = 0;
  if (std::sscanf(text.c_str(), "%lf %lf %lf %lld %lld %ld %ld %ld %d%n", &cpuUs, &startUs, &wallUs, &reads, &bytes,
                  &peakKb, &startFaults, &faults, &r.Messages, &used) != 9) {
    fault = program + " said: " + text;
    return std::nullopt;
  }
  r.CpuMs = cpuUs / 1e3;
  r.StartMs = startUs / 1e3;
  r.WallMs = wallUs / 1e3;
  r.Reads = reads;
  r.ReadBytes = bytes;
  r.StartFaults = startFaults;
  r.Faults = faults;
  r.PeakMb = static_cast<double>(peakKb) / 1024.0;
  r.First = text.substr(std::min(text.size(), static_cast<size_t>(used) + 1));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fault = std::string(what) + " failed in the fresh process: " + r.First;
    return std::nullopt;
  }
  return r;
}

// The figures of a benchmark's fresh-process samples, summed (the peak is
// the highest).
struct TFreshTotals {
  double WallMs = 0, StartMs = 0, Reads = 0, ReadBytes = 0, PeakMb = 0, StartFaults = 0, Faults = 0;
};

// One sample: fresh_process_run `what` on the collection, whose CPU is the
// iteration's time. False, the benchmark skipped with the cause, when the
// process failed or the engine reported a message.
inline bool FreshProcessSample(benchmark::State& state, const char* what, const std::string& kno,
                               TFreshTotals& totals) {
  std::string fault;
  const std::optional<TFreshRun> r = RunFreshProcess(what, kno, fault);
  if (r && r->Messages != 0) fault = "reported: " + r->First;
  if (!fault.empty()) {
    state.SkipWithError(fault.c_str());
    return false;
  }
  state.SetIterationTime(r->CpuMs / 1e3);
  totals.WallMs += r->WallMs;
  totals.StartMs += r->StartMs;
  totals.Reads += static_cast<double>(r->Reads);
  totals.ReadBytes += static_cast<double>(r->ReadBytes);
  totals.StartFaults += static_cast<double>(r->StartFaults);
  totals.Faults += static_cast<double>(r->Faults);
  totals.PeakMb = std::max(totals.PeakMb, r->PeakMb);
  return true;
}

}  // namespace kv::bench
