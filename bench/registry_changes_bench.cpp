// Renaming and merging members of a million-member registry: the name index
// kept in order, entries rewritten in place or appended, merged members
// redirected with their users joined.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "foundation/collection_access.h"
#include "registries/text_registry.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMembers = 1000000;
constexpr int kChanged = 10000;

std::string Name(int i) { return "member " + std::to_string(static_cast<int64_t>(i) * 7919 % 1000003); }

// A registry of kMembers members with one user each, built once per process
// and copied for every run, so that each run starts from the same files.
const fs::path& Prototype() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / "kv_registry_changes_prototype";
    fs::remove_all(d);
    fs::create_directories(d);
    kv::TTextRegistry r(kv::rkComment, nullptr, "comment", d.string());
    bool opened = false;
    r.OpenFiles(opened);
    for (int i = 0; i < kMembers; ++i) r.AddItem(Name(i), i + 1);
    r.CloseFiles(opened);
    return d;
  }();
  return dir;
}

fs::path FreshCopy() {
  const fs::path d = fs::temp_directory_path() / "kv_registry_changes_bench";
  fs::remove_all(d);
  fs::copy(Prototype(), d, fs::copy_options::recursive);
  return d;
}

// Distinct positions spread over the registry.
std::vector<int32_t> Positions(int count, uint32_t seed) {
  std::mt19937 gen(seed);
  std::vector<char> taken(kMembers + 1, 0);
  std::vector<int32_t> positions;
  while (static_cast<int>(positions.size()) < count) {
    const int32_t p = static_cast<int32_t>(gen() % kMembers) + 1;
    if (taken[p]) continue;
    taken[p] = 1;
    positions.push_back(p);
  }
  return positions;
}

// Half the new names are shorter (rewritten in place), half longer
// (appended to the text file).
void BM_RenameMembers(benchmark::State& state) {
  const std::vector<int32_t> positions = Positions(kChanged, 1);
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path dir = FreshCopy();
    kv::TTextRegistry r(kv::rkComment, nullptr, "comment", dir.string());
    state.ResumeTiming();
    bool opened = false;
    r.OpenFiles(opened);
    int64_t renamed = 0;
    for (int i = 0; i < kChanged; ++i) {
      const std::string name = (i % 2 == 0 ? "r " : "renamed member number ") + std::to_string(i);
      if (r.RenameMember(positions[i], name, false) > 0) ++renamed;
    }
    r.CloseFiles(opened);
    if (renamed != kChanged) state.SkipWithError("a rename failed");
    state.PauseTiming();
    int32_t p = 0;
    if (!r.FindMember("r 0", p) || p != positions[0]) state.SkipWithError("a renamed member is not found");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kChanged);
}
BENCHMARK(BM_RenameMembers)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each of kChanged members is merged into another live member.
void BM_MergeMembers(benchmark::State& state) {
  const std::vector<int32_t> positions = Positions(2 * kChanged, 2);
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path dir = FreshCopy();
    kv::TTextRegistry r(kv::rkComment, nullptr, "comment", dir.string());
    state.ResumeTiming();
    bool opened = false;
    r.OpenFiles(opened);
    int64_t merged = 0;
    for (int i = 0; i < kChanged; ++i)
      if (r.Redirect(positions[2 * i], positions[2 * i + 1]) == positions[2 * i + 1]) ++merged;
    r.CloseFiles(opened);
    if (merged != kChanged) state.SkipWithError("a merge failed");
    state.PauseTiming();
    if (r.IndexCount() != kMembers - kChanged) state.SkipWithError("merged members are still indexed");
    int32_t p = positions[0];
    r.ResolveRedirection(p, 0);
    if (p != positions[1]) state.SkipWithError("a merged member is not redirected");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kChanged);
}
BENCHMARK(BM_MergeMembers)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
