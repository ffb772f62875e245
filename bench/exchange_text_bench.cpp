// The text exchanges of learning material: a question-and-answer text of
// 100,000 items imported into an empty collection (every item a new element
// with its components built from the texts), and the learning-process
// backup of the collection of 1,000,000 memorized items (every element's
// record and history in the element text form, after the header).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/counting_box.h"
#include "bench/open_million.h"
#include "collection/database.h"
#include "collection/element_links.h"
#include "exchange/qa_text_import.h"
#include "exchange/text_export.h"
#include "foundation/collection_access.h"
#include "platform/paths.h"
#include "registries/registry_factory.h"
#include "scheduling/scheduling_install.h"
#include "testing/memory_registries.cpp"

namespace {

namespace fs = std::filesystem;

constexpr int32_t Items = 100'000;

void BM_ImportQAText100k(benchmark::State& state) {
  kv::bench::TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  kv::InstallSchedulingServices();
  kv::InstallRegistryFactory();
  const fs::path dir = fs::temp_directory_path() / ("kv-qa-bench-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  kv::SetProgramFolder(dir / "program");
  const std::string file = (dir / "items.txt").string();
  {
    std::ofstream out(file, std::ios::binary);
    out << "\xEF\xBB\xBF";
    for (int32_t i = 0; i < Items; ++i) {
      out << "Q: Question " << i << " of the benchmark, with a second line\x02here?\r\nA: Answer " << i << "\r\n";
      // Every tenth item a multiple-choice test of four choices.
      if (i % 10 == 0) out << "A1: one\r\nA2: two\r\nA3: three\r\n";
    }
  }
  auto db = std::make_unique<kv::TDatabase>();
  kv::Database = db.get();
  kv::CollectionAccess = kv::amFullAccess;
  std::string path = (dir / "bench.Kno").string();
  db->StartUpOpen = true;
  db->OpenCollection(path, true);
  if (kv::CurrentCategoryRecord.Hook <= 0) kv::CurrentCategoryRecord.Hook = 1;
  for (auto _ : state) kv::ImportQAText(*db, file, true);
  state.counters["elements"] = db->GetElementCount();
  state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
  if (box.Messages != 0) state.SkipWithError(box.First.c_str());
  db->CloseCollection();
  kv::Database = nullptr;
  fs::remove_all(dir);
}
BENCHMARK(BM_ImportQAText100k)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_LearningBackupMillion(benchmark::State& state) {
  kv::bench::TOpenMillion m("kv_learning_backup_bench");
  if (!m.Open()) {
    state.SkipWithError("the collection did not open");
    return;
  }
  m.ForgetOpeningMessages();
  const std::string file = (m.f.dir / "learning.txt").string();
  kv::TTextExportOptions options;
  options.Mode = kv::TTextExportMode::LearningAll;
  options.Components = false;
  for (auto _ : state) kv::ExportBranchAsText(*m.db, 1, file, options);
  state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
  if (m.box.Messages != 0) state.SkipWithError(m.box.First.c_str());
}
BENCHMARK(BM_LearningBackupMillion)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
