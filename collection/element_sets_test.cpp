// Element sets of every kind over a scratch collection, random picks, the
// spreading of a set over new days and the random-test set of the
// collection.
#include <gtest/gtest.h>

#include <filesystem>

#include "collection/database.h"
#include "collection/element_sets.h"
#include "collection/element_state.h"
#include "collection/repetition_commit.h"
#include "collection/workload_guard.h"
#include "foundation/clock.h"
#include "collection/contents_services.h"
#include "foundation/message_box.h"
#include "testing/queue_values.h"
#include "testing/scratch_collection.h"
#include "testing/simple_algorithm.h"

namespace kv {
namespace {

using testing::QueueValues;
using V = std::vector<int32_t>;

// A leech filter that lets through the elements with lapses (or, when one
// more repetition is counted, with at least one repetition).
class TLeechContents final : public TNoContents {
 public:
  // Admits needs only a non-null pointer to go on to ElementMatchesFilter. The marker is no filter
  // record and must not be read through this pointer; the override below leaves its filter
  // argument unnamed and unread.
  const TFilterRecord* LeechFilter() override { return reinterpret_cast<const TFilterRecord*>(&marker_); }
  bool ElementMatchesFilter(const TItemInfo& info, const TFilterRecord&, bool oneMore) override {
    return oneMore ? info.Repetitions > 0 : info.Lapses > 0;
  }

 private:
  int marker_ = 0;
};

class ElementSets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.Open());
    SkipDrill = true;
  }
  // SkipDrill outlives the fixture, so it is reset for the tests that follow.
  void TearDown() override { SkipDrill = false; }
  // Adds a pending element and commits it with the given interval, which makes it due that many
  // days from today. EXPECT is used because the ASSERT macros need a function returning void.
  int32_t Memorized(int32_t interval, TElementType type = etItem) {
    const int32_t e = s.AddPendingElement(type);
    EXPECT_TRUE(db.CommitElement(e, interval, false));
    return e;
  }
  V Filled(TBrowserKind kind, const TBrowserParameters& p = {}) {
    TItems set(db, kind);
    set.FillOut(p);
    return QueueValues(set.Elements);
  }
  // Follows the day's linked list from its workload record, which is read at day - 1, through
  // NextScheduled until 0. The limit of 50 ends the walk should the links ever form a loop.
  std::vector<int32_t> Chain(int32_t day) {
    TWorkloadGuard guard(db);
    std::vector<int32_t> chain;
    for (int32_t e = db.WorkloadFile.Read(day - 1).FirstScheduled; e != 0 && chain.size() < 50;
         e = db.ReadItemInfo(e).NextScheduled)
      chain.push_back(e);
    return chain;
  }

  // The order matters: db refers to a member of s, so s has to be declared first.
  testing::TScratchCollection s;
  TDatabase& db = s.Db;
  testing::TSimpleAlgorithm algorithm;
};

// An opened scratch collection already holds element 1, a dismissed topic, so the new elements are
// numbered from 2. Element 6 is deleted and must be missing from each set.
TEST_F(ElementSets, EachKindFillsItsElements) {
  const int32_t topic = s.AddPendingElement(etTopic);     // 2
  const int32_t item = s.AddPendingElement(etItem);       // 3
  const int32_t task = s.AddPendingElement(etTask);       // 4
  const int32_t dismissed = s.AddPendingElement(etItem);  // 5
  const int32_t deleted = s.AddPendingElement(etItem);    // 6
  const int32_t memorized = Memorized(3);                 // 7
  db.DismissElement(dismissed);
  db.DeleteElement(deleted);
  TItemInfo r = db.ReadItemInfo(memorized);
  // The lapse makes this element a leech by the rule of TLeechContents; as a semi-leech it passes
  // by its repetition.
  r.Lapses = 2;
  db.WriteItemInfo(memorized, r);

  EXPECT_EQ(Filled(bkElements), (V{1, topic, item, task, dismissed, memorized}));
  EXPECT_EQ(Filled(bkTopics), (V{1, topic}));
  EXPECT_EQ(Filled(bkItems), (V{item, dismissed, memorized}));
  EXPECT_EQ(Filled(bkTasks), (V{task}));
  EXPECT_EQ(Filled(bkDismissed), (V{1, dismissed}));
  EXPECT_EQ(Filled(bkMemorized), (V{memorized}));
  EXPECT_EQ(Filled(bkPending), (V{topic, item, task}));
  EXPECT_EQ(Filled(bkFiltered).size(), 6u) << "no filter: every live element";
  EXPECT_TRUE(Filled(bkChild6).empty());
  {
    TLeechContents contents;
    TSeamGuard<IContentsServices> guard(ContentsSeam, &contents);
    EXPECT_EQ(Filled(bkLeeches), (V{memorized}));
    EXPECT_EQ(Filled(bkSemiLeeches), (V{memorized}));
  }
  TBrowserParameters range;
  // The range starts inside the collection and ends past its last element, 7. With 6 deleted, 4, 5
  // and 7 remain.
  range.FromElement = 4;
  range.ToElement = 99;
  EXPECT_EQ(Filled(bkElementRange, range), (V{task, dismissed, memorized}));

  db.History->Add(item);
  db.History->Add(topic);
  db.History->GoBack(task);
  EXPECT_EQ(Filled(bkHistory), (V{topic, task, item})) << "the ahead part returns in front";

  TBrowserParameters days;
  // The memorized element has an interval of 3, so it falls inside these six days.
  days.FromDay = static_cast<uint16_t>(db.GetToday());
  days.ToDay = static_cast<uint16_t>(db.GetToday() + 5);
  EXPECT_EQ(Filled(bkOutstandingDays, days), (V{memorized}));
}

