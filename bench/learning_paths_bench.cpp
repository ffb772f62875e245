// What a user waits on, measured on the collection of 1,000,000 memorized
// items with real registries (titles and comments on disk): opening it,
// finding the first outstanding element, one graded repetition (served,
// computed, committed), adding one item with a title and a comment at
// 1,000 and at 1,000,000 elements, the first addition after opening alone,
// adding 100,000 items in one batch, and
// what an opening after an interrupted session sets right, and the whole
// opening after a session killed during additions, grades or a postpone.
// Every benchmark fails when the engine reports a message during its run.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "bench/component_slots.h"
#include "bench/million_run.h"
#include "bench/million_with_registries.h"
#include "collection/component_data.h"
#include "collection/component_store.h"
#include "collection/element_links.h"
#include "collection/file_guard.h"
#include "collection/opening_checks.h"
#include "collection/registry_indexes.h"
#include "collection/repetition_data.h"
#include "collection/schedule_batch.h"
#include "collection/session_journal.h"
#include "collection/session_recovery.h"
#include "exchange/qa_text_import.h"
#include "foundation/clock.h"
#include "foundation/message_box.h"
#include "platform/kill_points.h"
#include "scheduling/scheduling_install.h"
// The base fixture builds its files with the in-memory registries.
#include "testing/memory_registries.cpp"

namespace {

namespace fs = std::filesystem;
using kv::bench::TMillionWithRegistries;
using Clock = std::chrono::steady_clock;

constexpr int32_t kDueToday = 20'000;

double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The CPU time this thread has taken, in microseconds.
double ThreadCpuUs() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The seams every run needs; a message reported during the run fails it.
class TRun : public kv::bench::TMillionRun {
 public:
  explicit TRun(benchmark::State& state) : TMillionRun(state, kDueToday) {}

