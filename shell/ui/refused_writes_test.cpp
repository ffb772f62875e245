// Writes of the collection's files refused in the middle of a session, on
// the person's route: an addition (Alt+A), a grade, Forget (Ctrl+R),
// Remember (Ctrl+M), Dismiss (Ctrl+D) and a deletion (Ctrl+Shift+Del). Each
// change runs once to learn the files it writes, then again with each of
// them refused in turn through the file layer (as a file made immutable or
// a medium turned read-only refuses), and on a full medium (every write
// refused for want of room). The upkeep runs to its end before the change,
// is held while it runs and runs to its end after it with the refusal still
// in force, so that the files written (the visit history among them) are
// the same on every run. The change stops at the first refused write and
// says so once, with the cause; the session writes nothing more, its
// closing included; the next start sets right what the change left, with
// no question and nothing unreached.
// ctest: one entry per test
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "collection/consistency_check.h"
#include "collection/database.h"
#include "element_window/ui/el_wind_form.h"
#include "platform/file_changes.h"
#include "platform/file_handle.h"
#include "contents/ui/interval_dialog_form.h"
#include "scheduling/ui/pending_queue_dialog.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/fixed_draws.h"
#include "testing/unreached_repetitions.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::JoinedLines;
using testing::MainWindow;
using testing::TProgram;
using testing::TUpkeepTimer;

// The files of the collection folder a change writes (the collection file
// beside it too), by name; a temporary file of a replace is its target's.
std::set<std::string>* Written = nullptr;
fs::path WrittenFolder;
bool InCollection(const fs::path& file, const fs::path& folder) {
  return file.parent_path().string().starts_with(folder.string() + "/") || file.parent_path() == folder ||
         file == folder.string() + ".Kno";
}
void NoteWrite(const fs::path& file, TFileChange) {
  const std::string name = file.filename().string();
  const bool temporary = name.starts_with(".") && name.ends_with(".tmp");
  if (Written && InCollection(file, WrittenFolder) && !temporary) Written->insert(name);
}

// Every change of a file in the collection refused as by a full medium.
fs::path FullFolder;
void RefuseForWantOfRoom(const fs::path& file, TFileChange) {
  if (InCollection(file, FullFolder)) throw TFileError("write", file, ENOSPC);
}

// Every change of the files of one name refused, as an immutable file is.
std::string RefusedName;
void RefuseOne(const fs::path& file, TFileChange) {
  if (file.filename().string() == RefusedName) throw TFileError("write", file, EPERM);
}

class TWatch {
 public:
  explicit TWatch(TFileChangeWatcher watcher) : previous_(WatchFileChanges(watcher)) {}
  ~TWatch() { WatchFileChanges(previous_); }
  TWatch(const TWatch&) = delete;
  TWatch& operator=(const TWatch&) = delete;

 private:
  TFileChangeWatcher previous_;
};

using TChange = std::function<void(TProgram&)>;

struct TRoute {
  TChange Change;
  int32_t Shown = 0;  // the element shown first, 0: the one the start shows
};

// The rows of a route's sweep left out of its test: those whose
// inconsistency the next opening's recovery of the learning process sets
// right, swept in tests of their own, and those still open, each named
// where the route is tested (checked to be written, so that no list
// outlives its change).
struct TLeftOut {
  std::set<std::string> Recovery;
  std::set<std::string> Open;
  bool FullMediumOpen = false;
};
enum class TRows { Others, LeftToTheRecovery };

