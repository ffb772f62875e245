// Damage the opening can find cheaply is reported once, whatever file holds
// it; a collection whose last session was interrupted and that may not be
// written says so and stays untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "collection/collection_statistics.h"
#include "collection/consistency_check.h"
#include "collection/contents_record.h"
#include "collection/opening_checks.h"
#include "collection/repetition_data.h"
#include "collection/repetition_record.h"
#include "collection/retention_record.h"
#include "collection/session_recovery.h"
#include "collection/workload.h"
#include "foundation/file_ops.h"
#include "foundation/message_box.h"
#include "testing/immutable_file.h"
#include "testing/memorized_elements.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TScratchCollection;

// Reads the file as a plain array of R. The division drops a torn tail, so a 10-byte file of
// 4-byte records gives two records, and Edit would write back just those 8 bytes.
template <class R>
std::vector<R> Records(const fs::path& file) {
  const std::string bytes = TTempFolder::Read(file);
  std::vector<R> records(bytes.size() / sizeof(R));
  // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(R));
  return records;
}

// Replaces the whole file with the bytes of the records as they lie in memory, so R has to be
// trivially copyable and laid out as the file is.
template <class R>
void WriteRecords(const fs::path& file, const std::vector<R>& records) {
  TTempFolder::Write(file, std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(R)));
}

// Changes the records of a file in place.
template <class R>
void Edit(const fs::path& file, const std::function<void(std::vector<R>&)>& change) {
  // The callback gets the whole array and may also add or drop records; the file then takes the
  // new length. The cases use this to cut the history and to lengthen the retention file.
  std::vector<R> records = Records<R>(file);
  change(records);
  WriteRecords(file, records);
}

// The collection record is the first record of the .Kno file. With at(0), a file too short to hold
// one throws instead of changing memory outside the vector.
void EditKno(const fs::path& kno, const std::function<void(TDataRecord&)>& change) {
  Edit<TDataRecord>(kno, [&](std::vector<TDataRecord>& r) { change(r.at(0)); });
}

// Adds raw bytes without regard to the record size. This is how a torn record is made, which Edit
// cannot do because it writes whole records.
void Append(const fs::path& file, const std::string& bytes) {
  TTempFolder::Write(file, TTempFolder::Read(file) + bytes);
}

// The day of the schedule with the most elements due, and its head.
int32_t BusiestDay(const std::vector<TWorkloadRecord>& schedule) {
  // Position 0 is day 1, so callers subtract 1 again to index the schedule. The strict comparison
  // keeps the earliest of equal days: counts 2, 5, 5 leave best at 1 and return day 2. An empty
  // schedule also returns 1.
  size_t best = 0;
  for (size_t d = 0; d < schedule.size(); ++d)
    if (schedule[d].ScheduledItems > schedule[best].ScheduledItems) best = d;
  return static_cast<int32_t>(best + 1);
}

