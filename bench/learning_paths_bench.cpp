// What a user waits on, measured on the collection of 1,000,000 memorized
// items with real registries (titles and comments on disk): opening it,
// finding the first outstanding element, one graded repetition (served,
// computed, committed), grades at a person's pace (each with the sync the
// pause after it brings), adding one item with a title and a comment at
// 1,000 and at 1,000,000 elements, the first addition in a fresh process,
// adding 100,000 items in one batch, what an opening after an interrupted
// session sets right, and the whole opening in a fresh process after a
// session killed during additions, grades, a postpone or an import.
// Every benchmark fails when the engine reports a message during its run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "bench/component_slots.h"
#include "bench/collection_at_rest.h"
#include "bench/fresh_process.h"
#include "bench/item_addition.h"
#include "bench/million_run.h"
#include "bench/million_with_registries.h"
#include "bench/step_times.h"
#include "collection/addition_batch.h"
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
#include "testing/process_io.h"
// The base fixture builds its files with the in-memory registries.
#include "testing/memory_registries.cpp"

namespace {

namespace fs = std::filesystem;
using kv::bench::DropFromCache;
using kv::bench::RunFreshProcess;
using kv::bench::TFreshRun;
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

  // The messages reported so far are not the run's fault: the caller
  // looked at them.
  int TakeMessages(std::string& first) {
    first = std::exchange(box_.First, {});
    return std::exchange(box_.Messages, 0);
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
  kv::bench::FirstOutstandingAfterOpening(state, run);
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

// The bytes this process has had written so far (/proc/self/io): the pages
// it dirtied, as the system counts them when they are dirtied.
int64_t WrittenBytes() { return kv::testing::ProcessIoCounter("write_bytes"); }

// The pages each file's writes touched during one grade and its sync, and
// (when attributing) the bytes the system counted as written by each
// write, read from /proc/self/io at the next write.
std::map<std::string, std::set<int64_t>> touchedPages;
std::map<std::string, int64_t> writtenByFile;
std::string lastWritten;
int64_t writtenAtLast = 0;
int64_t appendedWrites = 0;
bool noting = false, attributing = false;
// A write as noted while the grade runs: kept without an allocation, so
// that the watcher's own work stays out of the grade's CPU, and counted
// into touchedPages after it (CountNotedWrites).
struct TNotedWrite {
  char File[40];
  int64_t Offset;
  size_t Bytes;
};
std::vector<TNotedWrite> notedWrites;
void NotePages(const fs::path& file, int64_t offset, size_t bytes) {
  if (!noting) return;
  if (attributing) {
    const int64_t now = WrittenBytes();
    if (!lastWritten.empty()) writtenByFile[lastWritten] += now - writtenAtLast;
    lastWritten = file.filename().string();
    writtenAtLast = WrittenBytes();
  }
  if (offset < 0) {
    ++appendedWrites;  // at the file's offset: its page is not known here
    return;
  }
  const std::string& path = file.native();
  const size_t slash = path.rfind('/');
  const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  TNotedWrite& w = notedWrites.emplace_back();
  const size_t n = std::min(name.size(), sizeof w.File - 1);
  std::memcpy(w.File, name.data(), n);
  w.File[n] = 0;
  w.Offset = offset;
  w.Bytes = bytes;
}
int64_t countedWrites = 0;
void CountNotedWrites() {
  countedWrites += static_cast<int64_t>(notedWrites.size());
  for (const TNotedWrite& w : notedWrites) {
    auto& pages = touchedPages[w.File];
    const int64_t last = (w.Offset + static_cast<int64_t>(std::max<size_t>(w.Bytes, 1)) - 1) / 4096;
    for (int64_t p = w.Offset / 4096; p <= last; ++p) pages.insert(p);
  }
  notedWrites.clear();
}

// Grades at a person's pace on the collection of a million: each grade
// (served, computed, committed) is followed by the sync that the seconds
// before the next grade bring (the program's periodic sync, its interval
// passed), which ends on its thread before the next grade begins. Per
// grade: the bytes the process had written (/proc/self/io write_bytes,
// whole pages as they are dirtied, the sync included), the CPU
// of the grade and of the sync, the grade's positioned writes (grade_writes,
// each a system call at this pace), and the pages of each file the writes
// touched (pages_<file>; appended_writes: writes at a file's end). The
// collection is at rest before it is opened (DropFromCache). With /1 each
// write's bytes as the system counted them go to its file (kb_<file>; the
// sync's own: kb_sync), at the cost of the CPU figures. sync_median_ms and
// sync_p99_ms: the sync's time from its request (the call after the grade,
// which hands the files to the sync's thread and returns) to the grade's
// data on disk (that thread done), which the program's caller never waits
// for.
void BM_GradeAtPersonsPace(benchmark::State& state) {
  constexpr int kGrades = 200;
  TRun run(state);
  double gradeCpu = 0, syncCpu = 0, bytes = 0;
  int64_t gradeWrites = 0;
  int64_t grades = 0;
  std::map<std::string, int64_t> pagesByFile;
  kv::bench::TStepTimes syncTimes;
  appendedWrites = 0;
  attributing = state.range(0) == 1;
  writtenByFile.clear();
  kv::WatchWrites(&NotePages);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string kno = run.Fixture().Copy("pace");
    DropFromCache(kno);
    auto db = run.Open(kno);
    // Seconds of the program's steady clock, run ahead by each grade's
    // pause, so that the commit's own call finds the interval never passed
    // and the one after it always.
    double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count() + 1e6;
    db->Sync.SyncIfDue(*db, now);  // what the opening wrote reaches the disk first
    db->Sync.Finish();
    state.ResumeTiming();
    for (int i = 0; i < kGrades; ++i) {
      const int64_t written0 = WrittenBytes();
      touchedPages.clear();
      lastWritten.clear();
      notedWrites.reserve(64);
      noting = true;
      const double cpu0 = ThreadCpuUs();
      const int32_t e = db->GetNextOutstanding();
      kv::TRepetitionData data;
      db->ComputeRepetitionResults(e, static_cast<uint8_t>(i % 10 == 0 ? 2 : 3 + i % 3), data, false);
      db->CommitItemOptimizationData(e, data, false);
      const double cpu1 = ThreadCpuUs();
      const int64_t counted0 = countedWrites;
      CountNotedWrites();
      gradeWrites += countedWrites - counted0;
      if (attributing && !lastWritten.empty()) writtenByFile[lastWritten] += WrittenBytes() - writtenAtLast;
      const int64_t beforeSync = WrittenBytes();
      now += kv::TCollectionSync::SyncInterval + 1;
      const double cpuSync = ThreadCpuUs();
      const auto requested = Clock::now();
      db->Sync.SyncIfDue(*db, now);
      const double cpu2 = ThreadCpuUs();
      // The person's pause lets the sync's thread end before the next
      // grade: without it the grade's first change waited for the sync.
      db->Sync.Finish();
      syncTimes.Add(Clock::now() - requested);
      noting = false;
      CountNotedWrites();
      if (attributing) writtenByFile["sync"] += WrittenBytes() - beforeSync;
      bytes += static_cast<double>(WrittenBytes() - written0);
      gradeCpu += cpu1 - cpu0;
      syncCpu += cpu2 - cpuSync;
      for (const auto& [file, pages] : touchedPages) pagesByFile[file] += static_cast<int64_t>(pages.size());
    }
    state.PauseTiming();
    if (kDueToday - db->OutstandingItems != kGrades) state.SkipWithError("not every grade was committed");
    grades += kGrades;
    run.Close(db);
    run.Fixture().Remove(kno);
    state.ResumeTiming();
  }
  kv::WatchWrites(nullptr);
  const double n = static_cast<double>(std::max<int64_t>(grades, 1));
  state.counters["written_kb"] = bytes / n / 1024.0;
  state.counters["written_pages"] = bytes / n / 4096.0;
  state.counters["grade_cpu_us"] = gradeCpu / n;
  state.counters["grade_writes"] = static_cast<double>(gradeWrites) / n;
  state.counters["sync_cpu_us"] = syncCpu / n;
  syncTimes.Report(state, "sync_", false);
  state.counters["appended_writes"] = static_cast<double>(appendedWrites) / n;
  for (const auto& [file, pages] : pagesByFile) state.counters["pages_" + file] = static_cast<double>(pages) / n;
  for (const auto& [file, written] : writtenByFile)
    state.counters["kb_" + file] = static_cast<double>(written) / n / 1024.0;
}
BENCHMARK(BM_GradeAtPersonsPace)->Arg(0)->Arg(1)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

using kv::bench::AddItemWithTexts;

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

// The floor of a fresh process on this machine, started as the first
// addition's process is and measured the same way, in the same run: a
// program linked to the C library alone (/0), one linked to QtCore (/1),
// and that one making its application object (/2). The figure is the
// process's CPU from its start to the end of its main; whole_wall_ms the
// spawn to its end.
void BM_StartUpFloor(benchmark::State& state) {
  const std::string program = state.range(0) == 0 ? KV_FLOOR_LIBC : KV_FLOOR_QTCORE;
  const std::vector<std::string> args = state.range(0) == 2 ? std::vector<std::string>{"app"} : std::vector<std::string>{};
  kv::bench::TFreshTotals totals;
  for (auto _ : state)
    if (!kv::bench::MeasuredProcessSample(state, program, args, totals)) break;
  const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["loading_cpu_ms"] = totals.StartMs / n;
  state.counters["loading_faults"] = totals.StartFaults / n;
  kv::bench::SpreadCounters(state, totals);
}
BENCHMARK(BM_StartUpFloor)->DenseRange(0, 2)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first addition after opening the collection of a million, as a
// person meets it: a fresh process starts, opens the collection and adds
// one item with its title and comment; the figure is that process's CPU
// time from its start (its loading included) to the end of the addition,
// with its read calls and the bytes they read. The process then closes the
// collection (close_wall_ms), as the program's exit does: whole_cpu and
// whole_wall are the process's from its spawn to its end, the closing
// included (medians, p90 and the highest). The collection gains an item
// each time. With /1 a title and a comment member were deleted beforehand,
// so that each registry has a free record to look for. BM_StartUpFloor
// runs just before it.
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
  kv::bench::TFreshTotals totals;
  for (auto _ : state)
    if (!kv::bench::FreshProcessSample(state, "add", kno, totals)) break;
  const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  // The loading of the program and its libraries, before its main, and
  // the opening and addition after it.
  state.counters["loading_cpu_ms"] = totals.StartMs / n;
  state.counters["open_add_wall_ms"] = totals.WallMs / n;
  state.counters["reads"] = totals.Reads / n;
  state.counters["read_kb"] = totals.ReadBytes / n / 1024.0;
  state.counters["loading_faults"] = totals.StartFaults / n;
  state.counters["open_add_faults"] = totals.Faults / n;
  state.counters["close_wall_ms"] = totals.CloseWallMs / n;
  kv::bench::SpreadCounters(state, totals);
  run.Fixture().Remove(kno);
}
BENCHMARK(BM_FirstAddition)->Arg(0)->Arg(1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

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
  db.GetRegistry(rkFont)->SetMemberUsers(font, elements, listed, TLeftWithoutUsers::GoesAsItsKindLets);
  db.GetRegistry(rkCategory)->SetMemberUsers(shelf, elements, listed, TLeftWithoutUsers::GoesAsItsKindLets);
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

// The position of the child's reading in the file of the items it
// imports (its open descriptor's offset, /proc/<pid>/fdinfo); -1 while the
// file is not open.
int64_t ReadingPosition(pid_t child, const fs::path& file) {
  std::error_code ec;
  const fs::path fds = fs::path("/proc") / std::to_string(child) / "fd";
  for (const fs::directory_entry& fd : fs::directory_iterator(fds, ec)) {
    std::error_code link;
    if (fs::read_symlink(fd.path(), link) != file) continue;
    std::ifstream info(fs::path("/proc") / std::to_string(child) / "fdinfo" / fd.path().filename());
    for (std::string line; std::getline(info, line);)
      if (line.rfind("pos:", 0) == 0) return std::stoll(line.substr(4));
  }
  return -1;
}

// The collection of a million opened again, in a fresh process as the
// program's next start opens it, after a session killed (SIGKILL, in a
// child process) after 1,000 additions with a title and a comment (/0:
// both name indexes miss them), after 1,000 graded repetitions (/1), in
// the middle of a batch that moves 1,000 outstanding items a day or more
// ahead, as postponing does (/2), or in the middle of a question-and-answer
// import of 20,000 items (/3, chunks of 4,096 additions): the kill falls
// where the import's reading of its file has passed an item chosen for the
// iteration, the items spread evenly over the file, so that each chunk is
// killed in, at its beginning, middle and end (the reading is a buffer of
// about 160 items ahead of the additions). The figure is the opening's wall
// time with its recovery; its CPU (the process's start included) and the
// process's peak resident memory beside it; for /3 the median, p90 and
// highest of the openings, how many took more than 300 ms, and the median of
// each chunk's. The opening may report what it set right in one message, no
// more (nothing when the kill fell between two complete operations).
void BM_OpenAfterKill(benchmark::State& state) {
  constexpr int kOperations = 1'000;
  constexpr int32_t kImported = 20'000;
  TRun run(state);
  const int64_t kind = state.range(0);
  const fs::path items = fs::temp_directory_path() / ("kv_killed_items_" + std::to_string(::getpid()));
  // Where each item begins in the file.
  std::vector<int64_t> itemAt;
  if (kind == 3) {
    std::ofstream out(items, std::ios::binary);
    for (int32_t i = 0; i < kImported; ++i) {
      itemAt.push_back(static_cast<int64_t>(out.tellp()));
      out << "Q: Imported item " << i << "?\r\nA: Imported as number " << i << "\r\n";
    }
  }
  double cpu = 0, peak = 0;
  std::vector<double> walls;
  std::map<int32_t, std::vector<double>> byChunk;
  for (auto _ : state) {
    const std::string kno = run.Fixture().Copy("killed");
    // The item the kill waits for: spread evenly over the iterations.
    const auto iteration = static_cast<int32_t>(walls.size());
    const int32_t target = static_cast<int32_t>((2 * int64_t{iteration} + 1) * kImported /
                                                (2 * std::max<int64_t>(state.max_iterations, 1)));
    int begun[2];
    if (::pipe(begun) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(begun[0]);
      auto db = run.Open(kno);
      std::unique_ptr<kv::TScheduleBatch> postpone;
      if (kind == 2) postpone = std::make_unique<kv::TScheduleBatch>(*db);
      if (kind == 3) {
        kv::CurrentCategoryRecord = kv::TCategoryRecord{};
        kv::CurrentCategoryRecord.Root = 1;
        kv::CurrentCategoryRecord.Hook = db->AddNewElement(0, 1, kv::etTopic, kv::lmLastChild);
        (void)!::write(begun[1], "b", 1);
        kv::ImportQAText(*db, items.string(), true);
        (void)!::write(begun[1], "e", 1);  // ended before the kill
      }
      for (int i = 0; kind < 3 && i < kOperations; ++i) {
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
    ::close(begun[1]);
    std::string fault;
    if (kind == 3) {
      char said = 0;
      if (::read(begun[0], &said, 1) != 1) fault = "the import did not begin";
      // Killed once the reading has passed the item: by the import's
      // progress, not by time, which a loaded machine stretches.
      const int64_t at = itemAt[static_cast<size_t>(target)];
      while (fault.empty() && ReadingPosition(child, items) < at) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) fault = "the session ended before the kill";
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
      ::kill(child, SIGKILL);
      pollfd ended{begun[0], POLLIN, 0};
      if (::poll(&ended, 1, 0) == 1 && ::read(begun[0], &said, 1) == 1) fault = "the import ended before the kill";
    }
    ::close(begun[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (fault.empty() && !WIFSIGNALED(status)) fault = "the session was not killed";
    // KV_KEEP_KILLED=<folder on the same file system>: each killed
    // collection is moved there unopened (named after the iteration), for a
    // profile of its opening. Moved, not copied: a copy's files are others
    // than those the killed session wrote, which its opening tells.
    if (const char* keep = std::getenv("KV_KEEP_KILLED"); keep && fault.empty()) {
      fs::rename(fs::path(kno).parent_path(), fs::path(keep) / std::to_string(iteration));
      state.SetIterationTime(0);
      walls.push_back(0);
      continue;
    }
    std::optional<TFreshRun> r;
    if (fault.empty()) r = RunFreshProcess("open", kno, fault);
    // One message at most: a kill between two grades leaves nothing to set right.
    if (r && (r->Messages > 1 || (r->Messages == 1 && r->First.find("interrupted") == std::string::npos)))
      fault = "the opening said " + std::to_string(r->Messages) + " things, first: " + r->First;
    run.Fixture().Remove(kno);
    if (!fault.empty()) {
      state.SkipWithError(fault.c_str());
      break;
    }
    state.SetIterationTime(r->WallMs / 1e3);
    walls.push_back(r->WallMs);
    if (kind == 3) byChunk[target / kv::TAdditionBatch::AdditionsPerChunk + 1].push_back(r->WallMs);
    cpu += r->CpuMs;
    peak = std::max(peak, r->PeakMb);
  }
  fs::remove(items);
  state.counters["cpu_ms"] = cpu / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["peak_mb"] = peak;
  if (kind == 3) {
    state.counters["wall_ms_p50"] = kv::bench::Quantile(walls, 0.5);
    state.counters["wall_ms_p90"] = kv::bench::Quantile(walls, 0.9);
    state.counters["wall_ms_max"] = kv::bench::Quantile(walls, 1.0);
    state.counters["over_300_ms"] = static_cast<double>(std::count_if(walls.begin(), walls.end(), [](double w) { return w > 300; }));
    for (const auto& [chunk, w] : byChunk) state.counters["chunk" + std::to_string(chunk) + "_ms_p50"] = kv::bench::Quantile(w, 0.5);
  }
}
BENCHMARK(BM_OpenAfterKill)
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAfterKill)->Arg(3)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
