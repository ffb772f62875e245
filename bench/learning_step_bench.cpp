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
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/million_with_registries.h"
#include "collection/component_data.h"
#include "element_window/learning_controller.h"
#include "element_window/ui/el_wind_form.h"
#include "foundation/ui/qt_message_bus.h"
#include "registries/registry_factory.h"
// The base fixture builds its files with the in-memory registries.
#include "testing/memory_registries.cpp"

namespace {

using kv::bench::TMillionWithRegistries;
using Clock = std::chrono::steady_clock;

// The fixture of the learning benchmarks (kept in a scratch folder between
// runs); the steps take the first thousand of its outstanding items.
constexpr int32_t kDueToday = 20'000;
constexpr int kSteps = 1'000;
constexpr kv::TDisplayAt kAnswerOnly = (1 << kv::emEditing) | (1 << kv::emDragging) | (1 << kv::emPresentation) |
                                       (1 << kv::emFirstAnswer) | (1 << kv::emAnswer) | (1 << kv::emAfterGrading);

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A question and an answer, each in its own text member, for every item due
// today: the same layout for every item, as a collection made from one
// template has.
void AddQuestionsAndAnswers(kv::TDatabase& db) {
  for (int32_t e = 2; e <= kDueToday + 1; ++e) {
    kv::TComponentData data(&db.View());
    data.ParentElement = e;
    data.ResetElementParameters(true);
    data.Parameters.Scaled = 0;
    const std::string n = std::to_string(e);
    for (int k = 1; k <= 2; ++k) {
      data.AddComponent(k, kv::ctText);
      data.SetComponentBounds(k, 20, 20 + 60 * (k - 1), 400, 40);
      data.SetComponentText(k, db.Registries.TextRegistry->AddMember((k == 1 ? "Question " : "Answer ") + n), false);
    }
    data.SetDisplayAt(2, kAnswerOnly);
    data.RegisterMembers();
    data.Modified = true;
    data.Save(e);
  }
}

// A key where a person's key goes, then what the window posted and painted.
void Press(QWidget& window, int key) {
  QWidget* to = QApplication::focusWidget();
  QTest::keyClick(to ? to : &window, static_cast<Qt::Key>(key));
  QApplication::processEvents();
}

double Percentile(std::vector<double> values, int percent) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() * static_cast<size_t>(percent) / 100];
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
  std::vector<double> steps, grades, nexts;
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
    AddQuestionsAndAnswers(*db);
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
        steps.push_back(Ms(t2 - t0));
        grades.push_back(Ms(t1 - t0));
        nexts.push_back(Ms(t2 - t1));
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
  if (steps.size() != static_cast<size_t>(kSteps) * state.iterations())
    state.SkipWithError("not every step ran");
  if (!steps.empty()) {
    double sum = 0;
    for (double s : steps) sum += s;
    state.counters["mean_ms"] = sum / static_cast<double>(steps.size());
    state.counters["median_ms"] = Percentile(steps, 50);
    state.counters["p99_ms"] = Percentile(steps, 99);
    state.counters["max_ms"] = *std::max_element(steps.begin(), steps.end());
    state.counters["grade_median_ms"] = Percentile(grades, 50);
    state.counters["next_median_ms"] = Percentile(nexts, 50);
    state.counters["next_p99_ms"] = Percentile(nexts, 99);
  }
  kv::MessageBusSeam.Install(nullptr);
  kv::MessageBoxSeam.Install(nullptr);
  kv::RandomSeam.Install(nullptr);
}
BENCHMARK(BM_GradeKeyToNextElementShown)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The window needs the application object; the platform is offscreen.
#include "bench/offscreen_main.h"
