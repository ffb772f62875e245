// Sorting the browser of all elements of the million-element collection
// with real registries by each of its keys: the keys computed in one pass
// over the element file (the title key from one walk of the name index),
// then the heap sort.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/million_with_registries.h"
#include "contents/browser.h"
#include "registries/registry_factory.h"
#include "testing/memory_registries.cpp"

namespace {

using kv::bench::TMillionWithRegistries;

void BM_BrowserSortAll(benchmark::State& state) {
  const auto key = static_cast<kv::TBrowserSortKey>(state.range(0));
  kv::bench::TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  kv::InstallRegistryFactory();
  TMillionWithRegistries& fixture = TMillionWithRegistries::Get(20'000);
  const std::string kno = fixture.Copy("browser_sort");
  auto db = std::make_unique<kv::TDatabase>();
  kv::Database = db.get();
  std::string path = kno;
  db->OpenCollection(path, true);
  if (!db->CollectionOpen) state.SkipWithError("the collection did not open");
  kv::TBrowser browser(*db, kv::bkElements, kv::DefaultBrowserColumns());
  browser.FillOut({});
  for (auto _ : state) browser.SortBy(0, key);
  if (browser.ElementCount() != TMillionWithRegistries::Elements) state.SkipWithError("not every element is in the set");
  state.counters["elements"] = browser.ElementCount();
  db->CloseCollection();
  kv::Database = nullptr;
  fixture.Remove(kno);
  if (box.Messages != 0) state.SkipWithError(("reported: " + box.First).c_str());
  kv::MessageBoxSeam.Install(nullptr);
}
BENCHMARK(BM_BrowserSortAll)->ArgName("key")->DenseRange(0, 14)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