class RefusedWrites : public MainWindow {
 public:
  // The default collection at the middle level: five items memorized a
  // few days ago, due today, of which the last two were forgotten again and
  // wait in the pending queue. Kept aside, so that every case begins with
  // it as it is.
  void SetUp() override {
    noDispersion_.RepeatAfterwards(0);
    {
      TProgram p(Settings(), Bus);
      p.Start();
      ASSERT_TRUE(p.Db().CollectionOpen);
      p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
      for (int i = 1; i <= 5; ++i) {
        p.Key(Qt::Key_A, Qt::AltModifier);
        p.WriteQuestionAndAnswer("Question " + std::to_string(i), "Answer " + std::to_string(i));
      }
      for (int32_t e : {5, 6}) {
        Show(p, e);
        ASSERT_TRUE(Forget(p));
      }
      ASSERT_EQ(p.Db().PendingQueue->Count(), 2);
      // Undispersed, the three memorized items share a day, the newest
      // first in its chain: Forget (#2) and Dismiss (#3) take an item the
      // chain passes by, not its head.
      const TItemInfo last = p.Db().ReadItemInfo(4);
      for (int32_t e : {2, 3}) {
        const TItemInfo r = p.Db().ReadItemInfo(e);
        ASSERT_EQ(r.LastRepetition + r.Interval, last.LastRepetition + last.Interval) << "#" << e;
      }
      base_ = p.Db().CollectionPath;
      ASSERT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
      EXPECT_TRUE(p.Close());
    }
    Clock.AdvanceDays(5);
    fs::copy(base_, base_ + ".kept", fs::copy_options::recursive);
    fs::copy_file(base_ + ".Kno", base_ + ".kept.Kno");
  }

  // The collection as SetUp left it.
  void Restore() {
    fs::remove_all(base_);
    fs::copy(base_ + ".kept", base_, fs::copy_options::recursive);
    fs::copy_file(base_ + ".kept.Kno", base_ + ".Kno", fs::copy_options::overwrite_existing);
  }

  // The change between two upkeeps run to their end, held while it runs,
  // with `watcher` watching the change and the upkeep after it.
  void RunChange(TProgram& p, const TRoute& route, TFileChangeWatcher watcher) {
    TUpkeepTimer upkeep(p);
    ASSERT_TRUE(upkeep.Found());
    if (route.Shown != 0) Show(p, route.Shown);
    ASSERT_TRUE(upkeep.Settle(Clock)) << "the upkeep never ends before the change";
    Box.Clear();
    TWatch watch(watcher);
    {
      const QSignalBlocker held = upkeep.Hold();
      route.Change(p);
    }
    ASSERT_TRUE(upkeep.Release(Clock)) << "the upkeep never ends after the change";
  }

  // The files the change writes, and what it says when nothing is refused.
  std::set<std::string> FilesOf(const TRoute& route) {
    Restore();
    std::set<std::string> files;
    {
      TProgram p(Settings(), Bus);
      p.Start();
      Written = &files;
      WrittenFolder = base_;
      RunChange(p, route, &NoteWrite);
      Written = nullptr;
      EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
      said_.clear();
      for (const testing::TShownMessage& m : Box.Shown()) said_.insert(m.Text);
      EXPECT_TRUE(p.Close());
    }
    return files;
  }

  // The change with the watcher refusing: said once with the cause, and
  // nothing said at the closing; then the next start finds nothing to ask
  // or repair, and nothing unreached.
  void ExpectStoppedAndSetRight(const TRoute& route, TFileChangeWatcher refuse, const std::string& cause) {
    Restore();
    {
      TProgram p(Settings(), Bus);
      p.Start();
      ASSERT_TRUE(p.Db().OpenedForWriting());
      RunChange(p, route, refuse);
      ASSERT_EQ(Told().size(), 1u) << JoinedLines(Box.Texts());
      ASSERT_EQ(Box.Errors().size(), 1u) << JoinedLines(Box.Texts());
      EXPECT_NE(Box.Errors()[0].find(cause), std::string::npos) << Box.Errors()[0];
      Box.Clear();
      {
        TWatch watch(refuse);
        EXPECT_TRUE(p.Close());
      }
      EXPECT_TRUE(Box.Texts().empty()) << "at the closing: " << JoinedLines(Box.Texts());
    }
    Box.Clear();
    TProgram p(Settings(), Bus);
    p.Start();
    ASSERT_TRUE(p.Db().OpenedForWriting());
    EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
    TConsistencyOptions options;
    options.Retention = false;
    EXPECT_EQ(CheckCollectionConsistency(p.Db(), options), std::vector<std::string>{});
    EXPECT_EQ(testing::UnreachedRepetitions(p.Db()), std::vector<int64_t>{});
    EXPECT_TRUE(p.Close());
  }

