/*
 * Tests first the free correction functions by table, then TElementPars against a scratch
 * collection. The fixture memorizes one item with an interval of 5 days. A typical test builds
 * TElementPars from the record, sets fields together with their Modified flags, calls Apply, and
 * reads the record back from the database. Since TElementPars takes its texts when it is built, a
 * test that wants to see stored values builds another one.
 */
#include "contents/element_parameters.h"

#include <gtest/gtest.h>

#include <set>

#include "collection/database.h"
#include "foundation/collection_access.h"
#include "foundation/element_window_services.h"
#include "foundation/number_format.h"
#include "foundation/shell_services.h"
#include "testing/memorized_elements.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

TEST(ElementParametersRules, ForgettingIndexAFactorAndOrdinal) {
  struct Case {
    const char* Entry;
    double Value;
    const char* Message;  // "" = taken as typed
  };
  // Entries are held between 3 and 20, with a message when a bound is applied. Zero lies outside
  // that range but is kept, as it stands for the default. Rounding alone gives no message: 12,6
  // reads as 12.6 and becomes 13 silently.
  const Case fi[] = {
      {"0", 0, ""},  // the collection's default
      {"2", 3, "Wrong forgetting index: 2\r\nChanged to: 3"},
      {"0.4", 3, "Wrong forgetting index: 0.4\r\nChanged to: 3"},
      {"-5", 3, "Wrong forgetting index: -5\r\nChanged to: 3"},
      {"25", 20, "Wrong forgetting index: 25\r\nChanged to: 20"},
      {"12,6", 13, ""},  // a comma is a decimal point; stored rounded
      {"3", 3, ""},
      {"20", 20, ""},
      {"Default=10", 0, ""},  // unreadable: the default
  };
  for (const Case& c : fi) {
    const TCorrectedEntry got = CorrectForgettingIndex(c.Entry);
    EXPECT_EQ(got.Value, c.Value) << c.Entry;
    EXPECT_EQ(got.Message, c.Message) << c.Entry;
  }
  // A value and its message are checked apart because one doesn't follow from the other. 0 and 1.0
  // are raised to 1.01 silently, 1.005 is raised with a message, and 5.0 is reported though it
  // keeps its value.
  const Case af[] = {
      {"1.0", 1.01, ""},
      {"0", 1.01, ""},
      {"1.01", 1.01, ""},
      {"4.0", 4.0, ""},
      {"2,5", 2.5, ""},
      {"5.0", 5.0, "Wrong A-Factor: 5.0\r\nChanged to: 5"},  // reported, kept
      {"6.5", 6.5, "Wrong A-Factor: 6.5\r\nChanged to: 6.5"},
      {"7.0", 2.0, "Wrong A-Factor: 7.0\r\nChanged to: 2"},
      {"1.005", 1.01, "Wrong A-Factor: 1.005\r\nChanged to: 1.01"},
      {"-3", 1.01, "Wrong A-Factor: -3\r\nChanged to: 1.01"},
      {"abc", 1.01, "Wrong A-Factor: abc\r\nChanged to: 1.01"},
  };
  for (const Case& c : af) {
    const TCorrectedEntry got = CorrectAFactor(c.Entry);
    EXPECT_DOUBLE_EQ(got.Value, c.Value) << c.Entry;
    EXPECT_EQ(got.Message, c.Message) << c.Entry;
  }
  // Both ends of the range from 0 to 1000000 are accepted, and so are fractions within it. Text
  // that is no number, the empty one included, is refused.
  const std::pair<const char*, bool> ordinals[] = {
      {"0", true}, {"1000000", true}, {"17.5", true}, {"1000000.5", false}, {"-1", false}, {"x", false}, {"", false}};
  for (const auto& [entry, ok] : ordinals) {
    double ordinal = -7;
    EXPECT_EQ(ReadOrdinal(entry, ordinal), ok) << entry;
  }
}

// The chosen day is limited relative to today, but the interval counts from the last repetition.
// Day 4100 is cut to 100 + 3000 = 3100, and 3100 - 90 gives 3010. Day 40 is moved to tomorrow, day
// 101, which gives 11.
TEST(ElementParametersRules, IntervalFromAChosenDateStaysWithinOneAnd3000DaysAhead) {
  struct Case {
    int32_t Chosen, Interval;
  };
  // Today is day 100, the last repetition day 90.
  const Case cases[] = {
      {110, 20},          // ten days ahead
      {4100, 3010},       // 4000 days ahead: 3000 after today
      {3100, 3010},       // exactly the limit
      {100, 11},          // today: tomorrow
      {40, 11},           // in the past: tomorrow
  };
  for (const Case& c : cases) EXPECT_EQ(IntervalToDay(100, 90, c.Chosen), c.Interval) << c.Chosen;
}

