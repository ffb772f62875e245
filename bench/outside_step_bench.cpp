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
// At a person's pace (BM_OutsideStepAtPersonsPace) the same steps come a
// few seconds apart, a pause before each key, on the collection at rest
// (out of the system's cache), and the program's process is
// counted from outside: the pages it writes (/proc/<pid>/io write_bytes)
// and its CPU (/proc/<pid>/stat) over the steps and the upkeep that
// follows them, then its CPU while nothing is done. KV_PACE_STRACE=<file>
// runs the program under strace, its file writes listed in that file;
// KV_PACE_PERF=<file> records the steps with `perf record -g` into that
// file; KV_PACE_THREADS=1 tells each thread's CPU and turns on a CPU (its
// wake-ups) a step.
//
// The collections: 10,000 memorized items with real registries (built on
// first use and kept, as the million of the other learning benchmarks is),
// and that million as well when the scratch folder holds it already; each
// item due today has a question and an answer. The program runs on the
// real clock, so the collection's days are moved to make its "today" the
// real one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QImage>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "bench/child_process.h"
#include "bench/collection_at_rest.h"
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

// A copy of the fixture for the program (Prepare); empty, with an error on
// the run, when it could not be prepared.
std::string PreparedCopy(kv::bench::TMillionRun& run, benchmark::State& state, const char* name, int32_t due) {
  const std::string kno = run.Fixture().Copy(name);
  if (const std::string wrong = Prepare(kno, due); !wrong.empty()) {
    state.SkipWithError(wrong.c_str());
    return {};
  }
  return kno;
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

// The program started on an X server of its own with the collection, its
// element window found and watched, learning begun: the first question
// shown. An error on the run when that did not come.
class TLearningProgram {
 public:
  using TPicture = std::vector<uint32_t>;
  using TShows = std::function<bool(const TPicture&)>;

  TLearningProgram(benchmark::State& state, const std::string& kno)
      : state_(state),
        folder_(fs::path(kno).parent_path()),
        server_(kScreenWidth, kScreenHeight, (folder_ / "xvfb.log").string()),
        screen_(server_.Name()),
        program_(Command(kno),
                 {{"DISPLAY", server_.Name()},
                  {"QT_QPA_PLATFORM", "xcb"},
                  {"KELVANDOR_PROGRAM_FOLDER", (folder_ / "program").string()},
                  {"XDG_DATA_HOME", (folder_ / "data").string()},
                  {"XDG_CONFIG_HOME", (folder_ / "config").string()}},
                 (folder_ / "program.log").string()) {
    // The program's start: its windows mapped, then still.
    std::optional<TOutsideScreen::TWindow> element;
    std::vector<TOutsideScreen::TWindow> windows;
    for (auto until = Clock::now() + kLimit; !element && Clock::now() < until && program_.Running();) {
      std::this_thread::sleep_for(milliseconds(50));
      windows = screen_.WindowsOf(ProgramPid());
      if (windows.size() >= 2) element = ElementWindow(windows);
    }
    if (!element) {
      state_.SkipWithError(("no element window; the program's windows: " + Titles(windows) + "; its output: " +
                            Tail(folder_ / "program.log"))
                               .c_str());
      return;
    }
    screen_.Watch(*element);
    auto any = [](const TPicture&) { return true; };
    std::optional<TOutsideScreen::TStill> shown = screen_.WaitUntilStill(milliseconds(1000), kLimit, any);
    if (shown) KeepPicture(screen_, shown->Picture, "outside_started");
    // Learn: the default button of the element window's first page.
    const TPicture started = shown ? shown->Picture : TPicture{};
    Clock::time_point sent;
    if (shown) shown = Press(XK_Return, "a question after Learn", sent, [&](const TPicture& p) { return p != started; });
    if (!shown) return;
    KeepPicture(screen_, shown->Picture, "outside_question");
    question_ = shown->Picture;
    firstQuestion_ = question_;
  }

  // The question is on the screen, ready for a step.
  bool Ready() const { return !question_.empty(); }
  // The program measured (under strace, the traced one).
  pid_t ProgramPid() {
    if (traced_ > 0 || !program_.Running()) return traced_ > 0 ? traced_ : program_.Pid();
    if (!std::getenv("KV_PACE_STRACE")) return program_.Pid();
    std::ifstream children("/proc/" + std::to_string(program_.Pid()) + "/task/" + std::to_string(program_.Pid()) +
                           "/children");
    pid_t child = 0;
    if (children >> child) traced_ = child;
    return traced_ > 0 ? traced_ : program_.Pid();
  }

  // A key, and what the element window showed once still and as `shows`
  // expects; an error on the run when that did not come.
  std::optional<TOutsideScreen::TStill> Press(KeySym key, const char* what, Clock::time_point& sent,
                                              const TShows& shows) {
    sent = Clock::now();
    screen_.Key(key);
    auto still = screen_.WaitUntilStill(kQuiet, kLimit, shows);
    if (!still) {
      if (auto last = screen_.WaitUntilStill(kQuiet, kQuiet * 2, [](const TPicture&) { return true; }))
        KeepPicture(screen_, last->Picture, "outside_not_shown");
      state_.SkipWithError(("the element window did not show " + std::string(what) + "; the program's windows: " +
                            Titles(screen_.WindowsOf(ProgramPid())))
                               .c_str());
    }
    return still;
  }

  // One step of learning: the answer shown, a grade chosen, the next
  // question (Next Repetition), each key once the window is still after
  // the one before and `pause` later. The picture the step ends on is
  // checked: the parts of the window that showing the answer changed look
  // as they did with the first question (answer hidden, the "Show answer"
  // page), and the question is another than the step's. Adds the times
  // from the grade key to the graded page drawn and from Return to the next
  // question drawn; false, with an error on the run, when a page did not
  // come.
  bool Step(int i, Clock::duration pause, TStepTimes& grades, TStepTimes& nexts) {
    const TPicture question = question_;
    Clock::time_point sent, graded, next;
    std::this_thread::sleep_for(pause);
    const auto answer = Press(XK_Return, "the answer", sent, [&](const TPicture& p) { return p != question; });
    if (!answer) return false;
    if (hiddenWithQuestion_.empty()) {
      KeepPicture(screen_, answer->Picture, "outside_answer");
      for (size_t k = 0; k < question.size(); ++k) hiddenWithQuestion_.push_back(question[k] != answer->Picture[k]);
    }
    std::this_thread::sleep_for(pause);
    const auto grade = Press(i % 10 == 0 ? XK_2 : XK_3 + i % 3, "the graded page", graded,
                             [&](const TPicture& p) { return p != answer->Picture; });
    if (!grade) return false;
    if (i == 0) KeepPicture(screen_, grade->Picture, "outside_graded");
    std::this_thread::sleep_for(pause);
    const auto shown = Press(XK_Return, "the next question", next, [&](const TPicture& p) {
      for (size_t k = 0; k < hiddenWithQuestion_.size(); ++k)
        if (hiddenWithQuestion_[k] && p[k] != firstQuestion_[k]) return false;
      return p != question;
    });
    if (!shown) return false;
    grades.Add(grade->Shown - graded);
    nexts.Add(shown->Shown - next);
    question_ = shown->Picture;
    return true;
  }

  // The answer of the question shown: the repetition's stopwatch, which
  // ticks on the screen while a question waits, stops.
  bool ShowAnswer() {
    Clock::time_point sent;
    const TPicture question = question_;
    return Press(XK_Return, "the answer", sent, [&](const TPicture& p) { return p != question; }).has_value();
  }

  // An error on the run when the program has ended meanwhile; then it is
  // ended.
  void Stop() {
    if (!program_.Running())
      state_.SkipWithError(
          ("the program ended (status " + std::to_string(program_.ExitStatus()) + "): " + Tail(folder_ / "program.log"))
              .c_str());
    program_.Stop();
  }

 private:
  // The optimized program with the collection; under strace when
  // KV_PACE_STRACE names a file (the writes of each file counted).
  static std::vector<std::string> Command(const std::string& kno) {
    // KV_PACE_STRACE_CALLS may name other calls than these.
    const char* calls = std::getenv("KV_PACE_STRACE_CALLS");
    if (const char* trace = std::getenv("KV_PACE_STRACE"))
      return {"/usr/bin/strace",
              "-f",
              "-y",
              "-tt",
              "-o",
              trace,
              "-e",
              std::string("trace=") + (calls ? calls
                                             : "openat,write,pwrite64,writev,pwritev,ftruncate,fallocate,fsync,"
                                               "fdatasync,rename,renameat,renameat2,unlink,mkdir,msync,clone,clone3"),
              KV_PROGRAM_FILE,
              kno};
    return {KV_PROGRAM_FILE, kno};
  }

  benchmark::State& state_;
  fs::path folder_;
  kv::bench::TDisplayServer server_;
  TOutsideScreen screen_;
  kv::bench::TChildProcess program_;
  pid_t traced_ = 0;
  TPicture question_, firstQuestion_;
  std::vector<bool> hiddenWithQuestion_;  // what showing the answer changed
};

// What the process has used so far, read from outside: pages it wrote
// (dirtied in the system's cache: by its writes and its stores into mapped
// files), its CPU (every thread, those ended too), and its threads' time on
// a CPU and their turns there (to the nanosecond, the threads alive).
struct TProcessUse {
  int64_t WriteBytes = 0;
  int64_t CpuTicks = 0;
  int64_t RunNs = 0;
  int64_t Turns = 0;

  static TProcessUse Of(pid_t pid) {
    TProcessUse use;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream io(proc + "/io");
    for (std::string name; io >> name;) {
      int64_t value = 0;
      io >> value;
      if (name == "write_bytes:") use.WriteBytes = value;
    }
    std::ifstream stat(proc + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the name, which is in parentheses and may hold spaces.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int k = 3; k <= 15 && fields >> field; ++k)
      if (k == 14 || k == 15) use.CpuTicks += std::stoll(field);
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(proc + "/task", ec)) {
      std::ifstream schedstat(task.path() / "schedstat");
      int64_t run = 0, wait = 0, turns = 0;
      if (schedstat >> run >> wait >> turns) {
        use.RunNs += run;
        use.Turns += turns;
      }
    }
    return use;
  }
};

// Each thread's time on a CPU and its turns there (a turn a wake-up, or a
// time slice ended), by name and id, the threads alive.
struct TThreadUse {
  std::string Name;
  int64_t RunNs = 0;
  int64_t Turns = 0;
};

std::map<std::string, TThreadUse> ThreadsOf(pid_t pid) {
  std::map<std::string, TThreadUse> threads;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    TThreadUse use;
    std::ifstream comm(task.path() / "comm");
    std::getline(comm, use.Name);
    std::ifstream schedstat(task.path() / "schedstat");
    int64_t wait = 0;
    if (!(schedstat >> use.RunNs >> wait >> use.Turns)) continue;
    threads[task.path().filename().string()] = use;
  }
  return threads;
}

// The threads' use between two readings, a step at a time, on stderr.
void TellThreads(const std::map<std::string, TThreadUse>& before, const std::map<std::string, TThreadUse>& after,
                 int steps) {
  std::cerr << "each thread a step (ms on a CPU, turns):";
  for (const auto& [tid, use] : after) {
    const auto was = before.find(tid);
    const TThreadUse from = was != before.end() ? was->second : TThreadUse{};
    std::cerr << " " << use.Name << "[" << tid << "] " << static_cast<double>(use.RunNs - from.RunNs) / 1e6 / steps
              << " ms " << static_cast<double>(use.Turns - from.Turns) / steps;
  }
  std::cerr << "\n";
}

// The time of day as strace -tt writes it (local, to the microsecond).
std::string TraceTime(std::chrono::system_clock::time_point t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count() % 1'000'000;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%06lld", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<long long>(micros));
  return text;
}

// The pages of each file that the program's writes changed, from its
// strace (-f -y -tt) between two times of day: a page counts once from its
// first write after the file's last sync, as the sync writes it out then.
// A write with no position (an appending one, a new file's) counts one
// page at the file's end.
std::map<std::string, int64_t> PagesWrittenByFile(const std::string& trace, const std::string& from,
                                                  const std::string& to) {
  std::map<std::string, int64_t> pages;
  std::map<std::string, std::set<int64_t>> dirty;  // since the file's last sync
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string pid, time, rest;
    fields >> pid >> time;
    if (time < from || time > to) continue;
    std::getline(fields >> std::ws, rest);
    // <call>(<fd><<path>>, ...
    const size_t open = rest.find('(');
    if (open == std::string::npos) continue;
    size_t lt = open + 1;
    while (lt < rest.size() && std::isdigit(static_cast<unsigned char>(rest[lt]))) ++lt;
    const size_t gt = rest.find('>', lt);
    if (lt == open + 1 || lt >= rest.size() || rest[lt] != '<' || gt == std::string::npos) continue;
    const std::string call = rest.substr(0, open), path = rest.substr(lt + 1, gt - lt - 1);
    if (path.empty() || path[0] != '/' || path.rfind("/dev/", 0) == 0) continue;
    std::set<int64_t>& file = dirty[path];
    if (call == "fdatasync" || call == "fsync") {
      file.clear();
      continue;
    }
    int64_t first = -1, last = -1;
    if (call == "pwrite64") {
      // ..., <count>, <offset>) = <written>
      const size_t close = rest.rfind(") = ") != std::string::npos ? rest.rfind(") = ") : rest.rfind(" <unfinished");
      if (close == std::string::npos) continue;
      const std::string args = rest.substr(0, close);
      const size_t o = args.rfind(", "), c = args.rfind(", ", o - 1);
      if (o == std::string::npos || c == std::string::npos) continue;
      const int64_t count = std::atoll(args.c_str() + c + 2), offset = std::atoll(args.c_str() + o + 2);
      if (count <= 0) continue;
      first = offset / 4096;
      last = (offset + count - 1) / 4096;
    } else if (call == "write") {
      first = last = -1;  // the end of the file, whatever it is
    } else {
      continue;
    }
    for (int64_t page = first; page <= last; ++page)
      if (file.insert(page).second) ++pages[fs::path(path).filename().string()];
  }
  return pages;
}

// A step waits this long before each of its keys: a step every few
// seconds, as a person learns.
constexpr Clock::duration kPause = milliseconds(1200);
// After the last step, the collection's upkeep (the sync of the last grade
// included) is left this long to end before the counts are read; then the
// program is left without input this long.
constexpr Clock::duration kSettle = std::chrono::seconds(5);
constexpr Clock::duration kIdle = std::chrono::seconds(10);

// The whole program at a person's pace, counted from outside: the pages the
// program's process writes and its CPU, a step at a time (the answer, the
// grade, the next question, each a pause after the one before, and the
// upkeep and sync that follow), then its CPU while it is left alone with an
// answer shown.
void BM_OutsideStepAtPersonsPace(benchmark::State& state) {
  const auto elements = static_cast<int32_t>(state.range(0));
  const auto stepCount = static_cast<int>(state.range(1));
  const int32_t due = DueOf(elements);
  kv::bench::TMillionRun run(state, due, elements);
  TStepTimes grades, nexts;
  double pages = 0, cpuMs = 0, idleUs = 0, idleTurns = 0, filePages = -1;
  int steps = 0;
  try {
    for (auto _ : state) {
      const std::string kno = PreparedCopy(run, state, "pace", due);
      if (kno.empty()) break;
      // At rest, as a person's collection is between sessions: its pages
      // come into the cache as the program reads them.
      kv::bench::DropFromCache(kno);
      {
        TLearningProgram program(state, kno);
        if (!program.Ready()) break;
        // What the start and the first question wrote settles first.
        std::this_thread::sleep_for(kSettle);
        const pid_t pid = program.ProgramPid();
        const TProcessUse before = TProcessUse::Of(pid);
        const auto threadsBefore = ThreadsOf(pid);
        std::optional<kv::bench::TChildProcess> perf;
        if (const char* file = std::getenv("KV_PACE_PERF"))
          perf.emplace(std::vector<std::string>{"/usr/bin/perf", "record", "-g", "-p", std::to_string(pid), "-o", file},
                       std::map<std::string, std::string>{}, std::string(file) + ".log");
        const auto began = Clock::now();
        const std::string tracedFrom = TraceTime(std::chrono::system_clock::now());
        for (int i = 0; i < stepCount && program.Step(i, kPause, grades, nexts); ++i) ++steps;
        std::this_thread::sleep_for(kSettle);
        const TProcessUse after = TProcessUse::Of(pid);
        // perf writes its file as it ends.
        if (perf) perf->Stop(SIGINT, 30'000);
        if (std::getenv("KV_PACE_THREADS") && steps > 0) TellThreads(threadsBefore, ThreadsOf(pid), steps);
        const std::string tracedTo = TraceTime(std::chrono::system_clock::now());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - began).count());
        // Left alone with the answer shown (no stopwatch ticks then), once
        // what the key led to has settled.
        if (!program.ShowAnswer()) break;
        std::this_thread::sleep_for(kSettle);
        const TProcessUse alone = TProcessUse::Of(pid);
        std::this_thread::sleep_for(kIdle);
        const TProcessUse idle = TProcessUse::Of(pid);
        program.Stop();
        if (steps > 0) {
          pages = static_cast<double>(after.WriteBytes - before.WriteBytes) / 4096.0 / steps;
          cpuMs = static_cast<double>(after.CpuTicks - before.CpuTicks) * 1000.0 / ::sysconf(_SC_CLK_TCK) / steps;
        }
        const double seconds = std::chrono::duration<double>(kIdle).count();
        idleUs = static_cast<double>(idle.RunNs - alone.RunNs) / 1000.0 / seconds;
        idleTurns = static_cast<double>(idle.Turns - alone.Turns) / seconds;
        if (const char* trace = std::getenv("KV_PACE_STRACE"); trace != nullptr && steps > 0) {
          filePages = 0;
          std::cerr << "pages the program's writes changed a step, by file:";
          for (const auto& [file, n] : PagesWrittenByFile(trace, tracedFrom, tracedTo)) {
            filePages += static_cast<double>(n) / steps;
            std::cerr << " " << file << " " << static_cast<double>(n) / steps;
          }
          std::cerr << "\n";
        }
      }
      run.Fixture().Remove(kno);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  if (steps != stepCount * static_cast<int>(state.iterations())) state.SkipWithError("not every step ran");
  state.counters["pages_a_step"] = pages;
  state.counters["cpu_ms_a_step"] = cpuMs;
  state.counters["idle_cpu_us_a_s"] = idleUs;
  state.counters["idle_turns_a_s"] = idleTurns;
  if (filePages >= 0) state.counters["file_pages_a_step"] = filePages;
  grades.Report(state, "grade_", false);
  nexts.Report(state, "next_", false);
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
    const std::string kno = PreparedCopy(run, state, "outside", due);
    if (kno.empty()) break;
    {
      TLearningProgram program(state, kno);
      if (!program.Ready()) break;
      // The person's pause between the keys is left out.
      for (int i = 0; i < stepCount && program.Step(i, {}, grades, nexts); ++i) {
        const auto step = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double, std::milli>(grades.Last() + nexts.Last()));
        steps.Add(step);
        total += step;
      }
      program.Stop();
    }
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
  // The million is measured when the temporary folder holds it, or when
  // KV_OUTSIDE_MILLION=1 asks for it (then built here first).
  const bool million = TMillionWithRegistries::Kept(DueOf(TMillionWithRegistries::Elements)) ||
                       std::getenv("KV_OUTSIDE_MILLION") != nullptr;
  auto* bench = benchmark::RegisterBenchmark("BM_OutsideGradeKeyToNextQuestion", BM_OutsideGradeKeyToNextQuestion);
  bench->ArgNames({"elements", "steps"})->Args({10'000, 200});
  if (million) bench->Args({TMillionWithRegistries::Elements, 200});
  bench->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  auto* pace = benchmark::RegisterBenchmark("BM_OutsideStepAtPersonsPace", BM_OutsideStepAtPersonsPace);
  pace->ArgNames({"elements", "steps"})->Args({10'000, 30});
  if (million) pace->Args({TMillionWithRegistries::Elements, 30});
  pace->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