// A collection learned over twelve days: items memorized each day and graded
// again when due (so the history holds chains of several records and both
// retention files count days), a topic due far ahead, two items pending. It
// is kept as built, and each case starts from that copy.
class OpeningChecks : public ::testing::Test {
 public:
  // Runs before each test and leaves the collection closed, so a test can change its files at
  // once. The numbers in the expected messages come from this build: 12 days of 3 items make 36
  // items, the topic makes 37 memorized elements, and two pending ones make 39 below the root.
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    // The topic is not put into items, so the daily grading passes it by. It is the "1 other
    // elements" that the schedule messages count.
    S.Db.CommitElement(S.AddPendingElement(etTopic), 200, false);
    std::vector<int32_t> items;
    for (int day = 0; day < 12; ++day) {
      for (int i = 0; i < 3; ++i) {
        items.push_back(S.AddPendingElement());
        // Each day hands out the intervals 1, 2 and 3 in a rotated order: day 0 gives 1, 2, 3 and
        // day 1 gives 2, 3, 1. Repetitions therefore fall on different days.
        S.Db.CommitElement(items.back(), 1 + (day + i) % 3, false);
      }
      testing::AdvanceDays(S, 1);
      for (int32_t e : items) {
        const TItemInfo r = S.Db.ReadItemInfo(e);
        // Grades an item on exactly the day it falls due. The loop visits the items after every
        // single day's advance, so equality is enough and no due day is jumped over.
        if (r.LastRepetition + r.Interval != S.Db.GetToday()) continue;
        TRepetitionData data;
        // Element numbers divisible by 5 get grade 2 and the others grade 4, so the histories hold
        // low grades as well as good ones.
        S.Db.ComputeRepetitionResults(e, static_cast<uint8_t>(e % 5 == 0 ? 2 : 4), data, false);
        S.Db.CommitItemOptimizationData(e, data, false);
      }
    }
    // These two are not committed and stay in the pending queue. With the root they are the 3
    // elements not memorized that the queue-length case expects: 40 elements less 37 memorized.
    S.AddPendingElement();
    S.AddPendingElement();
    // The copies below are taken from a closed collection, so they hold its files as the session
    // left them.
    S.Close();
    ASSERT_TRUE(S.Box.Texts().empty()) << testing::JoinedLines(S.Box.Texts());
    fs::copy(Base(), Folder / "kept", fs::copy_options::recursive);
    fs::copy_file(S.KnoPath, Folder / "kept.Kno");
  }

  // Back to the collection as built.
  void Restore() {
    // Closed first, so that the session of the case before cannot write into the restored files.
    // Clearing the box at the end lets each case count its own messages from zero.
    S.Close();
    // The folder has to go first: the recursive copy has no overwrite option and fails on a file
    // that exists, and files a case added would otherwise stay. The kept copy lies beside this
    // folder and is not touched.
    fs::remove_all(Base());
    fs::copy(Folder / "kept", Base(), fs::copy_options::recursive);
    fs::copy_file(Folder / "kept.Kno", S.KnoPath, fs::copy_options::overwrite_existing);
    S.Box.Clear();
  }

  fs::path Base() const { return S.Folder.Path() / "scratch"; }
  fs::path Info() const { return Base() / "info"; }

  TScratchCollection S;
  // Initialized from S, so it has to stay declared after it: members are constructed in the order
  // of their declaration.
  const fs::path Folder = S.Folder.Path();
};

// The baseline for the damage cases: since the collection as built opens without a message, what a
// case reports comes from the damage it made.
TEST_F(OpeningChecks, TheCollectionAsBuiltIsSoundAndOpensWithoutAWord) {
  ASSERT_TRUE(S.Open());
  EXPECT_TRUE(S.Box.Texts().empty()) << testing::JoinedLines(S.Box.Texts());
  TConsistencyOptions options;
  const std::vector<std::string> faults = CheckCollectionConsistency(S.Db, options);
  EXPECT_TRUE(faults.empty()) << testing::JoinedLines(faults);
  // The case that empties Ret.dat expects a complaint about the days BackRet.dat holds, which
  // needs at least one day in that file.
  EXPECT_GT(Records<TRetentionRecord>(Info() / BackRetentionFileName).size(), 0u);
}