// The element window as the dialog sees it: applying a template ties the
// element to it, as the real window's template loading does.
class TTemplateWindow final : public TNoElementWindow {
 public:
  explicit TTemplateWindow(TDatabase& db) : db_(db) {}
  int32_t Shown = 0;
  // Keeps the loads in order, so a test can tell a template that was loaded back from one that was
  // never replaced.
  std::vector<int32_t> Loaded;
  int32_t ElementNo() override { return Shown; }
  // Writes to the database at once, so a template chosen in the dialog is already stored before
  // Apply and Cancel has something to take back.
  void LoadTemplate(int32_t member, uint8_t mode) override {
    EXPECT_EQ(mode, 1);
    Loaded.push_back(member);
    db_.SetTemplate(Shown, member);
  }

 private:
  // Only a reference is held, so the database must outlive the window.
  TDatabase& db_;
};

class ElementParameters : public ::testing::Test {
 protected:
  // EXPECT_TRUE is used because the ASSERT macros return from the function, which a constructor
  // doesn't allow.
  ElementParameters() {
    EXPECT_TRUE(s_.Open());
    item_ = testing::MemorizeInThePast(s_, {{etItem, 5, 2}})[0];
  }
  // Returns a copy, so a record taken before Apply keeps its old values for comparison.
  TItemInfo Record() { return s_.Db.GetItemInfo(item_); }
  // The elements linked in the day's chain.
  std::set<int32_t> Chain(int32_t day) {
    std::set<int32_t> out;
    // An element number of zero or below ends the chain. The walk also stops once 100 different
    // elements are collected.
    for (int32_t e = s_.Db.GetFirstScheduledElement(day); e > 0 && out.size() < 100; e = s_.Db.GetNextScheduledElement(e))
      out.insert(e);
    return out;
  }
  testing::TScratchCollection s_;
  int32_t item_ = 0;
};

TEST_F(ElementParameters, FillsFromTheRecord) {
  TItemInfo r = Record();
  // Zero in the record makes the field show the collection's default, set to 10 below, as
  // "Default=10".
  r.ForgettingIndex = 0;
  // The record keeps the A-Factor in thousandths, so 3250 is shown as 3.250.
  r.AFactor = 3250;
  // The ordinal is shown as a whole number: 41.6 appears as 42.
  r.Ordinal = DoubleToReal48(41.6);
  s_.Db.SetItemInfo(item_, r);
  s_.Db.DataRecord.DefaultForgettingIndex = 10;
  TElementPars pars(s_.Db, item_);
  EXPECT_EQ(pars.Interval.Text, "5");
  EXPECT_EQ(pars.NextRepetition, s_.Db.DayToString(r.LastRepetition + 5));
  EXPECT_EQ(pars.AFactor.Text, "3.250");
  EXPECT_TRUE(pars.AFactorReadOnly);  // an item's A-Factor is the algorithm's
  EXPECT_EQ(pars.ForgettingIndex.Text, "Default=10");
  EXPECT_EQ(pars.Ordinal.Text, "42");
  EXPECT_EQ(pars.TemplateText, "None");

  // A pending element has no next repetition, so words replace the interval and the date. As a
  // topic it still has an editable A-Factor.
  const int32_t pending = s_.AddPendingElement(etTopic);
  TElementPars unscheduled(s_.Db, pending);
  EXPECT_EQ(unscheduled.Interval.Text, "None");
  EXPECT_EQ(unscheduled.NextRepetition, "Not scheduled");
  EXPECT_FALSE(unscheduled.AFactorReadOnly);
}

TEST_F(ElementParameters, ADate4000DaysAheadReschedulesThe3000thDayFromToday) {
  const int32_t today = s_.Db.GetToday();
  const TItemInfo before = Record();
  // The day whose chain holds the item now. It has to be worked out before Apply changes the
  // interval.
  const int32_t oldDay = before.LastRepetition + before.Interval;
  // Without this check, the later expectation that the item has left the old day could pass for an
  // item that was never in that chain.
  ASSERT_TRUE(Chain(oldDay).count(item_));
  TElementPars pars(s_.Db, item_);
  EXPECT_EQ(pars.NextRepetitionPreset(), s_.Db.DayToDate(oldDay));
  pars.ChooseNextRepetition(s_.Db.DayToDate(today + 4000));
  // The interval exceeds 3000 by the days since the last repetition, because the limit counts from
  // today.
  EXPECT_EQ(pars.Interval.Text, std::to_string(today + 3000 - before.LastRepetition));
  EXPECT_TRUE(pars.Interval.Modified);
  ASSERT_TRUE(pars.Apply());
  const TItemInfo after = Record();
  EXPECT_EQ(+after.LastRepetition + after.Interval, today + 3000);
  EXPECT_EQ(+after.Status, esMemorized);
  // Storing the new interval isn't enough: the element must also leave the chain of the old day
  // and join that of the new one.
  EXPECT_FALSE(Chain(oldDay).count(item_));
  EXPECT_TRUE(Chain(today + 3000).count(item_));
  EXPECT_TRUE(s_.Box.Errors().empty());
}