TEST_F(ElementSets, SubsetFilesAreReadAsRawNumbers) {
  const std::string file = s.Folder / "ten.sub";
  // The length is passed because the text contains zero bytes, at which a plain C string would
  // end. The last two bytes do not fill a 32-bit number and must be left out.
  TTempFolder::Write(file, std::string("\x05\0\0\0\x09\0\0\0\x01\x02", 10));
  TBrowserParameters p;
  p.SubsetFile = file;
  EXPECT_EQ(Filled(bkSubset, p), (V{5, 9})) << "10 bytes make 2 numbers";
  p.SubsetFile = s.Folder / "missing.sub";
  EXPECT_TRUE(Filled(bkSubset, p).empty());
  // Exactly one error: FillOutFromFile reports the failure and does not pass it on, so FillOut has
  // nothing to report again.
  ASSERT_EQ(s.Box.Errors().size(), 1u);
  EXPECT_EQ(s.Box.Errors()[0].rfind("Cannot load element collection from file " + p.SubsetFile, 0), 0u);
}

TEST_F(ElementSets, RandomPicksSkipDeletedAndExcludedElements) {
  // A fixed seed makes the draws the same in each run.
  TSeededRandom random(7);
  TSeamGuard<IRandom> guard(RandomSeam, &random);
  const int32_t a = s.AddPendingElement(), b = s.AddPendingElement();
  TItems set(db, bkChild6);
  EXPECT_EQ(set.RandomIndex(0), 0) << "an empty set";
  for (int32_t e : {a, b}) set.Elements.Add(e, true);
  // Repeated so that some draws are likely to hit the excluded element first and have to draw
  // again.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(set.RandomElement(a, false), b);
  EXPECT_EQ(set.RandomElement(a, true), b);
  EXPECT_EQ(QueueValues(set.Elements), (V{a})) << "taken out with remove";
  EXPECT_EQ(set.RandomElement(a, false), 0) << "only the excluded one is left";
  // Deleting the element does not take it out of the set: its position is still drawn, and
  // rejected each time.
  db.DeleteElement(a);
  EXPECT_EQ(set.RandomIndex(0), 0) << "every element deleted: 0 after the tries";
}

TEST_F(ElementSets, ReschedulingSpreadsTheSetInBlocksServedInSetOrder) {
  V elements;
  // The ten elements share one due day, today + 20, whose chain must be empty once they are
  // spread.
  for (int i = 0; i < 10; ++i) elements.push_back(Memorized(20));
  TItems set(db, bkChild6);
  for (int32_t e : elements) set.Elements.Add(e, true);
  const int32_t today = db.GetToday();
  s.Box.Answer(mrYes, "Do you want to reschedule elements?");
  set.Reschedule(today + 20, today + 20, today + 1, today + 3);
  ASSERT_EQ(s.Box.Shown().size(), 1u);
  EXPECT_NE(s.Box.Shown()[0].Text.find("(Days: 1)\r\nTo period: "), std::string::npos);
  EXPECT_NE(s.Box.Shown()[0].Text.find("(Days: 3)"), std::string::npos);
  // A day serves its most recently scheduled element first.
  EXPECT_EQ(Chain(today + 1), (V{elements[0], elements[1], elements[2], elements[3]}));
  EXPECT_EQ(Chain(today + 2), (V{elements[4], elements[5], elements[6], elements[7]}));
  // Ten elements over three days make blocks of 4, 4 and 2: the last day takes what is left.
  EXPECT_EQ(Chain(today + 3), (V{elements[8], elements[9]}));
  EXPECT_TRUE(Chain(today + 20).empty());
  EXPECT_GT(algorithm.StatisticsUpdates, 0);

  // Refused before the question: a from-period of no days; declined: nothing.
  s.Box.Clear();
  // From 5 to 4 is 4 - 5 + 1 = 0 days, so the call ends with an error and asks nothing.
  set.Reschedule(5, 4, today, today);
  EXPECT_EQ(s.Box.Errors(), std::vector<std::string>{"Cannot reschedule from the period of zero days"});
  s.Box.Answer(mrNo);
  // A first day of 0 leaves out the "From period" line, but 0..0 still counts as one day and
  // passes the period check. The answer no must leave the four elements of the first day where
  // they are.
  set.Reschedule(0, 0, today, today);
  EXPECT_EQ(Chain(today + 1).size(), 4u);
}

TEST_F(ElementSets, TheRandomTestSetGoesWithTheSubsetLearning) {
  db.LearningSet = std::make_unique<TItems>(db, bkElements);
  db.LearningSetSize = 3;
  db.ClearRandomTest();
  EXPECT_FALSE(db.LearningSet);
  // Made anew because ClearRandomTest has just dropped the set; EndSubsetLearning must drop it as
  // well.
  db.LearningSet = std::make_unique<TItems>(db, bkElements);
  db.EndSubsetLearning();
  EXPECT_FALSE(db.LearningSet);
}

}  // namespace
}  // namespace kv
