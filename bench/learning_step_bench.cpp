// The step a learner waits on, in the element window with its real widgets
// (offscreen) on the collection of 1,000,000 memorized items with real
// registries on disk: from the grade key on the "Grade" page to the next
// item's question shown. The keys are sent where a person's keys go (the
// focused control), the window's posted messages and paints are delivered
// after each key. The step computes the repetition's preview, stores it on
// Enter (repetition history, retention, element record, day schedule, .kno
// and optimization record), takes the next outstanding item and shows it:
// its components loaded, their controls filled and laid out, the window
// painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QtTest/QTest>
#include <string>

#include "bench/million_with_registries.h"
#include "bench/questions_and_answers.h"
#include "bench/step_times.h"
#include "element_window/learning_controller.h"
#include "element_window/ui/el_wind_form.h"
#include "foundation/ui/qt_message_bus.h"
#include "registries/registry_factory.h"
// The base fixture builds its files with the in-memory registries.
#include "testing/memory_registries.cpp"

namespace {

using kv::bench::TMillionWithRegistries;
using Clock = kv::bench::TStepTimes::Clock;

// The fixture of the learning benchmarks (kept in a scratch folder between
// runs); the steps take the first thousand of its outstanding items.
constexpr int32_t kDueToday = 20'000;
constexpr int kSteps = 1'000;

// A key where a person's key goes, then what the window posted and painted.
void Press(QWidget& window, int key) {
  QWidget* to = QApplication::focusWidget();
  QTest::keyClick(to ? to : &window, static_cast<Qt::Key>(key));
  QApplication::processEvents();
}

void BM_GradeKeyToNextElementShown(benchmark::State& state) {
  kv::bench::TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  kv::TSeededRandom random(7);
  kv::RandomSeam.Install(&random);
  kv::TQtMessageBus bus;
  kv::MessageBusSeam.Install(&bus);
  kv::InstallRegistryFactory();
  TMillionWithRegistries& fixture = TMillionWithRegistries::Get(kDueToday);
  kv::bench::TStepTimes steps, grades, nexts;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string kno = fixture.Copy("step");
    auto db = std::make_unique<kv::TDatabase>();
    kv::Database = db.get();
    std::string path = kno;
    db->OpenCollection(path, true);
    if (!db->CollectionOpen || db->OutstandingItems != kDueToday) {
      state.SkipWithError("collection not prepared");
      break;
    }
    kv::bench::AddQuestionsAndAnswers(*db, kDueToday);
    {
      kv::TElWindForm form(*db);
      form.resize(800, 600);
      form.show();
      QApplication::setActiveWindow(&form);
      QApplication::processEvents();
      kv::TElWind& w = form.Engine();
      form.Button("Learn")->setFocus();
      Press(form, Qt::Key_Return);  // Learn
      state.ResumeTiming();
      for (int i = 0; i < kSteps && w.LearningMode != kv::lnNone; ++i) {
        state.PauseTiming();
        Press(form, Qt::Key_Return);  // Show Answer
        const int grade = i % 10 == 0 ? 2 : 3 + i % 3;
        state.ResumeTiming();
        const auto t0 = Clock::now();
        Press(form, Qt::Key_0 + grade);
        const auto t1 = Clock::now();
        Press(form, Qt::Key_Return);  // Next Repetition
        const auto t2 = Clock::now();
        steps.Add(t2 - t0);
        grades.Add(t1 - t0);
        nexts.Add(t2 - t1);
        if (w.ElementMode != kv::emFirstQuestion || !form.Button("ShowAnswer")->isVisible()) {
          state.SkipWithError("the next question was not shown");
          break;
        }
      }
      state.PauseTiming();
    }
    db->CloseCollection();
    kv::Database = nullptr;
    db.reset();
    fixture.Remove(kno);
    state.ResumeTiming();
  }
  if (box.Messages != 0) state.SkipWithError(("reported: " + box.First).c_str());
  if (steps.Count() != static_cast<size_t>(kSteps) * state.iterations()) state.SkipWithError("not every step ran");
  steps.Report(state, "", true);
  grades.Report(state, "grade_", false);
  nexts.Report(state, "next_", false);
  kv::MessageBusSeam.Install(nullptr);
  kv::MessageBoxSeam.Install(nullptr);
  kv::RandomSeam.Install(nullptr);
}
BENCHMARK(BM_GradeKeyToNextElementShown)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The window needs the application object; the platform is offscreen.
#include "bench/offscreen_main.h"