// Two kinds of bad entry are told apart. The forgetting index and the A-Factor are replaced by a
// corrected value and stored, while an ordinal out of range is dropped and the stored one stays.
TEST_F(ElementParameters, CorrectedEntriesAreStoredWithTheirMessages) {
  const int32_t topic = testing::MemorizeInThePast(s_, {{etTopic, 3, 1}})[0];
  TElementPars pars(s_.Db, topic);
  // The second value sets Modified, marking the entry as changed by the user.
  pars.ForgettingIndex = {"2", true};
  pars.AFactor = {"7.0", true};
  pars.Ordinal = {"2000000", true};
  const double ordinal = s_.Db.GetOrdinal(topic);
  ASSERT_TRUE(pars.Apply());
  const TItemInfo r = s_.Db.GetItemInfo(topic);
  // The unary plus makes a promoted copy, so the macro compares and prints a plain integer instead
  // of taking a reference to the record's field.
  EXPECT_EQ(+r.ForgettingIndex, 3);
  EXPECT_EQ(+r.AFactor, 2000);
  EXPECT_EQ(s_.Db.GetOrdinal(topic), ordinal);
  // The whole list is compared, so the order counts too: ordinal, forgetting index, A-Factor.
  EXPECT_EQ(s_.Box.Errors(), (std::vector<std::string>{"Wrong Ordinal 2000000",
                                                        "Wrong forgetting index: 2\r\nChanged to: 3",
                                                        "Wrong A-Factor: 7.0\r\nChanged to: 2"}));

  TElementPars again(s_.Db, topic);
  // The zero has to reach the record as zero, replacing the 3 stored above, and not as the number
  // the default has at the moment.
  again.ForgettingIndex = {"0", true};
  again.AFactor = {"5.0", true};
  again.Ordinal = {"12", true};
  ASSERT_TRUE(again.Apply());
  EXPECT_EQ(+s_.Db.GetItemInfo(topic).ForgettingIndex, 0);
  EXPECT_EQ(+s_.Db.GetItemInfo(topic).AFactor, 5000);
  EXPECT_EQ(s_.Db.GetOrdinal(topic), 12);
}

// Changing the type recomputes the A-Factor text at once, before Apply, and lifts the read-only
// state an item has.
TEST_F(ElementParameters, ItemToTopicConvertsTheAFactorAndMakesItEditable) {
  TElementPars pars(s_.Db, item_);
  const std::string itemAFactor = pars.AFactor.Text;
  pars.ChangeType(etTopic);
  EXPECT_FALSE(pars.AFactorReadOnly);
  // The converted factor doesn't count as a user's edit, yet Apply has to store it, as the last
  // expectation checks.
  EXPECT_FALSE(pars.AFactor.Modified);
  EXPECT_NE(pars.AFactor.Text, itemAFactor);
  ASSERT_TRUE(pars.Apply());
  EXPECT_EQ(s_.Db.GetElementType(item_), etTopic);
  // The stored thousandths are formatted with three decimals, as in the field, so the two texts
  // can be compared.
  EXPECT_EQ(FormatFloat("0.000", s_.Db.GetItemInfo(item_).AFactor / 1000.0), pars.AFactor.Text);
}

TEST_F(ElementParameters, CommentMovesBetweenMembers) {
  IRegistry& comments = *s_.Db.Registries.CommentRegistry;
  const int32_t other = s_.AddElement(etTopic, 1, "other");
  s_.Db.SetCommentText(other, "shared");
  TElementPars pars(s_.Db, item_);
  // The blanks and line breaks around the text must be trimmed before the registry is searched, or
  // "shared" wouldn't be found and a second member would arise.
  pars.Comment = {"\r\n  shared \r\n", true};
  ASSERT_TRUE(pars.Apply());
  const int32_t shared = Record().Comment;
  EXPECT_EQ(shared, +s_.Db.GetItemInfo(other).Comment);  // one member for one text
  // The other topic and the item each count as one use.
  EXPECT_EQ(comments.GetUseCount(shared), 2);

  TElementPars own(s_.Db, item_);
  EXPECT_EQ(own.Comment.Text, "shared");
  own.Comment = {"mine", true};
  ASSERT_TRUE(own.Apply());
  EXPECT_NE(+Record().Comment, shared);
  // Moving the item to another comment gives up its use of the old member, which the other topic
  // still holds.
  EXPECT_EQ(comments.GetUseCount(shared), 1);

  TElementPars none(s_.Db, item_);
  // A text of blanks alone means no comment, stored as member 0.
  none.Comment = {"  ", true};
  // Read before Apply, which sets the record's member to 0 and so loses the number needed for the
  // use count.
  const int32_t mine = Record().Comment;
  ASSERT_TRUE(none.Apply());
  EXPECT_EQ(+Record().Comment, 0);
  EXPECT_EQ(comments.GetUseCount(mine), 0);
}

