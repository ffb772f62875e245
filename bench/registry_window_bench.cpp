// The registry window on the text registry of the collection of 1,000,000
// memorized items with real registries on disk (one title per element:
// 1,000,000 text members): the window made, bound to the registry, shown
// (offscreen) and its list moved to the last member by the End key, as a
// person opens the window and goes to the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTest>

#include "bench/counting_box.h"
#include "bench/million_with_registries.h"
#include "bench/offscreen_main.h"
#include "registries/registry_factory.h"
#include "registries/ui/registry_form.h"
// The in-memory registries of the tests.
#include "testing/memory_registries.cpp"

namespace {

using kv::bench::TMillionWithRegistries;

void BM_TextRegistryWindowToTheEnd(benchmark::State& state) {
  kv::bench::TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  kv::InstallRegistryFactory();
  TMillionWithRegistries& fixture = TMillionWithRegistries::Get(20'000);
  const std::string kno = fixture.Copy("registry_window");
  auto db = std::make_unique<kv::TDatabase>();
  kv::Database = db.get();
  std::string path = kno;
  db->OpenCollection(path, true);
  if (!db->CollectionOpen) state.SkipWithError("the collection did not open");
  int32_t last = 0;
  double openMs = 0, shownMs = 0, endMs = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    if (!kv::OpenRegistryWindow(kv::rkText, nullptr)) {
      state.SkipWithError("the window did not open");
      break;
    }
    kv::TRegistryForm* form = kv::RegistryWindow(kv::rkText);
    openMs += clock.nsecsElapsed() / 1e6;
    QApplication::processEvents();
    shownMs += clock.nsecsElapsed() / 1e6;
    form->MemberListBox->setFocus();
    QTest::keyClick(form->MemberListBox, Qt::Key_End);
    QApplication::processEvents();
    endMs += clock.nsecsElapsed() / 1e6;
    last = form->MemberListBox->currentIndex().row() + 1;
    state.PauseTiming();
    const QRect shown = form->MemberListBox->visualRect(form->MemberListBox->currentIndex());
    if (last != form->Engine().Count() || last < TMillionWithRegistries::Elements ||
        !form->MemberListBox->viewport()->rect().contains(shown))
      state.SkipWithError("the end was not reached");
    kv::CloseRegistryWindows();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  state.counters["members"] = last;
  // Where the time goes: made and bound, then shown, then at the end.
  const double runs = std::max<double>(1, state.iterations());
  state.counters["open_ms"] = openMs / runs;
  state.counters["shown_ms"] = shownMs / runs;
  state.counters["end_ms"] = endMs / runs;
  db->CloseCollection();
  kv::Database = nullptr;
  fixture.Remove(kno);
  kv::MessageBoxSeam.Install(nullptr);
}
BENCHMARK(BM_TextRegistryWindowToTheEnd)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
