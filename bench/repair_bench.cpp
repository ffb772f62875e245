// The collection repair's basic checkup of the collection of 1,000,000
// memorized items with real registries, run as the File menu runs it
// (RepairCollection: closed, opened on the repair object, checked, closed and
// opened again), with the share of each step taken from the moments the
// progress box showed each step's first line.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "bench/million_with_registries.h"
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

// Notes when the box first shows each step's line.
class TStepClock final : public kv::IProgressViewFactory {
 public:
  std::map<std::string, Clock::time_point> Seen;
  class TView final : public kv::IProgressView {
   public:
    explicit TView(TStepClock& owner) : owner_(owner) {}
    void Show(int) override {}
    void Update(const kv::TProgressDisplay& d) override {
      for (const char* step : {"Verifying integrity of element", "Verifying integrity of contents",
                               "Verifying repetition schedule", "Verifying pending queue", "Looking for unscheduled",
                               "Verifying A-Factor"})
        if (d.ReportText.find(step) != std::string::npos && !owner_.Seen.count(step)) owner_.Seen[step] = Clock::now();
    }
    bool PollCancel() override { return false; }

   private:
    TStepClock& owner_;
  };
  std::unique_ptr<kv::IProgressView> CreateProgressView() override { return std::make_unique<TView>(*this); }
};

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

void BM_RepairBasicCheckup(benchmark::State& state) {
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
    const std::string kno = fixture.Copy("repair");
    auto db = std::make_unique<kv::TDatabase>();
    kv::Database = db.get();
    std::string path = kno;
    db->OpenCollection(path, true);
    TBenchShell shell(*db, kno);
    kv::IShellServices* previousShell = kv::ShellSeam.Install(&shell);
    TStepClock steps;
    kv::IProgressViewFactory* previousView = kv::ProgressViewSeam.Install(&steps);
    kv::RepairOptions = {};
    kv::RepairOptions.MakeBackup = true;
    state.ResumeTiming();

    const Clock::time_point start = Clock::now();
    kv::RepairCollection();
    const Clock::time_point end = Clock::now();

    state.PauseTiming();
    whole += Seconds(end - start);
    ++runs;
    // Each step lasts from its first line to the next step's.
    const char* order[] = {"Verifying integrity of element", "Verifying integrity of contents",
                           "Verifying repetition schedule", "Verifying pending queue", "Looking for unscheduled",
                           "Verifying A-Factor"};
    for (size_t i = 0; i < std::size(order); ++i) {
      if (!steps.Seen.count(order[i])) continue;
      const Clock::time_point from = steps.Seen[order[i]];
      Clock::time_point to = shell.reopened_;
      for (size_t j = i + 1; j < std::size(order); ++j)
        if (steps.Seen.count(order[j])) {
          to = steps.Seen[order[j]];
          break;
        }
      shares[order[i]] += Seconds(to - from);
    }
    shares["opening and sizing"] += Seconds(steps.Seen.count(order[0]) ? steps.Seen[order[0]] - start : end - start);
    shares["closing and reopening"] += Seconds(end - shell.reopened_);
    kv::ProgressViewSeam.Install(previousView);
    kv::ShellSeam.Install(previousShell);
    db->CloseCollection();
    kv::Database = nullptr;
    db.reset();
    fixture.Remove(kno);
    state.ResumeTiming();
  }
  state.counters["whole_s"] = whole / runs;
  for (const auto& [name, seconds] : shares) state.counters[name + " %"] = 100.0 * seconds / whole;
  if (box.Messages != 0) state.SkipWithError(("reported: " + box.First).c_str());
  kv::MessageBoxSeam.Install(nullptr);
}
BENCHMARK(BM_RepairBasicCheckup)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