TEST_F(ElementParameters, ATemplateTriedOutIsTakenBackOnCancel) {
  IRegistry& templates = *s_.Db.Registries.TemplateRegistry;
  const int32_t plain = templates.AddMember("Plain"), fancy = templates.AddMember("Fancy");
  s_.Db.SetTemplate(item_, plain);
  TTemplateWindow window(s_.Db);
  window.Shown = item_;
  // Declared after the window, so it is destroyed first and the seam doesn't outlast the window it
  // refers to.
  TSeamGuard<IElementWindowServices> guard(ElementWindowSeam, &window);
  TElementPars pars(s_.Db, item_);
  // An assertion, because the choices below use positions 0 and 1 of this list.
  ASSERT_EQ(pars.Templates.size(), 2u);
  EXPECT_EQ(pars.TemplateIndex, 0);
  pars.ChooseTemplate(1);
  EXPECT_EQ(s_.Db.GetTemplate(item_), fancy);  // on view at once
  // Cancel goes through the window's LoadTemplate too, which is why the list of loads ends with
  // the old template.
  pars.Cancel();
  EXPECT_EQ(s_.Db.GetTemplate(item_), plain);
  EXPECT_EQ(window.Loaded, (std::vector<int32_t>{fancy, plain}));

  // Back to the first choice before OK: the element keeps its template.
  TElementPars undone(s_.Db, item_);
  undone.ChooseTemplate(1);
  undone.ChooseTemplate(0);
  EXPECT_EQ(s_.Db.GetTemplate(item_), plain);
}

// Apply must check access for the entire set of changes before the first write. With learning data
// only, a changed comment also holds back the new date, which alone would have been stored.
TEST_F(ElementParameters, AccessIsCheckedBeforeAnythingIsWritten) {
  struct Case {
    TAccessMode Mode;
    bool Content;  // the comment changed too, not only the next repetition
    bool Written;
  };
  const Case cases[] = {
      {amLearnOnly, false, true},  // learning data may change
      {amLearnOnly, true, false},  // content may not, and nothing goes
      {amReadOnly, false, false},
      {amFullAccess, true, true},
  };
  // Raised before use, so the passes choose 41, 42, 43 and 44 days ahead. With a fixed number the
  // last pass would choose the interval the first one stored, and the test for a change would
  // fail.
  int32_t ahead = 40;
  for (const Case& c : cases) {
    const TItemInfo before = Record();
    TElementPars pars(s_.Db, item_);
    pars.ChooseNextRepetition(s_.Db.DayToDate(s_.Db.GetToday() + ++ahead));
    // The text is set in every pass but flagged as changed only where the case says so. An
    // unflagged text must be ignored.
    pars.Comment = {"note", c.Content};
    s_.Box.Clear();
    {
      // The mode holds for Apply alone, so the record is read and the next pass prepared outside
      // it.
      TAccessModeGuard mode(c.Mode);
      EXPECT_EQ(pars.Apply(), c.Written) << int(c.Mode);
    }
    const TItemInfo after = Record();
    EXPECT_EQ(after.Interval != before.Interval, c.Written) << int(c.Mode);
    EXPECT_EQ(after.Comment != before.Comment, c.Written && c.Content) << int(c.Mode);
    // The box is emptied in each pass, so a refusal must give exactly one message, even when two
    // fields were changed.
    EXPECT_EQ(s_.Box.Errors().size(), c.Written ? 0u : 1u) << int(c.Mode);
  }
}

TEST_F(ElementParameters, DifficultyReport) {
  const int32_t pending = s_.AddPendingElement(etItem);
  EXPECT_EQ(TElementPars(s_.Db, pending).DifficultyReport(), "Element not memorized");
  const std::string report = TElementPars(s_.Db, item_).DifficultyReport();
  // A search backwards from position 0 can match only at the very start, so this tests the
  // beginning of the report.
  EXPECT_EQ(report.rfind("ELEMENT DIFFICULTY\r\n\r\nInterval: ", 0), 0u) << report;
  EXPECT_NE(report.find("\r\n\r\nWeighted Overall: "), std::string::npos) << report;
}

}  // namespace
}  // namespace kv
