// Sorting the text registry of the collection of 1,000,000 memorized items
// with real registries on disk (1,000,000 text members) in its registry
// window: "Sort for frequency" (every member record read, the positions
// ordered by use count and written as the sort result, shown as the next
// subset), and "Repair", which puts the name index of the whole registry in
// name order again. Both are run from the window's menu actions.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <functional>

#include <cstdio>

#include "bench/million_with_registries.h"
#include "bench/offscreen_main.h"
#include "registries/registry.h"
#include "registries/registry_factory.h"
#include "registries/ui/registry_form.h"
// The in-memory registries of the tests.
#include "testing/memory_registries.cpp"

namespace {

using kv::bench::TMillionWithRegistries;

// Says Yes to the checkup's question; anything else is counted and printed.
class TCheckupBox final : public kv::IMessageBox {
 public:
  int Messages = 0;
  kv::TModalResult Show(const kv::TMsgRequest& r) override {
    if (r.Text.find("registry checkup?") != std::string::npos) return kv::mrYes;
    ++Messages;
    std::fprintf(stderr, "%s\n", r.Text.c_str());
    return kv::mrNo;
  }
  kv::TModalResult Confirm(const std::string& text, unsigned) override {
    return Show({kv::TMsgKind::YesNo, "", text, {}});
  }
  void PlainMessage(const std::string& text) override { Show({kv::TMsgKind::Error, "", text, {}}); }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
};

// The open collection's text registry window, for one measurement.
class TSortRun {
 public:
  explicit TSortRun(const char* name) {
    kv::MessageBoxSeam.Install(&box_);
    kv::InstallRegistryFactory();
    fixture_ = &TMillionWithRegistries::Get(20'000);
    kno_ = fixture_->Copy(name);
    db_ = std::make_unique<kv::TDatabase>();
    kv::Database = db_.get();
    std::string path = kno_;
    db_->OpenCollection(path, true);
  }
  ~TSortRun() {
    kv::CloseRegistryWindows();
    QApplication::processEvents();
    db_->CloseCollection();
    kv::Database = nullptr;
    fixture_->Remove(kno_);
    kv::MessageBoxSeam.Install(nullptr);
  }
  bool Open() const { return db_->CollectionOpen; }
  kv::TRegistryForm* Window() {
    if (!kv::OpenRegistryWindow(kv::rkText, nullptr)) return nullptr;
    QApplication::processEvents();
    return kv::RegistryWindow(kv::rkText);
  }
  TCheckupBox box_;

 private:
  TMillionWithRegistries* fixture_ = nullptr;
  std::string kno_;
  std::unique_ptr<kv::TDatabase> db_;
};

// Times one menu command of the text registry window, opened afresh for
// each run; prepare runs before the timing, check after it.
void MeasureCommand(benchmark::State& state, const char* copy, kv::TRegistryCommand command,
                    const std::function<void(kv::TRegistryForm&)>& prepare,
                    const std::function<bool(kv::TRegistryForm&)>& check) {
  TSortRun run(copy);
  if (!run.Open()) state.SkipWithError("the collection did not open");
  int32_t members = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kv::TRegistryForm* form = run.Window();
    if (!form) {
      state.SkipWithError("the window did not open");
      break;
    }
    prepare(*form);
    state.ResumeTiming();
    form->Action(command)->trigger();
    QApplication::processEvents();
    state.PauseTiming();
    members = form->Engine().Count();
    if (!check(*form)) state.SkipWithError("the command did not do its work");
    kv::CloseRegistryWindows();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  state.counters["members"] = members;
}

void BM_SortForFrequency(benchmark::State& state) {
  MeasureCommand(
      state, "registry_sort", kv::TRegistryCommand::SortForFrequency,
      // A fresh sort each time: no earlier result is offered.
      [](kv::TRegistryForm& f) { std::filesystem::remove(f.Engine().Registry().GetFileStem() + ".SRT"); },
      [](kv::TRegistryForm& f) {
        return f.Engine().Registry().KeySorted && f.Engine().Count() >= TMillionWithRegistries::Elements;
      });
}
BENCHMARK(BM_SortForFrequency)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_RepairNameOrder(benchmark::State& state) {
  MeasureCommand(
      state, "registry_reindex", kv::TRegistryCommand::Repair, [](kv::TRegistryForm&) {},
      [](kv::TRegistryForm& f) { return f.Engine().Registry().CountIndexOrderFaults() == 0; });
}
BENCHMARK(BM_RepairNameOrder)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
