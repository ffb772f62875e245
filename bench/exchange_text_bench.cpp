// The text exchanges of learning material: a question-and-answer text of
// 100,000 items imported into an empty collection and into the collection
// of a million (every item a new element with its components built from the
// texts), and the learning-process
// backup of the collection of 1,000,000 memorized items (every element's
// record and history in the element text form, after the header).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/counting_box.h"
#include "bench/million_run.h"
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

// The question-and-answer text of the imports: Items items, every tenth a
// multiple-choice test of four choices.
void WriteQAText(const std::string& file) {
  std::ofstream out(file, std::ios::binary);
  out << "\xEF\xBB\xBF";
  for (int32_t i = 0; i < Items; ++i) {
    out << "Q: Question " << i << " of the benchmark, with a second line\x02here?\r\nA: Answer " << i << "\r\n";
    if (i % 10 == 0) out << "A1: one\r\nA2: two\r\nA3: three\r\n";
  }
}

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
  WriteQAText(file);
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

// The same text imported into a copy of the collection of a million with
// its registries (File > Import > Q&A text), into the category the opening
// leaves current (/0: none, so the root takes them, the root's million
// children over the children limit) or one whose hook is a new topic below
// the root (/1); the children limit as the collection has it. The time is
// the CPU of the import; wall_ms beside it.
void BM_ImportQAText100kIntoMillion(benchmark::State& state) {
  kv::bench::TMillionRun run(state, 20'000);
  const fs::path dir = fs::temp_directory_path() / ("kv-qa-million-bench-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The program folder goes back when the folder goes: what is written
  // there after this run must not make it again.
  const fs::path programFolder = kv::ProgramFolder();
  kv::SetProgramFolder(dir / "program");
  const std::string file = (dir / "items.txt").string();
  WriteQAText(file);
  const std::string kno = run.Fixture().Copy("qa_import");
  auto db = std::make_unique<kv::TDatabase>();
  kv::Database = db.get();
  std::string path = kno;
  db->OpenCollection(path, true);
  if (!db->CollectionOpen) state.SkipWithError("the collection did not open");
  if (kv::CurrentCategoryRecord.Hook <= 0) kv::CurrentCategoryRecord.Hook = 1;
  if (state.range(0) == 1) {
    kv::CurrentCategoryRecord = kv::TCategoryRecord{};
    kv::CurrentCategoryRecord.Root = 1;
    kv::CurrentCategoryRecord.Hook = db->AddNewElement(0, 1, kv::etTopic, kv::lmLastChild);
  }
  const int32_t before = db->GetElementCount();
  double wallMs = 0;
  for (auto _ : state) {
    const double cpu0 = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    const auto wall0 = std::chrono::steady_clock::now();
    if (!kv::ImportQAText(*db, file, true)) state.SkipWithError("the text was not imported");
    wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
    state.SetIterationTime(static_cast<double>(std::clock()) / CLOCKS_PER_SEC - cpu0);
  }
  if (db->GetElementCount() < before + Items) state.SkipWithError("not every item was added");
  state.counters["added"] = db->GetElementCount() - before;
  state.counters["wall_ms"] = wallMs;
  state.counters["children_limit"] = db->Settings.ChildrenLimit;
  db->CloseCollection();
  kv::Database = nullptr;
  run.Fixture().Remove(kno);
  kv::SetProgramFolder(programFolder);
  fs::remove_all(dir);
}
BENCHMARK(BM_ImportQAText100kIntoMillion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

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
