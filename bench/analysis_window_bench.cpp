// The analysis window on the collection of 1,000,000 memorized items of the
// learning benchmarks with ten years of daily statistics: the window made and
// shown (offscreen) on its first page, then every page built and painted
// once, the usage graph of each of its 17 series included.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <filesystem>
#include <fstream>

#include "analysis/daily_statistics.h"
#include "analysis/ui/analysis_window.h"
#include "bench/open_million.h"
#include "platform/ini_file.h"
// The in-memory registries of the tests.
#include "testing/memory_registries.cpp"

namespace {

struct TOpenCollection {
  kv::bench::TOpenMillion million{"kv_analysis_window_bench"};
  kv::bench::TCountingBox& box = million.box;
  kv::TDatabase& db = *million.db;
  TOpenCollection() {
    million.Open();
    million.ForgetOpeningMessages();
    // Ten years on: the fixture's today is its day 100, which would leave
    // the usage graph (two years at most) 100 days to show.
    million.f.clock.AdvanceDays(3650);
    db.TodayCache = 0;
    // Ten years of every stored series, up to today at least.
    const int32_t days = std::max<int32_t>(3650, db.GetToday());
    std::filesystem::create_directories(db.CollectionFile("stats"));
    for (const char* name : {"total", "itemtotal", "burden", "itemburden", "topicburden", "memorized",
                             "itemmemorized", "outstanding", "itemoutstanding", "fi"}) {
      std::vector<int32_t> values(static_cast<size_t>(days));
      for (int32_t d = 0; d < days; ++d) values[static_cast<size_t>(d)] = 1'000'000 - (d % 997) * 50;
      std::ofstream out(db.CollectionFile(std::string("stats\\") + name + ".dat"), std::ios::binary);
      out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * 4));
    }
  }
};

void BM_AnalysisWindowOpened(benchmark::State& state) {
  TOpenCollection open;
  if (!open.db.CollectionOpen) state.SkipWithError("not opened");
  // /0 opens on the forgetting curves, /1 on the usage graph of the total.
  const bool usage = state.range(0) == 1;
  for (auto _ : state) {
    open.db.CollectionIni->WriteInteger("Defaults", "Analysis page", usage ? kv::apUse : kv::apForgettingCurves);
    kv::TAnalysisDlg* w = kv::TAnalysisDlg::ShowAnalysis(open.db, nullptr);
    QApplication::processEvents();
    if (w->Graph.Count != (usage ? kv::UseGraphDays : 21)) state.SkipWithError("the page was not built");
    w->close();
    delete w;
  }
  if (open.box.Messages != 0) state.SkipWithError(("reported: " + open.box.First).c_str());
}
BENCHMARK(BM_AnalysisWindowOpened)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AnalysisEveryPageAndSeries(benchmark::State& state) {
  TOpenCollection open;
  kv::TAnalysisDlg* w = kv::TAnalysisDlg::ShowAnalysis(open.db, nullptr);
  QApplication::processEvents();
  for (auto _ : state) {
    for (int page = 0; page < kv::AnalysisPageCount; ++page) {
      w->Notebook->setCurrentIndex(page);
      QApplication::processEvents();
    }
    for (int tab = 0; tab < w->UseTabIndex->count(); ++tab) {
      w->UseTabIndex->setCurrentIndex(tab);
      QApplication::processEvents();
    }
    w->UseTabIndex->setCurrentIndex(0);
    w->Notebook->setCurrentIndex(kv::apForgettingCurves);
  }
  if (w->Graph.Count < 11) state.SkipWithError("no graph");
  delete w;
  if (open.box.Messages != 0) state.SkipWithError(("reported: " + open.box.First).c_str());
}
BENCHMARK(BM_AnalysisEveryPageAndSeries)->Unit(benchmark::kMillisecond);

}  // namespace

#include "bench/offscreen_main.h"
