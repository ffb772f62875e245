// Sorting the browser of all elements of the million-element collection
// with real registries by each of its keys: the keys computed in one pass
// over the element file (the title key from one walk of the name index),
// then the heap sort; and the first title sort of a collection at rest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "bench/collection_at_rest.h"
#include "bench/million_with_registries.h"
#include "contents/browser.h"
#include "registries/registry_factory.h"
#include "testing/memory_registries.cpp"

namespace {

using kv::bench::TMillionWithRegistries;

// A copy of the collection opened as the program's, with the browser of all
// its elements filled out; the collection is closed before the browser goes.
struct TBrowserOfAll {
  std::unique_ptr<kv::TDatabase> Db = std::make_unique<kv::TDatabase>();
  std::optional<kv::TBrowser> Browser;
  TBrowserOfAll(const std::string& kno, benchmark::State& state) {
    kv::Database = Db.get();
    std::string path = kno;
    Db->OpenCollection(path, true);
    if (!Db->CollectionOpen) state.SkipWithError("the collection did not open");
    Browser.emplace(*Db, kv::bkElements, kv::DefaultBrowserColumns());
    Browser->FillOut({});
  }
  ~TBrowserOfAll() {
    Db->CloseCollection();
    kv::Database = nullptr;
  }
  TBrowserOfAll(const TBrowserOfAll&) = delete;
  TBrowserOfAll& operator=(const TBrowserOfAll&) = delete;
};

void BM_BrowserSortAll(benchmark::State& state) {
  const auto key = static_cast<kv::TBrowserSortKey>(state.range(0));
  kv::bench::TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  kv::InstallRegistryFactory();
  TMillionWithRegistries& fixture = TMillionWithRegistries::Get(20'000);
  const std::string kno = fixture.Copy("browser_sort");
  {
    TBrowserOfAll open(kno, state);
    kv::TBrowser& browser = *open.Browser;
    for (auto _ : state) browser.SortBy(0, key);
    if (browser.ElementCount() != TMillionWithRegistries::Elements)
      state.SkipWithError("not every element is in the set");
    state.counters["elements"] = browser.ElementCount();
  }
  fixture.Remove(kno);
  if (box.Messages != 0) state.SkipWithError(("reported: " + box.First).c_str());
  kv::MessageBoxSeam.Install(nullptr);
}
BENCHMARK(BM_BrowserSortAll)->ArgName("key")->DenseRange(0, 14)->Iterations(1)->Unit(benchmark::kMillisecond);

// The first title sort as a person meets it: the collection at rest (its
// pages out of the system's cache), opened afresh, the browser of all its
// elements filled out, then sorted by title once, the titles not read
// before. The time is the sort's CPU; wall_ms beside it.
void BM_FirstTitleSort(benchmark::State& state) {
  kv::bench::TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  kv::InstallRegistryFactory();
  TMillionWithRegistries& fixture = TMillionWithRegistries::Get(20'000);
  double wallMs = 0;
  for (auto _ : state) {
    const std::string kno = fixture.Copy("first_title_sort");
    kv::bench::DropFromCache(kno);
    std::optional<TBrowserOfAll> open(std::in_place, kno, state);
    kv::TBrowser& browser = *open->Browser;
    const double cpu0 = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    const auto wall0 = std::chrono::steady_clock::now();
    browser.SortBy(0, kv::TBrowserSortKey::Title);
    wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
    state.SetIterationTime(static_cast<double>(std::clock()) / CLOCKS_PER_SEC - cpu0);
    if (browser.ElementCount() != TMillionWithRegistries::Elements) state.SkipWithError("not every element is in the set");
    open.reset();
    fixture.Remove(kno);
  }
  state.counters["wall_ms"] = wallMs / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  if (box.Messages != 0) state.SkipWithError(("reported: " + box.First).c_str());
  kv::MessageBoxSeam.Install(nullptr);
}
BENCHMARK(BM_FirstTitleSort)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