  // Each file the change writes refused in turn, then a full medium; the
  // rows `left` names only where `rows` asks for them.
  void ExpectEveryRefusalStopsTheChange(const TRoute& route, TRows rows, const TLeftOut& left = {}) {
    const std::set<std::string> files = FilesOf(route);
    ASSERT_FALSE(files.empty());
    for (const std::set<std::string>* named : {&left.Recovery, &left.Open})
      for (const std::string& file : *named) EXPECT_TRUE(files.contains(file)) << file << " is not written";
    for (const std::string& file : files) {
      if (left.Open.contains(file) || left.Recovery.contains(file) != (rows == TRows::LeftToTheRecovery)) continue;
      SCOPED_TRACE(file + " refused");
      RefusedName = file;
      ExpectStoppedAndSetRight(route, &RefuseOne, "Operation not permitted");
    }
    if (rows == TRows::LeftToTheRecovery || left.FullMediumOpen) return;
    SCOPED_TRACE("no room left");
    FullFolder = base_;
    ExpectStoppedAndSetRight(route, &RefuseForWantOfRoom, "No space left on device");
  }

  // What the boxes said beyond what the change says when nothing is
  // refused, the questions it asks left out.
  std::vector<std::string> Told() const {
    std::vector<std::string> told;
    for (const testing::TShownMessage& m : Box.Shown())
      if (m.Kind != TMsgKind::YesNo && m.Kind != TMsgKind::YesNoCancel && m.Kind != TMsgKind::YesNoCancelDefaultNo &&
          !said_.contains(m.Text))
        told.push_back(m.Text);
    return told;
  }

  // Ctrl+R, the place in the pending queue the dialog offers taken.
  static bool Forget(TProgram& p) {
    return testing::WithModalDialog<TSetPendingDlg>([&] { p.Key(Qt::Key_R, Qt::ControlModifier); },
                                                    [](TSetPendingDlg& d) { d.Ok->click(); });
  }
  static void Show(TProgram& p, int32_t element) {
    p.Window->Engine().GoToElement(element);
    QApplication::processEvents();
  }

  // The routes.
  static TRoute Addition() {
    return {[](TProgram& p) { p.Key(Qt::Key_A, Qt::AltModifier); }};
  }
  static TRoute Grade() {
    return {[](TProgram& p) {
      p.ClickMenu({"MILearn", "MISelectedStages", "MILearnOutstanding"});
      ASSERT_EQ(p.Page(), "Show Answer");
      p.LearnKey(Qt::Key_Return);
      ASSERT_EQ(p.Page(), "Grade");
      p.LearnKey(Qt::Key_4);
      ASSERT_EQ(p.Page(), "Next Repetition");
      p.LearnKey(Qt::Key_Return);  // the grade is committed
    }};
  }
  static TRoute ForgetMemorized() {
    return {[](TProgram& p) { EXPECT_TRUE(Forget(p)); }, 2};
  }
  // Ctrl+M on a pending item, the first interval the dialog offers taken.
  static TRoute Remember() {
    return {[](TProgram& p) {
              EXPECT_TRUE(testing::WithModalDialog<TGetIntervalDlg>(
                  [&] { p.Key(Qt::Key_M, Qt::ControlModifier); }, [](TGetIntervalDlg& d) { d.OkButton->click(); }));
            },
            5};
  }
  TRoute Dismissal() {
    return {[this](TProgram& p) {
              Box.Answer(mrYes, "Ignore this element in learning?");
              p.Key(Qt::Key_D, Qt::ControlModifier);
            },
            3};
  }
  TRoute Deletion() {
    return {[this](TProgram& p) {
              Box.Answer(mrYes, "This element is not empty!");
              p.Key(Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
            },
            4};
  }

  // The intervals undispersed, so that the days the items are due on (and
  // with them which item heads its day's chain) are the same on every run.
  testing::TFixedDraws noDispersion_;
  TSeamGuard<IRandom> draws_{RandomSeam, &noDispersion_};
  std::string base_;
  std::set<std::string> said_;  // by the change when nothing is refused
};

// Stopped at the repetition history, the retention records, the element
// records, the journal or the schedule, the first repetition of an addition
// or of Remember, a grade, Forget, Dismiss and a deletion leave records no chain
// reaches, or counts the files disagree on, for the next opening's recovery
// of the learning process to set right.
const TLeftOut AdditionLeftOut = {{"RepHist.dat", "Ret.dat", "workload.dat"}};
const TLeftOut RememberLeftOut = {{"Ret.dat", "elinfo.dat", "intact.dat", "session.jnl", "workload.dat"}};
// Forget and Dismiss of an item its day's chain passes by: the day's count,
// written after the link that passes it, refused.
const TLeftOut ForgetLeftOut = {{"workload.dat"}};
const TLeftOut DismissLeftOut = {{"workload.dat"}};
const TLeftOut DeletionLeftOut = {{"RepHist.dat", "noname.Kno"}};
const TLeftOut GradeLeftOut = {{"BackRet.dat", "Ret.dat", "elinfo.dat", "session.jnl", "workload.dat"}};

TEST_F(RefusedWrites, AnAddition) { ExpectEveryRefusalStopsTheChange(Addition(), TRows::Others, AdditionLeftOut); }

TEST_F(RefusedWrites, AGrade) { ExpectEveryRefusalStopsTheChange(Grade(), TRows::Others, GradeLeftOut); }

TEST_F(RefusedWrites, Forget) { ExpectEveryRefusalStopsTheChange(ForgetMemorized(), TRows::Others, ForgetLeftOut); }

TEST_F(RefusedWrites, Remember) { ExpectEveryRefusalStopsTheChange(Remember(), TRows::Others, RememberLeftOut); }

TEST_F(RefusedWrites, Dismiss) { ExpectEveryRefusalStopsTheChange(Dismissal(), TRows::Others, DismissLeftOut); }

TEST_F(RefusedWrites, ADeletion) { ExpectEveryRefusalStopsTheChange(Deletion(), TRows::Others, DeletionLeftOut); }

TEST_F(RefusedWrites, FirstRepetitionAndForgetLeftToTheRecovery) {
  {
    SCOPED_TRACE("an addition");
    ExpectEveryRefusalStopsTheChange(Addition(), TRows::LeftToTheRecovery, AdditionLeftOut);
  }
  {
    SCOPED_TRACE("Remember");
    ExpectEveryRefusalStopsTheChange(Remember(), TRows::LeftToTheRecovery, RememberLeftOut);
  }
  SCOPED_TRACE("Forget");
  ExpectEveryRefusalStopsTheChange(ForgetMemorized(), TRows::LeftToTheRecovery, ForgetLeftOut);
}

TEST_F(RefusedWrites, GradeAndDeletionLeftToTheRecovery) {
  {
    SCOPED_TRACE("a grade");
    ExpectEveryRefusalStopsTheChange(Grade(), TRows::LeftToTheRecovery, GradeLeftOut);
  }
  SCOPED_TRACE("a deletion");
  ExpectEveryRefusalStopsTheChange(Deletion(), TRows::LeftToTheRecovery, DeletionLeftOut);
}

TEST_F(RefusedWrites, DismissLeftToTheRecovery) {
  ExpectEveryRefusalStopsTheChange(Dismissal(), TRows::LeftToTheRecovery, DismissLeftOut);
}

}  // namespace
}  // namespace kv
