// The collection repair of the collection of 1,000,000 memorized items with
// real registries, run as the File menu runs it (RepairCollection: closed,
// opened on the repair object, checked, closed and opened again): the basic
// checkup alone, and the whole repair with every option, each with the
// share of each step taken from the moments the progress box showed each
// step's first line.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "bench/million_with_registries.h"
#include "bench/repair_setup.h"
#include "bench/repair_step_clock.h"
#include "collection/repair_database.h"
#include "foundation/message_box.h"
#include "foundation/progress_view.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "scheduling/scheduling_install.h"
// The base fixture builds its files with the in-memory registries.
#include "testing/memory_registries.cpp"

namespace {

using Clock = std::chrono::steady_clock;
using kv::bench::TMillionWithRegistries;

constexpr int32_t kDueToday = 20'000;
// The steps of the basic checkup by the first line each shows.
const std::vector<std::string> kBasicSteps = {"Verifying integrity of element", "Verifying integrity of contents",
                                              "Verifying repetition schedule",  "Verifying pending queue",
                                              "Looking for unscheduled",        "Verifying A-Factor"};

// The main window's part: closing and reopening the collection object.
class TBenchShell final : public kv::TNoShell {
 public:
  TBenchShell(kv::TDatabase& db, std::string kno) : db_(db), kno_(std::move(kno)) {}
  void CloseCollection() override { db_.CloseCollection(); }
  void OpenCollection(std::string& path, int) override {
    reopened_ = Clock::now();
    db_.OpenCollection(path, true);
  }
  void GetLastCollectionName(std::string& path) override { path = kno_; }
  Clock::time_point reopened_;

 private:
  kv::TDatabase& db_;
  std::string kno_;
};

// Errors the repair logs are counted; a sound collection logs none.
class TQuietBox final : public kv::IMessageBox {
 public:
  int Messages = 0;
  std::string First;
  kv::TModalResult Show(const kv::TMsgRequest& r) override {
    if (Messages++ == 0) First = r.Text;
    return kv::mrNo;
  }
  kv::TModalResult Confirm(const std::string& text, unsigned) override { return Show({kv::TMsgKind::YesNo, "", text, {}}); }
  void PlainMessage(const std::string& text) override { Show({kv::TMsgKind::Error, "", text, {}}); }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
};

// The report is opened for the user at the end: here it is only noted.
class TNoDesktop final : public kv::IDesktopShell {
 public:
  int Execute(const std::string&, const std::string&, const std::string&, const std::string&) override { return 42; }
  int StartProgram(const std::string&, const std::vector<std::string>&) override { return 42; }
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The steps of the whole repair after the checkup, by their first lines.
const std::vector<std::string> kFurtherSteps = {"Recovering registries", "Verifying OLE filespace",
                                                "Building new lexicon", "Verifying repetition history"};
constexpr int32_t kSlotMembers = 10'000;

// Runs File : Repair collection with `options` on a fresh copy of the
// collection named `name` (`prepare` adds to it first, not timed): the whole time, and
// the share of each step (`steps`, by their first lines) and of the opening
// and reopening around them.
template <class Prepare>
void RunRepair(benchmark::State& state, const char* name, const kv::TRepairOptions& options,
               const std::vector<std::string>& steps, Prepare prepare) {
  kv::InstallSchedulingServices();
  kv::InstallRegistryFactory();
  TQuietBox box;
  kv::MessageBoxSeam.Install(&box);
  TNoDesktop desktop;
  kv::TSeamGuard<kv::IDesktopShell> desktopGuard(kv::DesktopShellSeam, &desktop);
  TMillionWithRegistries& fixture = TMillionWithRegistries::Get(kDueToday);
  std::map<std::string, double> shares;
  double whole = 0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string kno = fixture.Copy(name);
    auto db = std::make_unique<kv::TDatabase>();
    kv::Database = db.get();
    std::string path = kno;
    db->OpenCollection(path, true);
    prepare(*db);
    TBenchShell shell(*db, kno);
    kv::IShellServices* previousShell = kv::ShellSeam.Install(&shell);
    kv::bench::TRepairStepClock clock(steps);
    kv::IProgressViewFactory* previousView = kv::ProgressViewSeam.Install(&clock);
    kv::RepairOptions = options;
    state.ResumeTiming();

    const Clock::time_point start = Clock::now();
    kv::RepairCollection();
    const Clock::time_point end = Clock::now();

    state.PauseTiming();
    whole += Seconds(end - start);
    ++runs;
    for (const auto& [step, seconds] : clock.Durations(shell.reopened_)) shares[step] += seconds;
    const std::string& first = steps.front();
    shares["opening and sizing"] += Seconds(clock.Seen(first) ? clock.At(first) - start : end - start);
    shares["closing and reopening"] += Seconds(end - shell.reopened_);
    kv::ProgressViewSeam.Install(previousView);
    kv::ShellSeam.Install(previousShell);
    db->CloseCollection();
    kv::Database = nullptr;
    db.reset();
    fixture.Remove(kno);
    state.ResumeTiming();
  }
  kv::RepairOptions = {};
  state.counters["whole_s"] = whole / runs;
  for (const auto& [part, seconds] : shares) {
    state.counters[part + " %"] = 100.0 * seconds / whole;
    state.counters[part + " s"] = seconds / runs;
  }
  if (box.Messages != 0) state.SkipWithError(("reported: " + box.First).c_str());
  kv::MessageBoxSeam.Install(nullptr);
}

void BM_RepairBasicCheckup(benchmark::State& state) {
  kv::TRepairOptions options;
  options.MakeBackup = true;
  RunRepair(state, "repair", options, kBasicSteps, [](kv::TDatabase&) {});
}
BENCHMARK(BM_RepairBasicCheckup)->Iterations(1)->Unit(benchmark::kSecond);

// Every box of the options dialog ticked: the checkup, the registries
// rebuilt (with a text component for every element), the tasklists and the
// translation looked at with them, the filespace verified (10,000 image
// members with a file in a slot each), the lexicon built anew from
// 1,000,000 texts and the repetition history verified.
void BM_RepairWithEveryOption(benchmark::State& state) {
  const kv::TRepairOptions options{.BasicCheckup = true,
                                   .RebuildRegistries = true,
                                   .VerifyFilespace = true,
                                   .RebuildLexicon = true,
                                   .VerifyTranslation = true,
                                   .VerifyTasklists = true,
                                   .VerifyRepHistory = true,
                                   .MakeBackup = true};
  std::vector<std::string> steps = kBasicSteps;
  steps.insert(steps.end(), kFurtherSteps.begin(), kFurtherSteps.end());
  RunRepair(state, "repair_whole", options, steps, [](kv::TDatabase& db) {
    kv::bench::AddTitleComponents(db);
    kv::bench::AddImageMembers(db, kSlotMembers);
  });
}
BENCHMARK(BM_RepairWithEveryOption)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