  // Opens the collection of a .Kno file as the program's collection.
  std::unique_ptr<kv::TDatabase> Open(const std::string& kno) {
    auto db = std::make_unique<kv::TDatabase>();
    kv::Database = db.get();
    std::string path = kno;
    db->OpenCollection(path, true);
    return db;
  }
  // The messages reported so far are not the run's fault: the caller
  // looked at them.
  int TakeMessages(std::string& first) {
    first = std::exchange(box_.First, {});
    return std::exchange(box_.Messages, 0);
  }
  void Close(std::unique_ptr<kv::TDatabase>& db) {
    db->CloseCollection();
    kv::Database = nullptr;
    db.reset();
  }
};

void BM_OpenMillion(benchmark::State& state) {
  TRun run(state);
  const std::string kno = run.Fixture().Copy("open");
  for (auto _ : state) {
    auto db = run.Open(kno);
    state.PauseTiming();
    if (!db->CollectionOpen || db->OutstandingItems != kDueToday) state.SkipWithError("the collection did not open");
    run.Close(db);
    state.ResumeTiming();
  }
  run.Fixture().Remove(kno);
}
BENCHMARK(BM_OpenMillion)->Iterations(5)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The opening's checks of that collection alone (part of BM_OpenMillion):
// the small files read whole, a record or two per day of the schedule.
void BM_OpeningChecks(benchmark::State& state) {
  TRun run(state);
  const std::string kno = run.Fixture().Copy("checks");
  auto db = run.Open(kno);
  for (auto _ : state)
    if (!kv::CheckOpeningFiles(*db, true).empty()) state.SkipWithError("the checks found damage");
  run.Close(db);
  run.Fixture().Remove(kno);
}
BENCHMARK(BM_OpeningChecks)->Iterations(5)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_FirstOutstandingElement(benchmark::State& state) {
  TRun run(state);
  const std::string kno = run.Fixture().Copy("first");
  for (auto _ : state) {
    state.PauseTiming();
    auto db = run.Open(kno);
    state.ResumeTiming();
    const int32_t first = db->GetNextOutstanding();
    state.PauseTiming();
    if (first <= 1 || !db->IsOutstanding(first)) state.SkipWithError("no outstanding element");
    run.Close(db);
    state.ResumeTiming();
  }
  run.Fixture().Remove(kno);
}
BENCHMARK(BM_FirstOutstandingElement)->Iterations(5)->Repetitions(3)->Unit(benchmark::kMicrosecond);

// What the commits write, counted by the file layer: all files, the
// optimization record and the element records.
struct TWritten {
  int64_t Writes = 0, Bytes = 0, OptimizationBytes = 0, ElementWrites = 0;
};
TWritten written;
bool counting = false;
void CountWrite(const fs::path& file, int64_t, size_t bytes) {
  if (!counting) return;
  ++written.Writes;
  written.Bytes += static_cast<int64_t>(bytes);
  const std::string name = file.filename().string();
  if (name == "kv8opt.dat") written.OptimizationBytes += static_cast<int64_t>(bytes);
  if (name == "elinfo.dat") ++written.ElementWrites;
}

// 10,000 outstanding items graded in a row; the figure is per repetition.
// The sync of closing is not timed.
void BM_GradedRepetition(benchmark::State& state) {
  constexpr int32_t kRepetitions = 10'000;
  TRun run(state);
  Clock::duration phases[3]{};
  int64_t done = 0;
  written = {};
  kv::WatchWrites(&CountWrite);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string kno = run.Fixture().Copy("repetition");
    auto db = run.Open(kno);
    db->Sync.Periodic = state.range(0) != 0;
    state.ResumeTiming();
    for (int i = 0; i < kRepetitions; ++i) {
      const auto t0 = Clock::now();
      const int32_t e = db->GetNextOutstanding();
      const auto t1 = Clock::now();
      kv::TRepetitionData data;
      const uint8_t grade = static_cast<uint8_t>(i % 10 == 0 ? 2 : 3 + i % 3);
      db->ComputeRepetitionResults(e, grade, data, false);
      const auto t2 = Clock::now();
      counting = true;
      db->CommitItemOptimizationData(e, data, false);
      counting = false;
      const auto t3 = Clock::now();
      phases[0] += t1 - t0;
      phases[1] += t2 - t1;
      phases[2] += t3 - t2;
    }
    state.PauseTiming();
    if (kDueToday - db->OutstandingItems != kRepetitions) state.SkipWithError("not every repetition was committed");
    done += kRepetitions;
    run.Close(db);
    run.Fixture().Remove(kno);
    state.ResumeTiming();
  }
  const char* const names[3] = {"serve_us", "compute_us", "commit_us"};
  for (int i = 0; i < 3; ++i) state.counters[names[i]] = Us(phases[i]) / static_cast<double>(done);
  state.counters["per_repetition_us"] = Us(phases[0] + phases[1] + phases[2]) / static_cast<double>(done);
  kv::WatchWrites(nullptr);
  const double n = static_cast<double>(done);
  state.counters["commit_writes"] = static_cast<double>(written.Writes) / n;
  state.counters["commit_bytes"] = static_cast<double>(written.Bytes) / n;
  state.counters["kv8opt_bytes"] = static_cast<double>(written.OptimizationBytes) / n;
  state.counters["element_writes"] = static_cast<double>(written.ElementWrites) / n;
}
// Argument 0: the syncs of closing only; 1: the periodic syncs of learning too.
BENCHMARK(BM_GradedRepetition)->Arg(0)->Arg(1)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The engine's own path for a new item: an element at the end of the root's
// children, pending, with its title and a comment.
// The time of each step, when asked for: element, pending queue, title, comment.
int32_t AddItemWithTexts(kv::TDatabase& db, int32_t n, Clock::duration* steps = nullptr) {
  const auto t0 = Clock::now();
  const int32_t e = db.AddNewElement(0, 1, kv::etItem, kv::lmLastChild);
  const auto t1 = Clock::now();
  if (db.PendingQueue) db.PendingQueue->Add(e, false);
  const auto t2 = Clock::now();
  db.SetTitleText(e, "New item " + std::to_string(n));
  const auto t3 = Clock::now();
  db.AddComment(e, "Added as number " + std::to_string(n));
  if (steps) {
    const auto t4 = Clock::now();
    steps[0] += t1 - t0;
    steps[1] += t2 - t1;
    steps[2] += t3 - t2;
    steps[3] += t4 - t3;
  }
  return e;
}

