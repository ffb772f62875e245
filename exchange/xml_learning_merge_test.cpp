// The merge of learning data from XML: the update decision with its
// weighted special case, the protection of the new interval, and the
// repetitions reconstructed between two records, on hand-computed cases.
#include "exchange/xml_learning_merge.h"

#include <gtest/gtest.h>

#include <cmath>

#include "collection/consistency_check.h"
#include "collection/database.h"
#include "exchange/xml_import.h"
#include "testing/memorized_elements.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

using testing::TScratchCollection;

// A search backwards from position 0 can match only at the start, so this tests a prefix. Tests
// can then leave out the captions and numbers that follow it.
bool AnyStartsWith(const std::vector<std::string>& texts, const std::string& start) {
  for (const auto& t : texts)
    if (t.rfind(start, 0) == 0) return true;
  return false;
}

// An item's record with the factors in thousandths, 2.5 and 2.0. The index of 10 matters:
// ProtectInterval rescales the interval only for an index below 10, so these records keep theirs.
TItemInfo Learned(int32_t last, int reps, int lapses, int interval) {
  TItemInfo r{};
  r.ElementType = etItem;
  r.Status = esMemorized;
  r.LastRepetition = static_cast<int16_t>(last);
  r.Repetitions = static_cast<uint8_t>(reps);
  r.Lapses = static_cast<uint8_t>(lapses);
  r.Interval = static_cast<uint16_t>(interval);
  r.AFactor = 2500;
  r.UFactor = 2000;
  r.ForgettingIndex = 10;
  return r;
}

TEST(LearningMergeAdvice, RecencyIntervalBoostAndSequenceAreWeighted) {
  EXPECT_DOUBLE_EQ(SaturationShare(30, 30), 0.5);
  EXPECT_DOUBLE_EQ(SaturationShare(0, 1.5), 0.0);
  // 30 days later, the same interval and repetitions.
  TUpdateAdvice a = RepetitionUpdateAdvice(Learned(100, 5, 0, 40), Learned(130, 5, 0, 40));
  EXPECT_DOUBLE_EQ(a.Recency, 0.75);
  EXPECT_DOUBLE_EQ(a.IntervalBoost, 0.0);
  // The count has not risen, so the score is 0.35 * (1 - 4 / (4 + 2)).
  EXPECT_NEAR(a.Sequence, 0.35 / 3, 1e-12);
  EXPECT_NEAR(a.Advice, 0.2625 + 0.4 * 0.35 / 3, 1e-12);
  // 60 days later, a longer interval, one lapse more.
  a = RepetitionUpdateAdvice(Learned(100, 3, 0, 10), Learned(160, 4, 1, 20));
  EXPECT_NEAR(a.Recency, 0.5 + 0.5 * 2 / 3.0, 1e-12);
  EXPECT_NEAR(a.IntervalBoost, 0.9, 1e-12);  // C = 1/6, 1 - C/(C + 1.5)
  // The lapses differ, so only the new count of 4 matters: 1 - 3 / (3 + 4).
  EXPECT_NEAR(a.Sequence, 4 / 7.0, 1e-12);
  EXPECT_NEAR(a.Advice, 0.35 * (5 / 6.0) + 0.25 * 0.9 + 0.4 * (4 / 7.0), 1e-12);
  // Earlier in the file than in the collection.
  a = RepetitionUpdateAdvice(Learned(130, 5, 0, 40), Learned(100, 5, 0, 40));
  EXPECT_DOUBLE_EQ(a.Recency, 0.25);
}

// The rows pin the edges: under All a similarity of exactly 0.08 still keeps the text, and under
// Recent fresh learning data lets even 0.05 through.
TEST(LearningMergeAdvice, TextThresholdsAreEightAndFifteenPercent) {
  using P = TTextUpdatePolicy;
  using D = TTextUpdateDecision;
  const struct {
    P Policy;
    double Similarity;
    bool Learned;
    D Expected;
  } cases[] = {
      {P::All, 0.08, false, D::Keep},   {P::All, 0.10, false, D::Update},  {P::Recent, 0.9, false, D::Keep},
      {P::Recent, 0.05, true, D::Update}, {P::OneByOne, 0.01, false, D::Ask}, {P::None, 1.0, true, D::Keep},
      {P::Suggestions, 1.0, true, D::Keep},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DecideTextUpdate(c.Policy, c.Similarity, c.Learned), c.Expected)
        << static_cast<int>(c.Policy) << " " << c.Similarity;
  EXPECT_TRUE(LowTextSimilarity(0.10));
  EXPECT_TRUE(LowTextSimilarity(0.1499));
  EXPECT_FALSE(LowTextSimilarity(0.15));
  EXPECT_DOUBLE_EQ(CombinedSimilarity(1, 1), 1.0);
  // The arguments do not weigh the same: 0.5 for the question gives 0.65 here, while 0.5 for the
  // answer would give 0.82.
  EXPECT_NEAR(CombinedSimilarity(0.5, 1), std::sqrt(0.5 * 2.5 / 3), 1e-12);
}

TEST(LearningMergeAdvice, ProtectIntervalKeepsTheNewIntervalWithinWhatTheUsedOneSupports) {
  const struct {
    int32_t Used, Old, Interval;
    uint8_t Index, Grade;
    int32_t Reps;
    int32_t ExpectedInterval;
    double ExpectedU;
    const char* Message;
  } cases[] = {
      {10, 8, 20, 10, 4, 3, 17, 1.7, "Interval protectively changed from: 20 to 17"},  // capped at 1.7
      {10, 30, 12, 10, 4, 3, 21, 2.1, "Interval protectively changed from: 12 to 21"},  // not below the old
      {10, 5, 10, 10, 4, 3, 10, 1.0, "Warning! Very low U-Factor: 1"},                   // a low factor is said
      {4, 3, 10, 5, 4, 3, 5, 1.25, "Interval protectively changed from: 10 to 5"},      // index 5 %
      {10, 8, 20, 10, 2, 3, 20, 0.5, ""},                                               // a lapse: as it was
      {10, 8, 20, 10, 4, 1, 20, 20, ""},                                                // first repetition
  };
  // The collection is not passed to the call, but its box collects the messages, so a new one for
  // each row keeps them apart. u starts at 0.5 to show in the lapse row that it was left alone.
  for (const auto& c : cases) {
    TScratchCollection s;
    int32_t interval = c.Interval;
    double u = 0.5;
    ProtectInterval(c.Used, c.Old, interval, c.Index, c.Grade, c.Reps, u);
    EXPECT_EQ(interval, c.ExpectedInterval) << c.Message;
    EXPECT_NEAR(u, c.ExpectedU, 1e-12) << c.Message;
    if (*c.Message) {
      EXPECT_TRUE(AnyStartsWith(s.Box.Informations(), c.Message)) << testing::JoinedLines(s.Box.Texts());
    } else {
      EXPECT_TRUE(s.Box.Texts().empty()) << testing::JoinedLines(s.Box.Texts());
    }
  }
}

class LearningMerge : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    // The tests date repetitions up to 40 days back, and ReconstructRepetitions refuses a negative
    // old day, so the collection must first be well past its start.
    testing::AdvanceDays(S, 300);
    Today = S.Db.GetToday();
  }
  // An item whose stored record is old.
  int32_t Stored(const TItemInfo& old) {
    const int32_t e = S.AddPendingElement(etItem);
    // Starting from the element's own record keeps the fields not copied below, such as its type
    // and history head, as the collection made them.
    TItemInfo r = S.Db.GetItemInfo(e);
    r.Status = old.Status;
    r.LastRepetition = old.LastRepetition;
    r.Repetitions = old.Repetitions;
    r.Lapses = old.Lapses;
    r.Interval = old.Interval;
    r.AFactor = old.AFactor;
    r.UFactor = old.UFactor;
    r.ForgettingIndex = old.ForgettingIndex;
    S.Db.IntegrateElement(e, r);
    return e;
  }
  TElementHistory History(int32_t e) {
    TElementHistory h;
    int32_t head = 0;
    S.Db.LoadElementHistory(e, h, head);
    return h;
  }
  TScratchCollection S;
  int32_t Today = 0;
};

TEST_F(LearningMerge, TheDecisionFollowsItsRulesInOrder) {
  const int32_t T = Today;
  // Each row gets past the rules before the one it names. For the weak row the advice is 0.35 *
  // 0.75 + 0 + 0.4 * 0.117 = 0.31, below 0.5. For the strong row the interval falls by 35 days,
  // too much for the progress rule, and the advice is 0.35 * 0.67 + 0.25 * 0.39 + 0.4 * 1 = 0.73.
  const struct {
    const char* Name;
    TItemInfo Old, New;
    bool Expected;
    const char* Message;  // the start of the one message, or none
  } cases[] = {
      {"not in the process", Learned(T - 20, 3, 0, 10), Learned(T - 5, 4, 0, 0), false,
       "Warning! Igoring element not in the process"},
      {"one more repetition", Learned(T - 20, 3, 0, 10), Learned(T - 5, 4, 0, 20), true, nullptr},
      {"a lapse early on", Learned(T - 20, 5, 0, 30), Learned(T - 5, 1, 1, 3), true, nullptr},
      {"never scheduled", Learned(T - 5, 1, 0, 0), Learned(T - 20, 1, 0, 5), true, nullptr},
      {"collection one ahead", Learned(T - 5, 4, 0, 20), Learned(T - 20, 3, 0, 10), false, nullptr},
      {"short intervals", Learned(T - 3, 3, 0, 40), Learned(T - 2, 3, 0, 5), false,
       "Repetition guess not attempted for short-interval mismatch"},
      {"weak advice", Learned(T - 40, 5, 0, 40), Learned(T - 10, 5, 0, 40), false, nullptr},
      {"strong advice", Learned(T - 20, 3, 0, 50), Learned(T - 5, 4, 0, 15), true,
       "SPECIAL REPETITION CASE CONSIDERED"},
  };
  for (const auto& c : cases) {
    const int32_t e = Stored(c.Old);
    // Cleared after the element is stored, so that only messages from the decision are counted.
    S.Box.Clear();
    TLearningMerge merge(S.Db);
    // The decision may rewrite its last argument, so it gets a copy of the row's record.
    TItemInfo updated = c.New;
    EXPECT_EQ(merge.DecideRepetitionUpdate(e, S.Db.GetItemInfo(e), updated), c.Expected) << c.Name;
    if (c.Message) {
      ASSERT_EQ(S.Box.Texts().size(), 1u) << c.Name;
      EXPECT_EQ(S.Box.Texts()[0].rfind(c.Message, 0), 0u) << c.Name << ": " << S.Box.Texts()[0];
    } else {
      EXPECT_TRUE(S.Box.Texts().empty()) << c.Name << ": " << testing::JoinedLines(S.Box.Texts());
    }
  }
}

// From two repetitions to three without a lapse is the single-step case, so the loop runs once and
// covers all 25 days.
TEST_F(LearningMerge, OneRepetitionElsewhereIsRecordedAndTheIntervalProtected) {
  const int32_t T = Today;
  TItemInfo oldRecord = Learned(T - 25, 2, 0, 10);
  const int32_t e = Stored(oldRecord);
  const TItemInfo old = S.Db.GetItemInfo(e);
  const size_t before = History(e).size();
  TItemInfo n = old;
  n.LastRepetition = static_cast<int16_t>(T);
  n.Repetitions = 3;
  n.Interval = 60;
  n.AFactor = 2600;
  TLearningMerge merge(S.Db);
  ASSERT_TRUE(merge.ReconstructRepetitions(e, old, n));
  // Fit: first 7, growth sqrt(60/7); the one gap is the whole span of 25.
  const TItemInfo after = S.Db.GetItemInfo(e);
  EXPECT_EQ(+after.Repetitions, 3);
  EXPECT_EQ(+after.LastRepetition, T);
  EXPECT_EQ(+after.Interval, 42);     // 60 / 25 is above 1.7: round(1.7 * 25)
  EXPECT_EQ(+after.UFactor, 1680);    // 42 / 25
  EXPECT_EQ(+after.AFactor, 2600);
  const TElementHistory h = History(e);
  ASSERT_EQ(h.size(), before + 1);
  EXPECT_EQ(+h.back().Date, T);
  // The history holds the interval that was used, 25 days, while the element's record holds the
  // one now ahead, 42.
  EXPECT_EQ(+h.back().Interval, 25);
  EXPECT_EQ(+h.back().Repetition, 3);
  EXPECT_EQ(+h.back().Grade, 4);
  EXPECT_EQ(+h.back().UFactor, 5000);  // 25 / (10 / 2.0)
  EXPECT_TRUE(AnyStartsWith(S.Box.Informations(), "Interval protectively changed from: 60 to 42"));
  // The replay changes the history chain and the schedule together, so the whole collection is
  // checked for agreement between its parts.
  const auto faults = CheckCollectionConsistency(S.Db);
  EXPECT_TRUE(faults.empty()) << testing::JoinedLines(faults);
}

// With an old interval and factor of 0 there is nothing to divide by, so the first factor must
// come from the step itself. The replay has to reach the new date from there in steps of at least
// a day.
TEST_F(LearningMerge, AZeroIntervalStillEndsAtTheNewLastRepetition) {
  const int32_t T = Today;
  TItemInfo oldRecord = Learned(T - 40, 1, 0, 0);
  oldRecord.UFactor = 0;
  const int32_t e = Stored(oldRecord);
  const TItemInfo old = S.Db.GetItemInfo(e);
  TItemInfo n = old;
  n.LastRepetition = static_cast<int16_t>(T);
  n.Repetitions = 5;
  n.Interval = 0;
  TLearningMerge merge(S.Db);
  ASSERT_TRUE(merge.ReconstructRepetitions(e, old, n));
  const TElementHistory h = History(e);
  ASSERT_FALSE(h.empty());
  EXPECT_EQ(+h.back().Date, T);
  // Every reconstructed step (after the stored repetition) takes a day or more.
  for (const TRepetitionRecord& r : h)
    if (r.Date > T - 40) {
      EXPECT_GE(+r.Interval, 1) << r.Date;
    }
  // The file's interval of 0 is shorter than the last used one, so ProtectInterval raises it to
  // one day more than that.
  EXPECT_GE(+S.Db.GetItemInfo(e).Interval, 1);
}

}  // namespace
}  // namespace kv
