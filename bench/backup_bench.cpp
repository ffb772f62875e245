// The quick backup's copy of the collection of 1,000,000 memorized items
// with real registries and a repetition history for every item
// (million_with_registries.h): the collection file and its folder copied as
// File : Tools : Quick backup copies them (the work folders left out, the
// collection file locked meanwhile), against `cp -a` of the same files.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/counting_box.h"
#include "bench/million_with_registries.h"
#include "foundation/message_box.h"
#include "shell/collection_files.h"
// The fixture is built with the in-memory registries of the tests.
#include "testing/memory_registries.cpp"

namespace {

namespace fs = std::filesystem;
using kv::bench::TMillionWithRegistries;

constexpr int32_t kDue = 20'000;

struct TBackupSource {
  kv::bench::TCountingBox box;
  std::string kno = TMillionWithRegistries::Get(kDue).Copy("backup");
  fs::path target = fs::path(kno).parent_path() / "backups" / "million (2026-12-15 12-00-00)";
  TBackupSource() { kv::MessageBoxSeam.Install(&box); }
  ~TBackupSource() { kv::MessageBoxSeam.Install(nullptr); }
  void Clear() {
    fs::remove_all(target);
    fs::remove(target.string() + ".Kno");
    fs::create_directories(target.parent_path());
  }
};

uint64_t TreeBytes(const fs::path& folder) {
  uint64_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) total += e.file_size();
  return total;
}

void BM_QuickBackupCopy(benchmark::State& state) {
  TBackupSource s;
  for (auto _ : state) {
    state.PauseTiming();
    s.Clear();
    state.ResumeTiming();
    if (!kv::CopyCollectionFiles(s.kno, s.target.string(), false, false,
                                 {"subset", "html", "temp", "files", "subsets", "recover"})) {
      state.SkipWithError(("backup failed: " + s.box.First).c_str());
      break;
    }
  }
  state.counters["MB"] = static_cast<double>(TreeBytes(s.target)) / 1e6;
  s.Clear();
}

// cp copies into the page cache; with sync it waits, as the backup does,
// until the copy is on the disk.
void CpOfTheSameFiles(benchmark::State& state, bool synced) {
  TBackupSource s;
  const std::string source = fs::path(s.kno).replace_extension().string();
  std::string command = "cp -a '" + source + "' '" + s.target.string() + "' && cp -a '" + s.kno + "' '" +
                        s.target.string() + ".Kno'";
  if (synced) command += " && sync -f '" + s.target.string() + ".Kno'";
  for (auto _ : state) {
    state.PauseTiming();
    s.Clear();
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("cp failed");
      break;
    }
  }
  state.counters["MB"] = static_cast<double>(TreeBytes(s.target)) / 1e6;
  s.Clear();
}

void BM_CpOfTheSameFiles(benchmark::State& state) { CpOfTheSameFiles(state, false); }
void BM_CpThenSyncOfTheSameFiles(benchmark::State& state) { CpOfTheSameFiles(state, true); }

}  // namespace

BENCHMARK(BM_QuickBackupCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CpOfTheSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CpThenSyncOfTheSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