// A new collection of `elements` elements (root included) made by the same path.
std::string SmallCollection(int32_t elements) {
  const fs::path dir = fs::temp_directory_path() / ("kv_small_add_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string path = (dir / "small.Kno").string();
  kv::TDatabase db;
  kv::Database = &db;
  db.StartUpOpen = true;
  db.OpenCollection(path, true);
  for (int32_t n = 2; n <= elements; ++n) AddItemWithTexts(db, n);
  db.CloseCollection();
  kv::Database = nullptr;
  return (dir / "small.Kno").string();
}

// Items added one by one to an open collection, each a whole addition; the
// figure is per item. The first addition after opening reads what the
// registries load on first use (the name indexes); it is timed apart.
void BM_AddItemWithTitleAndComment(benchmark::State& state) {
  constexpr int32_t kAdded = 1'000;
  TRun run(state);
  const bool million = state.range(0) == TMillionWithRegistries::Elements;
  Clock::duration first{}, spent{}, steps[4]{};
  double cpu = 0;
  int64_t added = 0, runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string kno = million ? run.Fixture().Copy("add") : SmallCollection(static_cast<int32_t>(state.range(0)));
    auto db = run.Open(kno);
    const int32_t before = db->DataRecord.TotalElements;
    state.ResumeTiming();
    const auto t0 = Clock::now();
    AddItemWithTexts(*db, before + 1);
    const auto t1 = Clock::now();
    const double cpu0 = ThreadCpuUs();
    for (int32_t i = 1; i < kAdded; ++i) AddItemWithTexts(*db, before + i + 1, steps);
    cpu += ThreadCpuUs() - cpu0;
    first += t1 - t0;
    spent += Clock::now() - t1;
    state.PauseTiming();
    if (db->DataRecord.TotalElements != before + kAdded) state.SkipWithError("not every item was added");
    added += kAdded - 1;
    ++runs;
    run.Close(db);
    fs::remove_all(fs::path(kno).parent_path());
    state.ResumeTiming();
  }
  state.counters["first_item_us"] = Us(first) / static_cast<double>(runs);
  state.counters["per_item_us"] = Us(spent) / static_cast<double>(added);
  state.counters["per_item_cpu_us"] = cpu / static_cast<double>(added);
  const char* const names[4] = {"element_us", "pending_us", "title_us", "comment_us"};
  for (int i = 0; i < 4; ++i) state.counters[names[i]] = Us(steps[i]) / static_cast<double>(added);
}
BENCHMARK(BM_AddItemWithTitleAndComment)
    ->Arg(1'000)
    ->Arg(TMillionWithRegistries::Elements)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

// The first addition after opening the collection of a million, alone:
// the collection opened afresh before each (not timed), one item added with
// its title and comment. With /1 a title and a comment member were deleted
// beforehand, so that each registry has a free record to look for.
void BM_FirstAddition(benchmark::State& state) {
  TRun run(state);
  const std::string kno = run.Fixture().Copy("first_add");
  if (state.range(0) == 1) {
    auto db = run.Open(kno);
    for (kv::IRegistry* registry : {db->Registries.TextRegistry.get(), db->Registries.CommentRegistry.get()}) {
      auto& r = dynamic_cast<kv::TRegistry&>(*registry);
      r.DeleteMember(r.AddMember("A member deleted before the benchmark"), false);
    }
    run.Close(db);
  }
  Clock::duration steps[4]{};
  for (auto _ : state) {
    state.PauseTiming();
    auto db = run.Open(kno);
    const int32_t before = db->DataRecord.TotalElements;
    state.ResumeTiming();
    AddItemWithTexts(*db, before + 1, steps);
    state.PauseTiming();
    if (db->DataRecord.TotalElements != before + 1) state.SkipWithError("the item was not added");
    run.Close(db);
    state.ResumeTiming();
  }
  const char* const names[4] = {"element_us", "pending_us", "title_us", "comment_us"};
  for (int i = 0; i < 4; ++i) state.counters[names[i]] = Us(steps[i]) / static_cast<double>(state.iterations());
  run.Fixture().Remove(kno);
}
BENCHMARK(BM_FirstAddition)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

// 100,000 items added in one batch to the collection of a million, as the
// question-and-answer import adds them (File > Import > Q&A text): each a
// new item below a new topic with its question and answer components and its
// title; the name indexes written at the end (as closing the collection
// does) and timed with it.
void BM_AddBatch(benchmark::State& state) {
  constexpr int32_t kAdded = 100'000;
  TRun run(state);
  const std::string items = (fs::temp_directory_path() / ("kv_batch_items_" + std::to_string(::getpid()))).string();
  {
    std::ofstream out(items, std::ios::binary);
    for (int32_t i = 0; i < kAdded; ++i) out << "Q: New item " << i << "?\r\nA: Added as number " << i << "\r\n";
  }
  for (auto _ : state) {
    state.PauseTiming();
    const std::string kno = run.Fixture().Copy("batch");
    auto db = run.Open(kno);
    const int32_t before = db->DataRecord.TotalElements;
    // Below a topic of their own, as a person imports into a category
    // whose hook is a new folder; the folder takes as many children as the
    // setting allows (a hook that fills moves on to a new folder, whose
    // outline number counts its place among the root's million children).
    db->Settings.ChildrenLimit = 65535;
    kv::CurrentCategoryRecord = kv::TCategoryRecord{};
    kv::CurrentCategoryRecord.Root = 1;
    kv::CurrentCategoryRecord.Hook = db->AddNewElement(0, 1, kv::etTopic, kv::lmLastChild);
    state.ResumeTiming();
    const bool read = kv::ImportQAText(*db, items, true);
    kv::SaveRegistryIndexFiles(*db);
    state.PauseTiming();
    if (!read || db->DataRecord.TotalElements < before + 1 + kAdded) state.SkipWithError("not every item was added");
    run.Close(db);
    run.Fixture().Remove(kno);
    state.ResumeTiming();
  }
  fs::remove(items);
  state.SetItemsProcessed(state.iterations() * kAdded);
}
BENCHMARK(BM_AddBatch)->Iterations(1)->Unit(benchmark::kMillisecond);

// Gives every element of the open collection component data: a text
// component in one font, the element in one category, so that the font and
// the category count 1,000,000 uses (their user lists the first 499). The
// slots are appended to the store in one write, the records in one.
void AddComponentsToEveryElement(kv::TDatabase& db) {
  using namespace kv;
  TFontRecord record{};
  const int32_t font = dynamic_cast<IFontRegistry&>(*db.GetRegistry(rkFont)).AddFont(record, "Bench font", false);
  auto& categories = dynamic_cast<ICategoryRegistry&>(*db.GetRegistry(rkCategory));
  TCategoryRecord category{};
  categories.InitCategory(category);
  const int32_t shelf = categories.AddCategory(category, "Bench shelf", false);
  TElementParameters parameters{};
  parameters.Category = shelf;
  kv::bench::GiveEveryElementATextComponent(db, parameters, [font](int32_t, const TItemInfo&) {
    TTextComponentRecord text{};
    text.Font = font;
    return text;
  });
  const int32_t elements = db.GetElementCount();
  std::vector<int32_t> listed;
  for (int32_t e = 1; e < IRegistry::MaxListedUsers; ++e) listed.push_back(e);
  db.GetRegistry(rkFont)->SetMemberUsers(font, elements, listed);
  db.GetRegistry(rkCategory)->SetMemberUsers(shelf, elements, listed);
}

// What the opening after an interrupted session runs on the collection of
// 1,000,000 when nothing is wrong (every interrupted session pays it): the
// records and the tree read, the day chains, totals and queues checked,
// and the users of the registry members the session's touched elements
// name recounted (none here). /0 the collection as it is (titles and
// comments on disk, no element with component data); /1 with component
// data for every element (a component store of 1,000,000 slots, a font and
// a category used 1,000,000 times). Second argument 0: without the journal
// of the session, the whole pass (the users of every member recounted from
// every record and slot).
void BM_RecoverInterruptedSession(benchmark::State& state) {
  TRun run(state);
  const std::string kno = run.Fixture().Copy("recover");
  auto db = run.Open(kno);
  if (state.range(0) == 1) {
    AddComponentsToEveryElement(*db);
    run.Close(db);
    db = run.Open(kno);
  }
  const bool journal = state.range(1) == 1;
  if (!journal) fs::remove(db->CollectionFile(kv::SessionJournalFile));
  for (auto _ : state) {
    const std::vector<std::string> lines = kv::RecoverInterruptedSession(*db);
    if (!lines.empty()) state.SkipWithError(("set right: " + lines.front()).c_str());
  }
  run.Close(db);
  run.Fixture().Remove(kno);
}
BENCHMARK(BM_RecoverInterruptedSession)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Iterations(3)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

// The peak of the process's resident memory since the last reset, and the
// reset (Linux: the peak becomes the present size).
double PeakResidentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The collection of a million opened again after a session killed
// (SIGKILL, in a child process) after 1,000 additions with a title and a
// comment (/0: both name indexes miss them), 1,000 graded repetitions (/1),
// or in the middle of a batch that moves 1,000 outstanding items a day or
// more ahead, as postponing does (/2); the opening is timed with its
// recovery and may report what it set right in one message, no more
// (nothing when the kill fell between two complete operations). peak_mb:
// the process's resident memory at its highest during the opening;
// opening_mb: what the opening added to it.
void BM_OpenAfterKill(benchmark::State& state) {
  constexpr int kOperations = 1'000;
  TRun run(state);
  const int64_t kind = state.range(0);
  double peak = 0, added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string kno = run.Fixture().Copy("killed");
    const pid_t child = ::fork();
    if (child == 0) {
      auto db = run.Open(kno);
      std::unique_ptr<kv::TScheduleBatch> postpone;
      if (kind == 2) postpone = std::make_unique<kv::TScheduleBatch>(*db);
      for (int i = 0; i < kOperations; ++i) {
        if (kind == 0) {
          AddItemWithTexts(*db, db->DataRecord.TotalElements + 1);
        } else if (kind == 1) {
          const int32_t e = db->GetNextOutstanding();
          kv::TRepetitionData data;
          db->ComputeRepetitionResults(e, static_cast<uint8_t>(3 + i % 3), data, false);
          db->CommitItemOptimizationData(e, data, false);
        } else {
          db->Reschedule(db->GetNextOutstanding(), db->GetToday() + 1 + i % 10);
        }
      }
      ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSIGNALED(status)) {
      state.SkipWithError("the session was not killed");
      break;
    }
    ResetPeakResident();
    const double before = PeakResidentMb();
    state.ResumeTiming();
    auto db = run.Open(kno);
    state.PauseTiming();
    peak = std::max(peak, PeakResidentMb());
    added = std::max(added, PeakResidentMb() - before);
    std::string said;
    const int messages = run.TakeMessages(said);
    std::string fault;
    if (!db->CollectionOpen) fault = "the collection did not open";
    // One message at most: a kill between two grades leaves nothing to set right.
    if (messages > 1 || (messages == 1 && said.find("interrupted") == std::string::npos))
      fault = "the opening said " + std::to_string(messages) + " things, first: " + said;
    run.Close(db);
    run.Fixture().Remove(kno);
    // A run that failed stops there (the timing stays paused).
    if (!fault.empty()) {
      state.SkipWithError(fault.c_str());
      break;
    }
    state.ResumeTiming();
  }
  state.counters["peak_mb"] = peak;
  state.counters["opening_mb"] = added;
}
BENCHMARK(BM_OpenAfterKill)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace
