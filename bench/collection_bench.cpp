// A collection of 1,000,000 elements in a balanced tree (ten children per
// element): opening it, and walking the whole knowledge tree in tree order
// with the tree file held open by the outer caller.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "collection/database.h"
#include "collection/file_guard.h"
#include "scheduling/scheduling_install.h"
// The in-memory registries of the tests: the registry module is not needed to
// measure the collection's own files.
#include "testing/memory_registries.cpp"

namespace {

namespace fs = std::filesystem;
constexpr int32_t kElements = 1'000'000;
constexpr int32_t kBranching = 10;

struct TCollectionFixture {
  fs::path dir = fs::temp_directory_path() / ("kv_collection_bench_" + std::to_string(::getpid()));
  std::string kno = (dir / "million.Kno").string();
  kv::testing::TMemoryRegistryFactory registries;

  TCollectionFixture() {
    kv::InstallSchedulingServices();
    fs::create_directories(dir);
    {
      kv::TDatabase db;
      db.StartUpOpen = true;
      std::string path = kno;
      db.OpenCollection(path, true);
      db.DataRecord.TotalElements = kElements;
      db.CloseCollection();
    }
    // Element n's children are kBranching * (n - 1) + 2 ... in breadth-first
    // numbering, so the walk in tree order jumps across the whole file.
    std::vector<kv::TContentsRecord> tree(kElements);
    std::vector<kv::TItemInfo> info(kElements);
    for (int32_t n = 1; n <= kElements; ++n) {
      kv::TContentsRecord& r = tree[n - 1];
      int32_t first = kBranching * (n - 1) + 2;
      int32_t last = std::min(first + kBranching - 1, kElements);
      if (first <= kElements) {
        r.FirstChild = first;
        r.LastChild = last;
        r.ChildCount = last - first + 1;
      }
      if (n > 1) {
        int32_t parent = (n - 2) / kBranching + 1;
        int32_t firstSibling = kBranching * (parent - 1) + 2;
        r.Parent = parent;
        r.PrevSibling = n > firstSibling ? n - 1 : 0;
        r.NextSibling = n < std::min(firstSibling + kBranching - 1, kElements) ? n + 1 : 0;
      }
      kv::TItemInfo& e = info[n - 1];
      e.ElementType = n == 1 ? kv::etTopic : kv::etItem;
      e.Status = n == 1 ? kv::esDismissed : kv::esPending;
      e.FirstGrade = kv::NoGrade;
      e.ComponentPosition = -1;
      e.AFactor = 3000;
    }
    for (int32_t n = kElements; n > 1; --n) tree[tree[n - 1].Parent - 1].DescendantCount += tree[n - 1].DescendantCount + 1;
    std::ofstream(dir / "million/info/contents.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(tree.data()), tree.size() * sizeof tree[0]);
    std::ofstream(dir / "million/info/elinfo.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(info.data()), info.size() * sizeof info[0]);
  }
  ~TCollectionFixture() { fs::remove_all(dir); }
};

TCollectionFixture& Fixture() {
  static TCollectionFixture fixture;
  return fixture;
}

// The fixture collection held open for one benchmark.
struct TOpenFixture {
  kv::TDatabase db;
  TOpenFixture() {
    std::string path = Fixture().kno;
    db.OpenCollection(path, true);
  }
  ~TOpenFixture() { db.CloseCollection(); }
};

void BM_OpenCollection(benchmark::State& state) {
  auto& f = Fixture();
  for (auto _ : state) {
    kv::TDatabase db;
    std::string path = f.kno;
    db.OpenCollection(path, true);
    if (!db.CollectionOpen) state.SkipWithError("not opened");
    state.PauseTiming();
    db.CloseCollection();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenCollection)->Unit(benchmark::kMillisecond);

void BM_WalkWholeTree(benchmark::State& state) {
  TOpenFixture open;
  kv::TDatabase& db = open.db;
  int64_t visited = 0;
  for (auto _ : state) {
    kv::TContentsGuard tree(db);
    visited = 0;
    db.WalkBranch(1, [&](int32_t) {
      ++visited;
      return true;
    });
  }
  if (visited != kElements) state.SkipWithError("walk incomplete");
  state.counters["elements"] = static_cast<double>(visited);
}
BENCHMARK(BM_WalkWholeTree)->Unit(benchmark::kMillisecond);

// The whole tree collected into a queue in tree order, as branch operations
// do it: the walk with its progress box (shown every 100 elements).
void BM_CollectDescendants(benchmark::State& state) {
  TOpenFixture open;
  kv::TDatabase& db = open.db;
  kv::TQueue all("", false);
  for (auto _ : state) {
    if (!db.CollectDescendants(1, all)) state.SkipWithError("collection stopped");
  }
  if (all.Count() != kElements) state.SkipWithError("collection incomplete");
  state.counters["elements"] = static_cast<double>(all.Count());
}
BENCHMARK(BM_CollectDescendants)->Unit(benchmark::kMillisecond);

}  // namespace