TEST_F(OpeningChecks, DamageFoundCheaplyIsReportedInOneMessage) {
  // Damage is both the trace label and the text looked for in the message. It may be just a part
  // of the line, so counts that depend on the grading can be left out.
  struct Case {
    const char* Damage;
    std::function<void(const fs::path& info, const fs::path& kno)> Make;
  };
  using TSchedule = std::vector<TWorkloadRecord>;
  using TElements = std::vector<TItemInfo>;
  using TTree = std::vector<TContentsRecord>;
  using THistory = std::vector<TRepetitionRecord>;
  // The element at the head of the busiest day. It reads the schedule from disk, so a case calls
  // it before damaging anything the answer depends on.
  const auto head = [](const fs::path& info) {
    const TSchedule schedule = Records<TWorkloadRecord>(info / "workload.dat");
    return schedule[BusiestDay(schedule) - 1].FirstScheduled;
  };
  const Case cases[] = {
      // Torn records and elements the collection does not have.
      {"info/elinfo.dat ends in a torn record", [](auto& info, auto&) { Append(info / "elinfo.dat", "abc"); }},
      {"info/intact.dat ends in a torn record", [](auto& info, auto&) { Append(info / "intact.dat", "ab"); }},
      {"info/Ret.dat ends in a torn record", [](auto& info, auto&) { Append(info / "Ret.dat", "abcde"); }},
      {"The pending queue (info/intact.dat) names 1 elements the collection does not have",
       [](auto& info, auto&) { Edit<int32_t>(info / "intact.dat", [](auto& q) { q.push_back(999); }); }},
      {"The schedule (info/workload.dat) names elements the collection does not have on 1 days",
       [](auto& info, auto&) {
         // Element 999 lies far beyond the 40 elements of the collection, root included.
         Edit<TWorkloadRecord>(info / "workload.dat", [](TSchedule& w) { w[BusiestDay(w) - 1].FirstScheduled = 999; });
       }},
      // Files lost.
      {"workload.dat is missing", [](auto& info, auto&) { fs::remove(info / "workload.dat"); }},
      {"contents.dat is missing", [](auto& info, auto&) { fs::remove(info / "contents.dat"); }},
      {"RepHist.dat is missing", [](auto& info, auto&) { fs::remove(info / "RepHist.dat"); }},
      // The collection record.
      {"The schedule (info/workload.dat) counts 36 items and 1 other elements, the collection record 37 memorized "
       "items",
       [](auto&, auto& kno) {
         // Both counts go up together, so the record still agrees with itself and the
         // contradiction is with the schedule: 37 memorized items against the 36 it counts.
         EditKno(kno, [](TDataRecord& r) {
           ++r.MemorizedElements;
           ++r.MemorizedItems;
         });
       }},
      // Counts that contradict each other or the element records are said by
      // the collection record's own check, in a box of their own
      // (DamagedCollectionRecord.ImpossibleTotalsAreReportedOnce...).
      {"holds work on", [](auto&, auto& kno) { EditKno(kno, [](TDataRecord& r) { r.FirstWorkloadDay = 400; }); }},
      // The schedule.
      {"The schedule (info/workload.dat) counts 0 items and 0 other elements",
       [](auto& info, auto&) { TTempFolder::Write(info / "workload.dat", ""); }},
      {"The schedule (info/workload.dat) counts 37 items",
       [](auto& info, auto&) {
         Edit<TWorkloadRecord>(info / "workload.dat", [](TSchedule& w) { ++w[BusiestDay(w) - 1].ScheduledItems; });
       }},
      {"1 days whose counts and chains of elements disagree",
       [](auto& info, auto&) {
         // The day's counts stay above zero while its chain loses its start.
         Edit<TWorkloadRecord>(info / "workload.dat", [](TSchedule& w) { w[BusiestDay(w) - 1].FirstScheduled = 0; });
       }},
      {"1 days whose first element is not due on them",
       [](auto& info, auto&) {
         Edit<TWorkloadRecord>(info / "workload.dat", [](TSchedule& w) {
           const int32_t busiest = BusiestDay(w) - 1;
           // Borrows the head of another day: an element that exists and is memorized, but due at
           // another time. Returning after the first match keeps the damage to one day, as the
           // message counts.
           for (const TWorkloadRecord& other : w)
             if (other.FirstScheduled != 0 && other.FirstScheduled != w[busiest].FirstScheduled) {
               w[busiest].FirstScheduled = other.FirstScheduled;
               return;
             }
         });
       }},
      {"1 days whose first element is not due on them (info/elinfo.dat)",
       [&](auto& info, auto&) {
         // The same disagreement made from the other side: the schedule stays as it was and the
         // element it names stops being memorized. Element e has its record at index e - 1.
         const int32_t e = head(info);
         Edit<TItemInfo>(info / "elinfo.dat", [&](TElements& r) { r[e - 1].Status = esDismissed; });
       }},
      // The repetition history.
      {"The repetition history (info/RepHist.dat) has lost the last repetitions of",
       [](auto& info, auto&) {
         Edit<TRepetitionRecord>(info / "RepHist.dat", [](THistory& h) { h.resize(h.size() / 2); });
       }},
      {"The repetition history (info/RepHist.dat) has lost the last repetitions of",
       [](auto& info, auto&) { TTempFolder::Write(info / "RepHist.dat", ""); }},
      {"The repetition history (info/RepHist.dat) has lost the last repetitions of 1 elements",
       [&](auto& info, auto&) {
         // HistoryHead counts records from 1, hence position - 1. Giving that record to the
         // neighbour e + 1 takes the history from one element while the file keeps its length.
         const int32_t e = head(info);
         const int32_t position = Records<TItemInfo>(info / "elinfo.dat")[e - 1].HistoryHead;
         Edit<TRepetitionRecord>(info / "RepHist.dat", [&](THistory& h) { h.at(position - 1).Element = e + 1; });
       }},
      {"The last record of the repetition history (info/RepHist.dat) names element #999",
       [](auto& info, auto&) {
         Edit<TRepetitionRecord>(info / "RepHist.dat", [](THistory& h) {
           // A copy of a real record, so that the element number is the one thing wrong with it
           // and the file still ends on a whole record.
           h.push_back(h.back());
           h.back().Element = 999;
         });
       }},
      // The retention files.
      {"info/Ret.dat holds 413 days",
       [](auto& info, auto&) {
         Edit<TRetentionRecord>(info / "Ret.dat", [](auto& r) { r.resize(413); });
       }},
      {"info/BackRet.dat holds",
       [](auto& info, auto&) { TTempFolder::Write(info / "Ret.dat", ""); }},
      // The pending queue.
      {"The pending queue (info/intact.dat) names 1 elements more than once",
       [](auto& info, auto&) { Edit<int32_t>(info / "intact.dat", [](auto& q) { q.push_back(q.front()); }); }},
      {"The pending queue (info/intact.dat) holds 5 elements, the collection 3 that are not memorized",
       [](auto& info, auto&) { Edit<int32_t>(info / "intact.dat", [](auto& q) { q.insert(q.end(), {3, 4, 5}); }); }},
      // The knowledge tree.
      {"1 elements have no place in the knowledge tree",
       [](auto& info, auto&) { Edit<TContentsRecord>(info / "contents.dat", [](TTree& t) { t.pop_back(); }); }},
      {"The knowledge tree (info/contents.dat) holds 1 records of elements the collection does not have",
       [](auto& info, auto&) { Edit<TContentsRecord>(info / "contents.dat", [](TTree& t) { t.push_back({}); }); }},
      {"The knowledge tree (info/contents.dat) holds 40 elements below its root, the collection record 39",
       [](auto& info, auto&) {
         // Record 0 is the root. Its count goes from 39 to 40 while the collection record keeps
         // 39.
         Edit<TContentsRecord>(info / "contents.dat", [](TTree& t) { ++t[0].DescendantCount; });
       }},
      {"The root of the knowledge tree (info/contents.dat) is damaged",
       [](auto& info, auto&) { Edit<TContentsRecord>(info / "contents.dat", [](TTree& t) { t[0].Parent = 7; }); }},
  };
  // Flipped before each case, so the first is answered Yes, the second No, and both answers meet
  // many kinds of damage.
  bool yes = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Damage);
    // The order matters: the files are restored and damaged while the collection is closed, and
    // the answer is queued before Open, which asks the question while it runs.
    Restore();
    c.Make(Info(), S.KnoPath);
    // One message, then the question, answered by turns.
    yes = !yes;
    S.Box.Answer(yes ? mrYes : mrNo, RepairNowQuestion);
    ASSERT_TRUE(S.Open());
    // An answer still waiting would mean that the question was not asked.
    EXPECT_EQ(S.Box.PendingAnswers(), 0u);
    EXPECT_EQ(S.Db.TakeRepairWanted(), yes) << "the program runs the repair once the collection is shown";
    // The first call takes the wish for a repair away, so one Yes cannot start two repairs.
    EXPECT_FALSE(S.Db.TakeRepairWanted()) << "once";
    const std::vector<std::string> errors = S.Box.Errors();
    EXPECT_EQ(S.Box.Texts().size(), 2u) << testing::JoinedLines(S.Box.Texts());
    if (errors.size() != 1) continue;
    // Searching backwards from position 0 can match at the very start alone, so this tests how the
    // message begins.
    EXPECT_EQ(errors[0].rfind("The collection is damaged:", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(c.Damage), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(CollectionNeedsRepair), std::string::npos) << errors[0];
  }
  // While the repair itself opens the collection, nothing is asked.
  Restore();
  cases[0].Make(Info(), S.KnoPath);
  // No answer is queued here, and the damage is still expected to be told once. Restore does not
  // reset this flag, so it is put back by hand after the opening.
  RepairRunning = true;
  ASSERT_TRUE(S.Open());
  RepairRunning = false;
  EXPECT_EQ(S.Box.Errors().size(), 1u);
  EXPECT_FALSE(S.Db.TakeRepairWanted());
}

TEST_F(OpeningChecks, AnInterruptedSessionOpenedReadOnlyNeedsTheRecoveryAndIsNotWritten) {
  // Cut off in the middle of a move: one element reached twice through a
  // sibling link, the elements after it no longer reached.
  TTempFolder::Write(Info() / "session.run", "");
  // Index 4 is element #5; its link now leads back to #3.
  Edit<TContentsRecord>(Info() / "contents.dat", [](std::vector<TContentsRecord>& t) { t[4].NextSibling = 3; });
  // Taken after the damage and the session marker are in place, so the comparison at the end shows
  // what the opening and closing changed, new files included.
  const std::map<std::string, std::string> before = TTempFolder::Files(Base());
  const std::string kno = TTempFolder::Read(S.KnoPath);
  testing::TImmutableFile protect(S.KnoPath);
  if (!protect.Set()) GTEST_SKIP() << "no immutable flag on this file system";
  ASSERT_TRUE(S.Open());
  EXPECT_EQ(CollectionAccess, amReadOnly);
  ASSERT_EQ(S.Box.Errors().size(), 1u) << testing::JoinedLines(S.Box.Texts());
  EXPECT_NE(S.Box.Errors()[0].find(InterruptedReadOnlySession), std::string::npos) << S.Box.Errors()[0];
  EXPECT_EQ(S.Box.Errors()[0].find(CollectionNeedsRepair), std::string::npos) << "the recovery, not the repair";
  // Closed before comparing, so that anything written on closing would be noticed too.
  S.Close();
  EXPECT_EQ(TTempFolder::Files(Base()), before) << "nothing is written or made";
  EXPECT_EQ(TTempFolder::Read(S.KnoPath), kno);
}

TEST_F(OpeningChecks, AFirstDayDecadesAgoGrowsNoUseStatistics) {
  const fs::path fi = Base() / "stats" / "fi.dat";
  // The size of fi.dat stands for all the use statistics: the test relies on the files in
  // UseStatisticNames being equally long as built.
  const auto size = fs::file_size(fi);
  // Moves the first day back to day 1, so that a file sized by the days since then would come out
  // longer than before.
  EditKno(S.KnoPath, [](TDataRecord& r) { r.FirstDay = 1; });
  ASSERT_TRUE(S.Open());
  for (const char* name : UseStatisticNames)
    EXPECT_EQ(fs::file_size(Base() / "stats" / (std::string(name) + ".dat")), size) << name;
}

}  // namespace
}  // namespace kv
