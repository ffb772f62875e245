// Adding a million text members, then looking up 100,000 by name and listing
// their users.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "foundation/collection_access.h"
#include "registries/text_registry.h"

namespace {

namespace fs = std::filesystem;

// Times filling a text registry on disk, and finding members by name in one already filled. Both
// benchmarks number members from 0 and give member i the single user i + 1, and Name lets the
// lookups regenerate the names that were added. Because 1000003 is prime, indexes below it give
// distinct names in scattered order: 1 gives 7919, 127 gives 5710. The product is 64-bit since
// 999999 * 7919 exceeds 32 bits.
std::string Name(int i) { return "member " + std::to_string(static_cast<int64_t>(i) * 7919 % 1000003); }

fs::path Scratch() {
  fs::path d = fs::temp_directory_path() / "kv_registry_bench";
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Names in a scattered order, as texts arrive in a collection.
void BM_AddTextMembers(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    fs::path dir = Scratch();
    state.ResumeTiming();
    {
      kv::TTextRegistry r(kv::rkComment, nullptr, "comment", dir.string());
      bool opened = false;
      r.OpenFiles(opened);
      for (int i = 0; i < n; ++i) r.AddItem(Name(i), i + 1);
      // Closing stays inside the timing, so whatever work the registry does on closing counts
      // towards adding.
      r.CloseFiles(opened);
    }
    state.PauseTiming();
    fs::remove_all(dir);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddTextMembers)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LookUpAndListUsers(benchmark::State& state) {
  const int n = 1000000, lookups = 100000;
  fs::path dir = Scratch();
  {
    kv::TTextRegistry r(kv::rkComment, nullptr, "comment", dir.string());
    bool opened = false;
    r.OpenFiles(opened);
    for (int i = 0; i < n; ++i) r.AddItem(Name(i), i + 1);
    r.CloseFiles(opened);
  }
  // The fixed seed repeats the same sequence of lookups in every run.
  std::mt19937 gen(1);
  for (auto _ : state) {
    // A fresh object: names come from the files, not from what adding cached.
    kv::TTextRegistry r(kv::rkComment, nullptr, "comment", dir.string());
    bool opened = false;
    r.OpenFiles(opened);
    std::vector<int32_t> users;
    int64_t found = 0;
    for (int i = 0; i < lookups; ++i) {
      int32_t p = 0;
      if (r.FindMember(Name(static_cast<int>(gen() % n)), p)) {
        r.GetNoOfUser(p, users, false);
        found += static_cast<int64_t>(users.size());
      }
    }
    r.CloseFiles(opened);
    benchmark::DoNotOptimize(found);
    // With one user per member, the user total must equal the number of lookups, even when a name
    // is drawn twice.
    if (found != lookups) state.SkipWithError("a member was not found");
  }
  state.SetItemsProcessed(state.iterations() * lookups);
  fs::remove_all(dir);
}
BENCHMARK(BM_LookUpAndListUsers)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
