// The learning step of the whole program seen from outside, as a person
// meets it. The optimized program (its own binary, with the collection on
// its command line, as `make run` starts it) runs on an X server of this
// benchmark's own (Xvfb). The keys go in through the server (XTest); the
// step ends when the element window shows the next question on the
// server's screen, read from this process (outside_screen.h says how the
// end of a drawing is decided).
//
// A step is the grade key to the graded page drawn, plus Return (Next
// Repetition) to the next question drawn; the person's pause between the
// two keys is left out, as is showing the answer before them. The picture
// each step ends on is checked: the parts of the window that showing the
// answer changed look as they did with the first question (answer hidden,
// the "Show answer" page), and the question is another than the step's.
//
// The collections: 10,000 memorized items with real registries (built on
// first use and kept, as the million of the other learning benchmarks is),
// and that million as well when the scratch folder holds it already; each
// item due today has a question and an answer. The program runs on the
// real clock, so the collection's days are moved to make its "today" the
// real one.
#include <benchmark/benchmark.h>

#include <QImage>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include "bench/child_process.h"
#include "bench/display_server.h"
#include "bench/million_run.h"
#include "bench/outside_screen.h"
#include "bench/questions_and_answers.h"
#include "bench/step_times.h"
#include "collection/database.h"
#include "foundation/clock.h"
// The base fixture builds its files with the in-memory registries.
#include "testing/memory_registries.cpp"

