// Full-text searches of the collection of 1,000,000 memorized items with
// real registries on disk (bench/million_with_registries.h): a rare word
// found as a whole word in one text among a million, and a word found
// nowhere, both case-insensitive, each a whole scan of the text registry's
// names and, for the hit, the collection of the elements that use it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/million_with_registries.h"
#include "contents/search_engine.h"
#include "registries/registry_factory.h"
// The base fixture builds its files with the in-memory registries.
#include "testing/memory_registries.cpp"

namespace {

using kv::bench::TMillionWithRegistries;

constexpr int32_t kDueToday = 20'000;

void BM_SearchMillion(benchmark::State& state, const char* word, bool words, bool found) {
  kv::bench::TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  kv::InstallRegistryFactory();
  TMillionWithRegistries& fixture = TMillionWithRegistries::Get(kDueToday);
  const std::string kno = fixture.Copy("search");
  auto db = std::make_unique<kv::TDatabase>();
  kv::Database = db.get();
  std::string path = kno;
  db->OpenCollection(path, true);
  if (!db->CollectionOpen) state.SkipWithError("the collection did not open");
  kv::TSearchEngine engine(*db);
  for (auto _ : state) {
    kv::SearchSettings = {};
    kv::SearchSettings.SearchText = word;
    kv::SearchSettings.MatchWords = words;
    engine.RunEngine(true);
    if (engine.NothingFound() == found) state.SkipWithError("the search found what it should not");
  }
  db->CloseCollection();
  kv::Database = nullptr;
  fixture.Remove(kno);
  if (box.Messages != 0 && found) state.SkipWithError(("reported: " + box.First).c_str());
  kv::MessageBoxSeam.Install(nullptr);
}
BENCHMARK_CAPTURE(BM_SearchMillion, rare_word, "title 424242", true, true)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchMillion, missing_word, "zebra", false, false)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
