// XML learning material of 100,000 items: written from a collection (each
// item with its question, answer and learning data, nested under 100
// topics), and read into an empty collection, where every node becomes a
// new element with its components and its learning data. And a branch
// nested tens of thousands of levels deep, read the same way.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/counting_box.h"
#include "bench/repair_step_clock.h"
#include "collection/database.h"
#include "collection/item_texts.h"
#include "exchange/xml_export.h"
#include "exchange/xml_import.h"
#include "foundation/clock.h"
#include "foundation/collection_access.h"
#include "platform/atomic_replace.h"
#include "platform/paths.h"
#include "registries/registry_factory.h"
#include "scheduling/scheduling_install.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t Topics = 100;
constexpr int32_t ItemsPerTopic = 1'000;

struct TBenchCollection {
  fs::path dir;
  std::unique_ptr<kv::TDatabase> db = std::make_unique<kv::TDatabase>();
  explicit TBenchCollection(const std::string& name)
      : dir(fs::temp_directory_path() / ("kv-exchange-bench-" + name + "-" + std::to_string(getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    kv::SetProgramFolder(dir / "program");
    kv::Database = db.get();
    kv::CollectionAccess = kv::amFullAccess;
    std::string path = (dir / "bench.Kno").string();
    db->StartUpOpen = true;
    db->OpenCollection(path, true);
  }
  ~TBenchCollection() {
    db->CloseCollection();
    fs::remove_all(dir);
  }
};

// 100 topics of itemsPerTopic items (1,000: the 100,000 of the figures);
// every other item learned once.
void Fill(kv::TDatabase& db, int32_t itemsPerTopic = ItemsPerTopic) {
  for (int32_t t = 0; t < Topics; ++t) {
    const int32_t topic = db.AddNewElement(0, 1, kv::etTopic, kv::lmLastChild);
    kv::TItemTexts texts;
    kv::SetItemTexts(texts, "Topic " + std::to_string(t), "");
    db.BuildComponentsFromTexts(topic, texts);
    for (int32_t i = 0; i < itemsPerTopic; ++i) {
      const int32_t e = db.AddNewElement(0, topic, kv::etItem, kv::lmLastChild);
      kv::SetItemTexts(texts, "Question " + std::to_string(t) + "." + std::to_string(i) + " of the benchmark?",
                       "Answer " + std::to_string(i) + " of topic " + std::to_string(t));
      // An item learned at once never waits in the pending queue (each
      // removal from it rewrites the queue file).
      if (i % 2 != 0) db.PendingQueue->Add(e, false);
      db.BuildComponentsFromTexts(e, texts);
      if (i % 2 == 0) db.CommitElement(e, 3 + i % 20, true);
    }
  }
}

// The clock of the machine a day later.
class TNextDayClock final : public kv::IClock {
 public:
  explicit TNextDayClock(kv::IClock& clock) : clock_(clock) {}
  kv::TDateTime Now() override { return clock_.Now() + 1; }
  int64_t MonotonicMs() override { return clock_.MonotonicMs(); }

 private:
  kv::IClock& clock_;
};

std::vector<int32_t> All(kv::TDatabase& db) {
  std::vector<int32_t> items;
  for (int32_t e = 1; e <= db.GetElementCount(); ++e) items.push_back(e);
  return items;
}

void BM_ExportXml100k(benchmark::State& state) {
  kv::bench::TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  kv::InstallSchedulingServices();
  kv::InstallRegistryFactory();
  TBenchCollection c("export");
  Fill(*c.db);
  const std::vector<int32_t> items = All(*c.db);
  const std::string file = (c.dir / "out.xml").string();
  // The peak resident memory of the process while the file is written,
  // beside what it held at the start (the open collection, the fill).
  kv::bench::ResetPeakMemory();
  state.counters["start_MB"] = kv::bench::PeakMemoryMB();
  for (auto _ : state) kv::WriteXMLFile(*c.db, items, file, {});
  state.counters["peak_MB"] = kv::bench::PeakMemoryMB();
  state.counters["elements"] = static_cast<double>(items.size());
  state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
  if (box.Messages != 0) state.SkipWithError(box.First.c_str());
}
BENCHMARK(BM_ExportXml100k)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Arg: items per topic; /1000 is the 100,000 items of the figure, the
// smaller runs show how the time grows with the size.
void BM_ImportXml(benchmark::State& state) {
  kv::bench::TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  kv::InstallSchedulingServices();
  kv::InstallRegistryFactory();
  const fs::path file = fs::temp_directory_path() / ("kv-exchange-bench-" + std::to_string(getpid()) + ".xml");
  {
    TBenchCollection source("source");
    Fill(*source.db, static_cast<int32_t>(state.range(0)));
    kv::WriteXMLFile(*source.db, All(*source.db), file.string(), {});
  }
  TBenchCollection target("target");  // one run: the collection is empty at its start
  // The import runs on the next day: a new element's record says it was
  // last seen today, so the learning data of a repetition made on the day of
  // the import would be taken as nothing new, and the merge not measured.
  TNextDayClock nextDay(*kv::ClockSeam);
  kv::TSeamGuard<kv::IClock> clock(kv::ClockSeam, &nextDay);
  target.db->TodayCache = 0;
  kv::bench::ResetPeakMemory();
  state.counters["start_MB"] = kv::bench::PeakMemoryMB();
  for (auto _ : state) {
    kv::TXmlImport run(*target.db, true, kv::TTextUpdatePolicy::All, 1);
    run.Run(file.string());
    state.counters["added"] = run.Counts().Added;
    state.counters["learning"] = run.Counts().LearningUpdated;
  }
  state.counters["peak_MB"] = kv::bench::PeakMemoryMB();
  fs::remove(file);
}
BENCHMARK(BM_ImportXml)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A branch nested level in level (Arg: its depth), each level a topic with
// a title and a question, imported as File > Import > XML imports it into
// an empty collection.
void BM_ImportDeepXml(benchmark::State& state) {
  kv::bench::TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  kv::InstallSchedulingServices();
  kv::InstallRegistryFactory();
  const auto levels = static_cast<int32_t>(state.range(0));
  const fs::path file = fs::temp_directory_path() / ("kv-exchange-bench-deep-" + std::to_string(getpid()) + ".xml");
  {
    std::string xml = "<KelvandorCollection>\n <Count>" + std::to_string(levels) + "</Count>\n";
    for (int32_t i = 0; i < levels; ++i)
      xml += "<KelvandorElement><ID>" + std::to_string(100 + i) + "</ID><Title>Level " + std::to_string(i) +
             "</Title><Type>Topic</Type><Content><Question>Level " + std::to_string(i) +
             " of the branch</Question></Content>\n";
    for (int32_t i = 0; i < levels; ++i) xml += "</KelvandorElement>";
    xml += "\n</KelvandorCollection>\n";
    kv::ReplaceFile(file, xml);
  }
  TBenchCollection target("deep");
  for (auto _ : state) {
    kv::TXmlImport run(*target.db, true, kv::TTextUpdatePolicy::All, 1);
    run.Run(file.string());
    state.counters["added"] = run.Counts().Added;
  }
  state.counters["root_descendants"] = target.db->GetDescendantCount(1);
  if (target.db->GetDescendantCount(1) != levels) state.SkipWithError("the branch is not whole");
  fs::remove(file);
}
BENCHMARK(BM_ImportDeepXml)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
