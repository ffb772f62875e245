// The program's start on a collection of 1,000,000 memorized items, up to
// the first outstanding element: the main window is made (the collection
// object, the settings read, menus and toolbars), the start opens the most
// recent collection, the collection's opening message is handled (its first
// element handed to the element window), and the Learn command's first
// outstanding element is found and handed to the element window. The main
// window is a real one, offscreen; the registries are held in memory as in
// the other learning benchmarks; the element window is the headless one
// until its window is part of the program.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <filesystem>

#include "bench/collection_file_time.h"
#include "bench/memorized_million.h"
#include "foundation/element_window_services.h"
#include "foundation/ui/qt_message_bus.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "scheduling/scheduling_install.h"
#include "shell/ui/main_window.h"
// The in-memory registries of the tests.
#include "testing/memory_registries.cpp"

namespace {

namespace fs = std::filesystem;
using kv::bench::SetFileTime;
using kv::bench::TMemorizedMillion;
constexpr int32_t kDueToday = 20'000;

void BM_StartToFirstOutstandingElement(benchmark::State& state) {
  int argc = 1;
  char name[] = "start_up_bench";
  char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const auto a0 = std::chrono::steady_clock::now();
  QApplication app(argc, argv);
  const double applicationMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a0).count();
  kv::InstallSchedulingServices();
  kv::bench::TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  kv::TQtMessageBus bus;
  kv::MessageBusSeam.Install(&bus);
  TMemorizedMillion collection(kDueToday, "kv_start_up_bench");
  kv::SetProgramFolder(collection.dir / "program");
  {
    kv::TIniFile ini((kv::UserSettingsFolder() / "kelvandor.ini").string());
    ini.WriteString("Systems", "System1", (collection.dir / "million").string());
  }
  // A first opening builds the retention records the fixture lacks, as a
  // collection's first opening by this program does; the program's later
  // starts are measured.
  {
    SetFileTime(collection.kno, kv::Now());
    kv::TKV8Main warmUp(kv::UserSettingsFolder().string());
    warmUp.Shell().RegisterDesktopEntry = false;
    warmUp.StartUp({});
    warmUp.close();
  }
  std::chrono::steady_clock::duration open{}, first{}, learn{};
  for (auto _ : state) {
    state.PauseTiming();
    SetFileTime(collection.kno, kv::Now());
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    auto main = std::make_unique<kv::TKV8Main>(kv::UserSettingsFolder().string());
    main->Shell().RegisterDesktopEntry = false;
    bus.Register(kv::TWindowId::MainWindow, main.get());
    main->StartUp({});
    const auto t1 = std::chrono::steady_clock::now();
    QApplication::processEvents();  // the collection's opening message
    const auto t2 = std::chrono::steady_clock::now();
    // Learn : All stages hands over to the element window, which shows the
    // next element to learn.
    kv::TDatabase& db = main->Shell().Db();
    kv::ElementWindowSeam->SetLearningStage(kv::lsOutstanding);
    const int32_t shown = db.GetNextToLearn();
    kv::ElementWindowSeam->GoToElement(shown);
    const auto t3 = std::chrono::steady_clock::now();
    state.PauseTiming();
    open += t1 - t0;
    first += t2 - t1;
    learn += t3 - t2;
    if (!db.CollectionOpen || db.GetOutstandingCount(false) != kDueToday || !db.IsOutstanding(shown)) {
      state.SkipWithError("the collection did not open with its outstanding items");
      break;
    }
    main->close();
    bus.Unregister(kv::TWindowId::MainWindow);
    main.reset();
    state.ResumeTiming();
  }
  if (box.Messages != 0) state.SkipWithError(("reported: " + box.First).c_str());
  const double n = static_cast<double>(state.iterations());
  state.counters["window_and_open_ms"] = std::chrono::duration<double, std::milli>(open).count() / n;
  state.counters["first_element_ms"] = std::chrono::duration<double, std::milli>(first).count() / n;
  state.counters["next_to_learn_ms"] = std::chrono::duration<double, std::milli>(learn).count() / n;
  state.counters["application_once_ms"] = applicationMs;
  kv::SetProgramFolder({});
  kv::MessageBusSeam.Install(nullptr);
  kv::MessageBoxSeam.Install(nullptr);
}
BENCHMARK(BM_StartToFirstOutstandingElement)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