namespace {

namespace fs = std::filesystem;
using kv::bench::TOutsideScreen;
using kv::bench::TStepTimes;
using Clock = TOutsideScreen::Clock;
using std::chrono::milliseconds;

// The screen of the X server; the program's windows take their own sizes.
constexpr int kScreenWidth = 1600, kScreenHeight = 1000;
// A window not drawn for this long shows what the key led to. Long beside
// a step, short beside a person's pause.
constexpr Clock::duration kQuiet = milliseconds(250);
constexpr Clock::duration kLimit = std::chrono::seconds(30);

// The items due today, each with a question and an answer, by collection
// size: the million is the one the other learning benchmarks keep.
int32_t DueOf(int32_t elements) { return elements == kv::bench::TMillionWithRegistries::Elements ? 20'000 : 2'000; }

// Questions and answers for the items due, and the collection's first day
// moved by as many days as the fixture's clock is behind the real one.
// Checked with the real clock: the items due are outstanding. Returns
// what went wrong, or nothing.
std::string Prepare(const std::string& kno, int32_t due) {
  kv::IClock* fixed = kv::ClockSeam.Install(nullptr);
  const double realToday = std::floor(kv::Now());
  kv::ClockSeam.Install(fixed);
  kv::TDatabase db;
  kv::Database = &db;
  std::string path = kno;
  db.OpenCollection(path, true);
  if (!db.CollectionOpen) return "the collection did not open";
  kv::bench::AddQuestionsAndAnswers(db, due);
  db.DataRecord.FirstDay += static_cast<int32_t>(realToday - std::floor(kv::Now()));
  db.CloseCollection();
  kv::TSeamGuard<kv::IClock> real(kv::ClockSeam, nullptr);
  path = kno;
  db.OpenCollection(path, true);
  const int32_t outstanding = db.CollectionOpen ? db.GetOutstandingCount(false) : -1;
  db.CloseCollection();
  kv::Database = nullptr;
  if (outstanding != due)
    return "with the real clock the collection has " + std::to_string(outstanding) + " outstanding, not " +
           std::to_string(due);
  return {};
}

std::string Tail(const fs::path& file) {
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

std::string Titles(const std::vector<TOutsideScreen::TWindow>& windows) {
  std::string titles;
  for (const auto& w : windows)
    titles += (titles.empty() ? "\"" : ", \"") + w.Title + "\" " + std::to_string(w.Width) + "x" +
              std::to_string(w.Height);
  return titles.empty() ? "none" : titles;
}

// What the screen showed, when KV_SCREENSHOTS names a folder.
void KeepPicture(const TOutsideScreen& screen, const std::vector<uint32_t>& picture, const std::string& name) {
  const char* folder = std::getenv("KV_SCREENSHOTS");
  if (folder == nullptr) return;
  const auto& w = screen.Watched();
  QImage(reinterpret_cast<const uchar*>(picture.data()), w.Width, w.Height, w.Width * 4, QImage::Format_RGB32)
      .save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// The element window is the program's window whose title is the shown
// element's (the element window takes the element's title, the main window
// the program's and the collection's name).
std::optional<TOutsideScreen::TWindow> ElementWindow(const std::vector<TOutsideScreen::TWindow>& windows) {
  for (const auto& w : windows)
    if (w.Title.rfind("Kelvandor", 0) != 0) return w;
  return std::nullopt;
}

void MeasureSteps(benchmark::State& state);

// What went wrong in the X server's requests ends the run with its text.
void BM_OutsideGradeKeyToNextQuestion(benchmark::State& state) {
  try {
    MeasureSteps(state);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void MeasureSteps(benchmark::State& state) {
  const auto elements = static_cast<int32_t>(state.range(0));
  const auto stepCount = static_cast<int>(state.range(1));
  const int32_t due = DueOf(elements);
  kv::bench::TMillionRun run(state, due, elements);
  TStepTimes steps, grades, nexts;
  for (auto _ : state) {
    Clock::duration total{};
    const std::string kno = run.Fixture().Copy("outside");
    const fs::path folder = fs::path(kno).parent_path();
    if (const std::string wrong = Prepare(kno, due); !wrong.empty()) {
      state.SkipWithError(wrong.c_str());
      break;
    }
    kv::bench::TDisplayServer server(kScreenWidth, kScreenHeight, (folder / "xvfb.log").string());
    TOutsideScreen screen(server.Name());
    kv::bench::TChildProcess program({KV_PROGRAM_FILE, kno},
                                     {{"DISPLAY", server.Name()},
                                      {"QT_QPA_PLATFORM", "xcb"},
                                      {"KELVANDOR_PROGRAM_FOLDER", (folder / "program").string()},
                                      {"XDG_DATA_HOME", (folder / "data").string()},
                                      {"XDG_CONFIG_HOME", (folder / "config").string()}},
                                     (folder / "program.log").string());
    const fs::path log = folder / "program.log";
    // The program's start: its windows mapped, then still.
    std::optional<TOutsideScreen::TWindow> element;
    std::vector<TOutsideScreen::TWindow> windows;
    for (auto until = Clock::now() + kLimit; !element && Clock::now() < until && program.Running();) {
      std::this_thread::sleep_for(milliseconds(50));
      windows = screen.WindowsOf(program.Pid());
      if (windows.size() >= 2) element = ElementWindow(windows);
    }
    if (!element) {
      state.SkipWithError(("no element window; the program's windows: " + Titles(windows) + "; its output: " +
                           Tail(log))
                              .c_str());
      break;
    }
    screen.Watch(*element);
    using TPicture = std::vector<uint32_t>;
    auto any = [](const TPicture&) { return true; };
    std::optional<TOutsideScreen::TStill> shown = screen.WaitUntilStill(milliseconds(1000), kLimit, any);
    // A key, and what the element window showed once still and as `shows`
    // expects; an error on the run when that did not come.
    auto press = [&](KeySym key, const char* what, Clock::time_point& sent, const auto& shows) {
      sent = Clock::now();
      screen.Key(key);
      auto still = screen.WaitUntilStill(kQuiet, kLimit, shows);
      if (!still) {
        if (auto last = screen.WaitUntilStill(kQuiet, kQuiet * 2, any)) KeepPicture(screen, last->Picture, "outside_not_shown");
        state.SkipWithError(("the element window did not show " + std::string(what) + "; the program's windows: " +
                             Titles(screen.WindowsOf(program.Pid())))
                                .c_str());
      }
      return still;
    };
    Clock::time_point sent;
    if (shown) KeepPicture(screen, shown->Picture, "outside_started");
    // Learn: the default button of the element window's first page.
    const TPicture started = shown ? shown->Picture : TPicture{};
    if (shown) shown = press(XK_Return, "a question after Learn", sent, [&](const TPicture& p) { return p != started; });
    if (!shown) break;
    KeepPicture(screen, shown->Picture, "outside_question");
    const TPicture firstQuestion = shown->Picture;
    std::vector<bool> hiddenWithQuestion;  // what showing the answer changed
    // The next question: what showing the answer changed looks as with the
    // first question, and the question is another.
    auto nextQuestion = [&](const TPicture& question) {
      return [&](const TPicture& p) {
        for (size_t k = 0; k < hiddenWithQuestion.size(); ++k)
          if (hiddenWithQuestion[k] && p[k] != firstQuestion[k]) return false;
        return p != question;
      };
    };
    for (int i = 0; i < stepCount; ++i) {
      const TPicture question = shown->Picture;
      const auto answer = press(XK_Return, "the answer", sent, [&](const TPicture& p) { return p != question; });
      if (!answer) break;
      if (i == 0) {
        KeepPicture(screen, answer->Picture, "outside_answer");
        for (size_t k = 0; k < question.size(); ++k) hiddenWithQuestion.push_back(question[k] != answer->Picture[k]);
      }
      Clock::time_point graded, next;
      const auto grade = press(i % 10 == 0 ? XK_2 : XK_3 + i % 3, "the graded page", graded,
                               [&](const TPicture& p) { return p != answer->Picture; });
      if (!grade) break;
      if (i == 0) KeepPicture(screen, grade->Picture, "outside_graded");
      shown = press(XK_Return, "the next question", next, nextQuestion(question));
      if (!shown) break;
      grades.Add(grade->Shown - graded);
      nexts.Add(shown->Shown - next);
      steps.Add((grade->Shown - graded) + (shown->Shown - next));
      total += (grade->Shown - graded) + (shown->Shown - next);
    }
    if (!program.Running())
      state.SkipWithError(("the program ended (status " + std::to_string(program.ExitStatus()) + "): " + Tail(log)).c_str());
    program.Stop();
    run.Fixture().Remove(kno);
    state.SetIterationTime(std::chrono::duration<double>(total).count());
  }
  if (steps.Count() != static_cast<size_t>(stepCount) * state.iterations()) state.SkipWithError("not every step ran");
  steps.Report(state, "", true);
  state.counters["p90_ms"] = steps.Percentile(90);
  grades.Report(state, "grade_", false);
  nexts.Report(state, "next_", false);
}

}  // namespace

// Qt is not started here: the program measured is another process.
int main(int argc, char** argv) {
  using kv::bench::TMillionWithRegistries;
  auto* bench = benchmark::RegisterBenchmark("BM_OutsideGradeKeyToNextQuestion", BM_OutsideGradeKeyToNextQuestion);
  bench->ArgNames({"elements", "steps"})->Args({10'000, 200});
  if (TMillionWithRegistries::Kept(DueOf(TMillionWithRegistries::Elements)))
    bench->Args({TMillionWithRegistries::Elements, 200});
  bench->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
