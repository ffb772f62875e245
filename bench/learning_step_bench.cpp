// The step a learner waits on, in the element window with its real widgets
// (offscreen) on a collection of 1,000,000 memorized items: from the grade
// key on the "Grade" page to the next element's question shown. The step
// computes the repetition's preview, stores it on Enter (repetition history,
// retention, element record, day schedule, .kno and optimization record),
// takes the next outstanding item and shows it: its components loaded, their
// controls made and laid out.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/memorized_million.h"
#include "collection/component_data.h"
#include "element_window/learning_controller.h"
#include "element_window/ui/el_wind_form.h"
#include "element_window/window_commands.h"
#include "element_window/window_input.h"
// The in-memory registries of the tests: the registry files are not what the
// learner waits on here.
#include "testing/memory_registries.cpp"

namespace {

constexpr int32_t kDueToday = 2'000;
constexpr int kSteps = 1'000;
constexpr kv::TDisplayAt kAnswerOnly = (1 << kv::emEditing) | (1 << kv::emDragging) | (1 << kv::emPresentation) |
                                       (1 << kv::emFirstAnswer) | (1 << kv::emAnswer) | (1 << kv::emAfterGrading);

// A question and an answer for every item due today.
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

void BM_GradeKeyToNextElementShown(benchmark::State& state) {
  kv::bench::TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  kv::TSeededRandom random(7);
  kv::RandomSeam.Install(&random);
  std::vector<double> steps;
  for (auto _ : state) {
    state.PauseTiming();
    kv::bench::TMemorizedMillion f(kDueToday, "kv_learning_step_bench");
    auto db = std::make_unique<kv::TDatabase>();
    kv::Database = db.get();
    std::string path = f.kno;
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
      kv::TElWind& w = form.Engine();
      w.Learning().StartLearning(1);
      QApplication::processEvents();
      state.ResumeTiming();
      for (int i = 0; i < kSteps && w.LearningMode != kv::lnNone; ++i) {
        state.PauseTiming();
        w.Learning().ShowAnswerClick();
        QApplication::processEvents();
        const char grade = static_cast<char>('0' + (i % 10 == 0 ? 2 : 3 + i % 3));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        kv::HandleWindowKey(w, grade, false, false, false);
        QApplication::processEvents();
        form.Button("NextRepetition")->click();
        QApplication::processEvents();
        steps.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (w.ElementMode != kv::emFirstQuestion) {
          state.SkipWithError("the next question was not shown");
          break;
        }
      }
      state.PauseTiming();
    }
    db->CloseCollection();
    kv::Database = nullptr;
    db.reset();
    state.ResumeTiming();
  }
  if (box.Messages != 0) state.SkipWithError(("reported: " + box.First).c_str());
  if (steps.size() != static_cast<size_t>(kSteps)) state.SkipWithError("not every step ran");
  std::sort(steps.begin(), steps.end());
  if (!steps.empty()) {
    double sum = 0;
    for (double s : steps) sum += s;
    state.counters["mean_ms"] = sum / static_cast<double>(steps.size());
    state.counters["median_ms"] = steps[steps.size() / 2];
    state.counters["p99_ms"] = steps[steps.size() * 99 / 100];
    state.counters["max_ms"] = steps.back();
  }
  kv::MessageBoxSeam.Install(nullptr);
  kv::RandomSeam.Install(nullptr);
}
BENCHMARK(BM_GradeKeyToNextElementShown)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The window needs the application object; the platform is offscreen.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
