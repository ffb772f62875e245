// The learning step of the whole program, started as `make run` starts it
// (the application's services, the main window, the element window, then
// the start-up that opens the most recent collection and applies its
// layout), with the knowledge tree opened beside it as a person opens it,
// on the collection of 1,000,000 memorized items with real registries on
// disk (20,000 due, each with a question and an answer): from the grade key
// on the element window's "Grade" page to the next item's question shown.
// The keys go to the element window as the window system hands them over
// (its shortcut overrides and key handling, the main window's watch on
// keys); after each key the program's posted messages and paints are
// delivered.
//
// Run it under Xvfb with QT_QPA_PLATFORM=xcb, the platform a person uses:
// the offscreen platform answers clipboard questions in the process, where
// on a desktop each is a round trip to the X server. Without a display the
// run falls back to offscreen; the label names the platform.
//
// The timed part of a step is the function GradeAndShowNext, so that
// valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*GradeAndShowNext*' counts the steps alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "bench/collection_file_time.h"
#include "bench/million_run.h"
#include "bench/questions_and_answers.h"
#include "bench/step_times.h"
#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/ui/el_wind_form.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "shell/ui/main_window.h"
#include "shell/ui/start_up.h"
// The base fixture builds its files with the in-memory registries.
#include "testing/memory_registries.cpp"

namespace {

namespace fs = std::filesystem;
using kv::bench::TStepTimes;

constexpr int32_t kDueToday = 20'000;

// The run's message box is the one the program's messages go to.
class TProgramRun : public kv::bench::TMillionRun {
 public:
  using TMillionRun::TMillionRun;
  kv::IMessageBox& Box() { return box_; }
};

// A key to the element window as the window system hands it over, then what
// the program posted and painted.
void Press(QWidget& window, int key) {
  QTest::keyClick(window.windowHandle(), static_cast<Qt::Key>(key));
  QApplication::processEvents();
}

[[gnu::noinline]] void GradeAndShowNext(QWidget& window, int grade, TStepTimes& steps, TStepTimes& nexts) {
  const auto t0 = TStepTimes::Clock::now();
  Press(window, Qt::Key_0 + grade);
  const auto t1 = TStepTimes::Clock::now();
  Press(window, Qt::Key_Return);  // Next Repetition
  const auto t2 = TStepTimes::Clock::now();
  steps.Add(t2 - t0);
  nexts.Add(t2 - t1);
}

// What the program shows after its start: the visible windows on stderr,
// and a picture of the screen when KV_SCREENSHOTS names a folder.
void ShowScreen(const char* name) {
  const char* folder = std::getenv("KV_SCREENSHOTS");
  if (folder == nullptr) return;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible())
      std::cerr << name << ": " << w->metaObject()->className() << " \"" << w->windowTitle().toStdString()
                << "\"\n";
  if (QScreen* screen = QGuiApplication::primaryScreen())
    screen->grabWindow(0).save(QString(folder) + "/" + name + ".png");
}

void BM_ProgramGradeKeyToNextQuestion(benchmark::State& state) {
  const int stepCount = static_cast<int>(state.range(0));
  TProgramRun run(state, kDueToday);
  TStepTimes steps, nexts;
  state.SetLabel(QGuiApplication::platformName().toStdString());
  for (auto _ : state) {
    state.PauseTiming();
    const std::string kno = run.Fixture().Copy("program");
    {
      kv::TDatabase db;
      kv::Database = &db;
      std::string path = kno;
      db.OpenCollection(path, true);
      if (db.CollectionOpen) kv::bench::AddQuestionsAndAnswers(db, kDueToday);
      db.CloseCollection();
      kv::Database = nullptr;
    }
    // The program's folder beside the collection, its recent list naming
    // it; the desktop entry the program registers at its start goes there
    // too.
    const fs::path folder = fs::path(kno).parent_path();
    kv::SetProgramFolder(folder / "program");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((folder / "data").string()));
    {
      kv::TIniFile ini((kv::UserSettingsFolder() / "kelvandor.ini").string());
      ini.WriteString("Systems", "System1", fs::path(kno).replace_extension().string());
    }
    kv::bench::SetFileTime(kno, kv::Now());
    {
      kv::TProgramWindows program({{}, &run.Box()});
      QApplication::processEvents();  // the collection's opening messages
      kv::TElWindForm& form = program.ElementWindow();
      kv::TElWind& w = form.Engine();
      kv::TDatabase& db = program.Main().Shell().Db();
      if (!db.CollectionOpen || db.GetOutstandingCount(false) != kDueToday) {
        state.SkipWithError("the collection did not open with its outstanding items");
        break;
      }
      // The knowledge tree, as a person opens it beside the element window
      // (the default layout of a new collection leaves it closed).
      QTest::mouseClick(form.NavigationButton("ContentsButton"), Qt::LeftButton);
      QApplication::processEvents();
      ShowScreen("program_started");
      // Learn, from the element window's button.
      form.activateWindow();
      if (!QTest::qWaitForWindowActive(&form, 1000)) {
        state.SkipWithError("the element window did not become active");
        break;
      }
      form.Button("Learn")->setFocus();
      Press(form, Qt::Key_Return);
      ShowScreen("program_learning");
      state.ResumeTiming();
      for (int i = 0; i < stepCount && w.LearningMode != kv::lnNone; ++i) {
        state.PauseTiming();
        Press(form, Qt::Key_Return);  // Show Answer
        state.ResumeTiming();
        GradeAndShowNext(form, i % 10 == 0 ? 2 : 3 + i % 3, steps, nexts);
        if (w.ElementMode != kv::emFirstQuestion || !form.Button("ShowAnswer")->isVisible()) {
          state.SkipWithError("the next question was not shown");
          break;
        }
      }
      state.PauseTiming();
      program.Main().close();
      QApplication::processEvents();
    }
    kv::SetProgramFolder({});
    run.Fixture().Remove(kno);
    state.ResumeTiming();
  }
  if (steps.Count() != static_cast<size_t>(stepCount) * state.iterations()) state.SkipWithError("not every step ran");
  steps.Report(state, "", true);
  nexts.Report(state, "next_", false);
}
BENCHMARK(BM_ProgramGradeKeyToNextQuestion)
    ->ArgName("steps")
    ->Arg(1'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The platform a person uses where there is a display.
#define KV_BENCH_DISPLAY_PLATFORM
#include "bench/offscreen_main.h"
