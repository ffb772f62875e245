/*
 * Checks the element data window's engine against a scratch collection whose clock is set to
 * learning day 11. A test writes an item record, has the engine fill a grid and compares the row
 * texts, found by caption on the left and by index on the right. A stub element window, installed
 * through the seam, tells the engine what is being graded and receives the date panel's text. Row
 * edits go the other way, from typed text to the stored record and the collection's counters. The
 * left grid's row order is global, so the fixture restores it after each test.
 */
#include "contents/element_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "collection/database.h"
#include "collection/scale_colors.h"
#include "foundation/collection_access.h"
#include "foundation/day_numbers.h"
#include "foundation/element_window_services.h"
#include "foundation/number_format.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

// Stub for the element window: tests set Shown and Results as input and read back in Date what the
// engine sent. Date starts as "?", so an empty string proves that the panel was really cleared and
// not just left alone.
class TElementWindowAt final : public TNoElementWindow {
 public:
  int32_t Shown = 0;
  bool Results = false;
  std::string Date = "?";
  int32_t ElementNo() override { return Shown; }
  bool ShowsRepetitionResults() override { return Results; }
  void SetDatePanel(const std::string& text) override { Date = text; }
};

// The collection, the stub window and the engine under test, with helpers that build an element
// and read a row.
class ElementData : public ::testing::Test {
 protected:
  ElementData() {
    EXPECT_TRUE(s_.Open());  // learning day 1 is 1 March 2024; today is day 11
    s_.Db.DataRecord.FirstDay -= 10;
    // An element whose own index is 0 falls back to this value and shows "Default (10%)".
    s_.Db.DataRecord.DefaultForgettingIndex = 10;
    s_.Db.DataRecord.MemorizedElements = 1;  // days keep their numbers once something is memorized
    // Cleared after FirstDay has moved, so that today is worked out again from the new first day.
    s_.Db.TodayCache = 0;
    ElementDataRowOrder = DefaultElementDataRowOrder();
  }
  // The next fixture builds its d_ before its constructor body runs, and the engine takes its
  // captions from the global order at construction. Without this reset a test that moves rows
  // would pass its order on.
  ~ElementData() override { ElementDataRowOrder = DefaultElementDataRowOrder(); }
  std::string Date(int32_t day) { return s_.Db.DayToString(day); }
  // Searches by caption because the rows can move; "?" means that no row has the caption.
  std::string Value(const std::string& caption) {
    for (const auto& row : d_.Left)
      if (row.Caption == caption) return row.Value;
    return "?";
  }
  // Writes a standard memorized item, then lets set override fields, so a test names only what
  // differs. Last repetition on day 8 plus interval 10 gives day 18 as the next one, and 3 days
  // ago as seen from day 11. The factors are stored in thousandths: 2500 shows as 2.500. Writing
  // the record does not schedule the element; tests that need it counted call ScheduleElement as
  // well.
  int32_t Element(const std::function<void(TItemInfo&)>& set) {
    const int32_t e = s_.AddElement(etItem, 1, "x");
    TItemInfo r = s_.Db.GetItemInfo(e);
    r.ElementType = etItem;
    r.Status = esMemorized;
    r.Repetitions = 3;
    r.Lapses = 0;
    r.Interval = 10;
    r.LastRepetition = 8;
    r.AFactor = 2500;
    r.UFactor = 2000;
    r.FirstGrade = 4;
    r.ForgettingIndex = 0;
    r.Postpones = 0;
    r.Ordinal = DoubleToReal48(7.25);
    set(r);
    s_.Db.SetItemInfo(e, r);
    return e;
  }

  // Declaration order matters: the engine refers to the collection, and the guard needs the stub
  // window. Destruction runs in reverse, so the engine goes first and the seam is released while
  // the stub still exists.
  testing::TScratchCollection s_;
  TElementWindowAt elWind_;
  TSeamGuard<IElementWindowServices> guard_{ElementWindowSeam, &elWind_};
  TElementData d_{s_.Db};
};

TEST_F(ElementData, RowTextsOfAMemorizedItem) {
  const int32_t e = Element([](TItemInfo&) {});
  d_.ShowElementData(e);
  EXPECT_EQ(d_.Caption, s_.Db.ElementCaption(e));
  TItemInfo r = s_.Db.GetItemInfo(e);
  int32_t days = 0;
  double recall = 0;
  // Also fills days and recall, which the expected U-Factor and Delay texts below use.
  const double delay = s_.Db.GetElementDelay(r, days, recall);
  struct Row {
    const char* caption;
    std::string value;
  } rows[] = {
      {"Repetitions", "3"},
      {"Interval", "10 day(s) (prev 5 day(s))"},
      {"Last repetition", Date(8) + " (3 d.a.)"},
      {"Next repetition", Date(18) + " (0 reps)"},
      {"A-Factor", "2.500 (no postp.)"},
      {"U-Factor", "2.000 (R=" + FormatFloat("0.#", recall * 100) + "%)"},
      {"Forgetting index", "Default (10%)"},
      {"Ordinal", "7.3"},
      {"Difficulty", FormatFloat("0", TDatabase::GetDifficulty(r) * 100) + "%"},
      {"Delay", FormatFloat("0.##", delay) + " (" + std::to_string(days) + " days)"},
      {"Type", "Memorized Item"},
  };
  for (const auto& row : rows) EXPECT_EQ(Value(row.caption), row.value) << row.caption;
  // Only the end of the text is compared; the repetition count and time before it are computed.
  EXPECT_NE(Value("Future repetitions").find(" in 30 years)"), std::string::npos);
}

TEST_F(ElementData, RowTextsByCase) {
  // Each case changes the standard item and checks one row. The pairs sit on the limits: 200
  // postpones are still written out, 201 become ">200". A pending element keeps the day it was
  // added in LastRepetition, hence "[add: ...]" with day 8. In the last case 5.0 / 86400 is five
  // seconds as a fraction of a day.
  struct Case {
    const char* what;
    std::function<void(TItemInfo&)> set;
    const char* caption;
    std::string value;
  } cases[] = {
      {"one lapse", [](TItemInfo& r) { r.Lapses = 1; }, "Repetitions", "3 (1 lapse)"},
      {"two lapses", [](TItemInfo& r) { r.Lapses = 2; }, "Repetitions", "3 (2 lapses)"},
      {"first repetition: no previous interval", [](TItemInfo& r) { r.Repetitions = 1; }, "Interval", "10 day(s)"},
      {"no interval", [](TItemInfo& r) { r.Interval = 0; }, "Interval", "-"},
      {"repeated today", [](TItemInfo& r) { r.LastRepetition = 11; }, "Last repetition", Date(11) + " (today)"},
      {"dismissed", [](TItemInfo& r) { r.Status = esDismissed; }, "Last repetition", "[dsm: " + Date(8) + "]"},
      {"dismissed, never repeated", [](TItemInfo& r) { r.Status = esDismissed; r.LastRepetition = 0; },
       "Last repetition", "-"},
      {"pending, added on day 8", [](TItemInfo& r) { r.Status = esPending; }, "Last repetition",
       "[add: " + Date(8) + "]"},
      {"dismissed: not scheduled", [](TItemInfo& r) { r.Status = esDismissed; }, "Next repetition", "Not scheduled"},
      {"a topic without interval has an A-Factor", [](TItemInfo& r) { r.ElementType = etTopic; r.Interval = 0; },
       "A-Factor", "2.500 (no postp.)"},
      {"an item without interval has none", [](TItemInfo& r) { r.Interval = 0; r.Postpones = 3; }, "A-Factor",
       "- (3 postp.)"},
      {"many postpones", [](TItemInfo& r) { r.Postpones = 201; }, "A-Factor", "2.500 (>200 postp.)"},
      {"200 postpones", [](TItemInfo& r) { r.Postpones = 200; }, "A-Factor", "2.500 (200 postp.)"},
      {"a topic's U-Factor has no recall", [](TItemInfo& r) { r.ElementType = etTopic; }, "U-Factor", "2.000"},
      {"own forgetting index", [](TItemInfo& r) { r.ForgettingIndex = 15; }, "Forgetting index", "15%"},
      {"pending: no delay", [](TItemInfo& r) { r.Status = esPending; }, "Delay", "-"},
      {"topics have no difficulty", [](TItemInfo& r) { r.ElementType = etTopic; }, "Difficulty", "-"},
      {"type and status", [](TItemInfo& r) { r.ElementType = etTask; r.Status = esDismissed; }, "Type",
       "Dismissed Task"},
      {"a dismissed task repeats once", [](TItemInfo& r) { r.ElementType = etTask; r.Status = esDismissed; },
       "Future repetitions", "1 (" + FormatRepetitionTime(5.0 / 86400) + " in 30 years)"},
  };
  for (const auto& c : cases) {
    // A new element for each case, so no change carries over to the next.
    d_.ShowElementData(Element(c.set));
    EXPECT_EQ(Value(c.caption), c.value) << c.what;
  }
  EXPECT_TRUE(s_.Box.Errors().empty());
}

TEST_F(ElementData, PendingPositionDrillAndScheduledDay) {
  // The percentage matches (position - 1) / (queue length - 1): second of three gives 1/2, third
  // of three 2/2.
  const int32_t a = s_.AddPendingElement(), b = s_.AddPendingElement(), c = s_.AddPendingElement();
  d_.ShowElementData(b);
  EXPECT_EQ(Value("Next repetition"), "Pending: 2 (50.0%)");
  d_.ShowElementData(c);
  EXPECT_EQ(Value("Next repetition"), "Pending: 3 (100.0%)");
  s_.Db.PendingQueue->Remove(a);
  s_.Db.PendingQueue->Remove(b);
  d_.ShowElementData(c);
  // One entry would make the divisor zero, so this case has a fixed text, without a decimal.
  EXPECT_EQ(Value("Next repetition"), "Pending: 1 (100%)");  // a queue of one
  s_.Db.PendingQueue->Add(a, false);
  s_.Db.PendingQueue->Add(b, false);
  s_.Db.PendingQueue->Remove(c);
  d_.ShowElementData(c);
  // Position 0 with two elements left in the queue: (0 - 1) / (2 - 1) is -100.0%.
  EXPECT_EQ(Value("Next repetition"), "Pending: 0 (-100.0%)");  // not in the queue

  const int32_t m = Element([](TItemInfo&) {});
  // Enters the element in the schedule of day 18, so the row counts 1 repetition there; an item
  // with only its record written shows 0.
  s_.Db.ScheduleElement(m, 18);
  s_.Db.FinalDrillQueue->Add(m, false);
  d_.ShowElementData(m);
  EXPECT_EQ(Value("Next repetition"), Date(18) + " (1 reps)");
  EXPECT_EQ(Value("Last repetition"), Date(8) + " (3 d.a.) (Drill)");
}

TEST_F(ElementData, ElementZeroAndTheRightGrid) {
  // A marker in the right grid shows whether a call cleared it.
  d_.Right[1].Value = "kept";
  d_.ShowElementData(0);
  EXPECT_EQ(d_.Caption, "Element data");
  // The stub reports no results here, so the marker survives because of element 0 alone.
  EXPECT_EQ(d_.Right[1].Value, "kept");

  // The results of the element the element window grades stay on view.
  const int32_t e = Element([](TItemInfo&) {});
  // Both conditions are needed to keep the grid: the window shows this element, and it shows its
  // results.
  elWind_.Shown = e;
  elWind_.Results = true;
  d_.ShowElementData(e);
  EXPECT_EQ(d_.Right[1].Value, "kept");
  d_.ShowElementData(e, true);
  EXPECT_EQ(d_.Caption, "Element data");  // minimized
  elWind_.Results = false;
  d_.ShowElementData(e);
  EXPECT_EQ(d_.Right[1].Value, "");
  EXPECT_EQ(elWind_.Date, "");
}

TEST_F(ElementData, RepetitionResults) {
  TRepetitionData d;
  d.Repetitions = 3;
  d.NewRepetitions = 4;
  d.NewLapses = 1;
  d.RepetitionsCategory = 2.25;
  d.OptimumInterval = 40;
  d.UsedInterval = 12;
  d.NewInterval = 38;
  d.NextRepetition = 49;
  d.AFactor = 2.5;
  d.NewAFactor = 2.56;
  d.UFactor = 2.0;
  d.NewUFactor = 3.1666;
  d.ExpectedFI = 9.95;
  // -1 stands for "no value" and shows as "-", as it does for RFactor below; for Cases, 0 does the
  // same.
  d.EstimatedFI = -1;
  d.NormalizedGrade = 3.456;
  d.MinNormalizedGrade = 3.1;
  d.MaxNormalizedGrade = 3.9;
  d.RFactor = -1;
  d.OFactor = 1.5;
  d.NewOFactor = 1.55;
  d.Cases = 0;
  d_.ShowRepetitionData(d);
  // The right grid has a fixed order, so rows are compared by index. Values are rounded to the
  // row's precision: 2.25 becomes 2.3, 3.1666 becomes 3.167.
  const std::string expected[ElementDataRowCount][2] = {
      {"Repetitions", "4:1 (cat. 2.3)"},
      {"Optimum interval", "40 day(s)"},
      {"New interval", "12->38 day(s)"},
      {"Next repetition", Date(49) + " (0 reps)"},
      {"New A-Factor", "2.500->2.560"},
      {"New U-Factor", "2.000->3.167"},
      {"Expected FI", "10.0%"},
      {"Estimated FI", "-"},
      {"Normalized grade", "3.46  (3.100-3.900)"},
      {"R-Factor change", "-"},
      {"O-Factor change", "1.500->1.550"},
      {"Cases", "-"},
  };
  for (int i = 0; i < ElementDataRowCount; ++i) {
    EXPECT_EQ(d_.Right[i].Caption, expected[i][0]);
    EXPECT_EQ(d_.Right[i].Value, expected[i][1]) << expected[i][0];
  }
  EXPECT_EQ(elWind_.Date, FormatDateTime("c", s_.Db.DayToDate(49)));
  // Without earlier repetitions there is no old U-Factor, so row 5 shows the new one alone, with
  // no arrow.
  d.Repetitions = 0;
  d.NormalizedGrade = -1;
  d.Cases = 12;
  d_.ShowRepetitionData(d);
  EXPECT_EQ(d_.Right[5].Value, "3.167");
  EXPECT_EQ(d_.Right[8].Value, "-");
  EXPECT_EQ(d_.Right[11].Value, "12");

  TItemInfo topic{};
  topic.ElementType = etTopic;
  topic.Repetitions = 2;
  topic.Lapses = 1;
  topic.Interval = 10;
  topic.AFactor = 2000;
  d_.ShowTopicRepetitionData(topic);
  // The repetition being made is counted already, 2 + 1, while the lapses stay at 1.
  EXPECT_EQ(d_.Right[0].Value, "3:1");
  EXPECT_EQ(d_.Right[1].Value, "N/A");
  // A starts-with test: only the old interval is fixed, the new one is computed.
  EXPECT_EQ(d_.Right[2].Value.rfind("10->", 0), 0u);
  EXPECT_EQ(d_.Right[4].Value, d_.Right[5].Value);
  EXPECT_EQ(d_.Right[11].Value, "N/A");
}

TEST_F(ElementData, CellColours) {
  // TColor holds blue in the high byte and red in the low one, so 0x0000FF is red and 0xFFFF00 is
  // aqua.
  constexpr TColor aqua = 0xFFFF00, yellow = 0x00FFFF, lime = 0x00FF00, red = 0x0000FF;
  struct Case {
    const char *caption, *value;
    TColor color;
  } cases[] = {
      {"Last repetition", "-", aqua},
      {"Last repetition", "[add: 1.3.2024]", aqua},
      {"Last repetition", "[dsm: 1.3.2024]", yellow},
      {"Last repetition", "1.3.2024 (today)", clNone},
      {"Type", "Dismissed Item", yellow},
      {"Type", "Dismissed Topic", lime},  // the last rule that matches
      {"Type", "Pending Task", red},
      {"Type", "Memorized Item", clNone},
      {"Difficulty", "-", clNone},
      {"Interval", "-", clNone},
  };
  for (const auto& c : cases) EXPECT_EQ(ElementDataCellColor(c.caption, c.value), c.color) << c.caption << " " << c.value;
  EXPECT_EQ(ElementDataCellColor("Difficulty", "60%"), DifficultyColor("60%"));
  // Guards the line above, which would also hold if the scale gave one colour for every
  // percentage.
  EXPECT_NE(DifficultyColor("60%"), DifficultyColor("45%"));
}

TEST_F(ElementData, RowEdits) {
  const int32_t e = Element([](TItemInfo&) {});
  s_.Db.ScheduleElement(e, 18);  // counted as memorized
  const int32_t memorized = s_.Db.DataRecord.MemorizedElements;
  // One from the fixture and one from ScheduleElement.
  ASSERT_EQ(memorized, 2);
  d_.ShowElementData(e);
  auto row = [&](const char* caption) {
    for (int i = 0; i < ElementDataRowCount; ++i)
      if (d_.Left[i].Caption == caption) return i;
    return -1;
  };
  // The cases run in order on the same element, so each row expects what the earlier ones left.
  // A-Factors 6.3 and 1.05 are refused and 2500 stays; 6.29 is stored as 6290, and "2,5" shows
  // that a decimal comma is accepted. Index 25 is refused and leaves 12, while "default" stores 0.
  // Interval cannot be edited.
  struct Case {
    const char *caption, *typed;
    uint16_t af;
    uint8_t fi;
    double ordinal;
  } cases[] = {
      {"A-Factor", "6.3", 2500, 0, 7.25},    {"A-Factor", "1.05", 2500, 0, 7.25},
      {"A-Factor", "6.29", 6290, 0, 7.25},   {"A-Factor", "2,5", 2500, 0, 7.25},
      {"Forgetting index", "12", 2500, 12, 7.25}, {"Forgetting index", "25", 2500, 12, 7.25},
      {"Forgetting index", "default", 2500, 0, 7.25}, {"Ordinal", "12.5", 2500, 0, 12.5},
      {"Ordinal", "2000000", 2500, 0, 12.5}, {"Interval", "99", 2500, 0, 12.5},
  };
  for (const auto& c : cases) {
    d_.ApplyRowEdit(row(c.caption), c.typed);
    // All three fields are read after every edit, to catch one that changes a field of another
    // row.
    const TItemInfo r = s_.Db.GetItemInfo(e);
    EXPECT_EQ(int{r.AFactor}, c.af) << c.caption << " " << c.typed;
    EXPECT_EQ(int{r.ForgettingIndex}, c.fi) << c.caption << " " << c.typed;
    EXPECT_EQ(Real48ToDouble(r.Ordinal), c.ordinal) << c.caption << " " << c.typed;
  }
  // The grid is not filled again by the test: an edit refreshes it.
  EXPECT_EQ(Value("Forgetting index"), "Default (10%)");
  EXPECT_EQ(Value("Ordinal"), "12.5");
  EXPECT_EQ(int{s_.Db.DataRecord.MemorizedElements}, memorized);

  // A new type keeps the element counted once: one memorized item fewer.
  const int32_t items = s_.Db.DataRecord.MemorizedItems;
  // Typed in lower case: the type is recognized regardless of case.
  d_.ApplyRowEdit(row("Type"), "memorized topic");
  EXPECT_EQ(int{s_.Db.DataRecord.MemorizedItems}, items - 1);
  EXPECT_EQ(s_.Db.GetElementType(e), etTopic);
  EXPECT_EQ(Value("Type"), "Memorized Topic");
  EXPECT_EQ(int{s_.Db.DataRecord.MemorizedElements}, memorized);
  // The refused values above were dropped without an error message.
  EXPECT_TRUE(s_.Box.Errors().empty()) << s_.Box.Errors().front();
}

TEST_F(ElementData, RowEditsWriteNothingWithoutFullAccess) {
  const int32_t e = Element([](TItemInfo&) {});
  s_.Db.ScheduleElement(e, 18);  // counted as memorized
  d_.ShowElementData(e);
  auto row = [&](const char* caption) {
    for (int i = 0; i < ElementDataRowCount; ++i)
      if (d_.Left[i].Caption == caption) return i;
    return -1;
  };
  const TItemInfo before = s_.Db.GetItemInfo(e);
  const int32_t memorized = s_.Db.DataRecord.MemorizedElements;
  for (TAccessMode mode : {amReadOnly, amLearnOnly}) {
    TAccessModeGuard access(mode);
    d_.ApplyRowEdit(row("Ordinal"), "12.5");
    d_.ApplyRowEdit(row("Type"), "topic");
    const TItemInfo after = s_.Db.GetItemInfo(e);
    // Compares the whole record byte by byte, so a change in any field is caught.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << int{mode};
    EXPECT_EQ(s_.Db.DataRecord.MemorizedElements, memorized) << int{mode};
  }
  // Two modes with two edits each, and every refusal reports its own error.
  EXPECT_EQ(s_.Box.Errors().size(), 4u);
  EXPECT_EQ(s_.Box.Errors().front(), "Cannot modify element parameters\r\nThe collection is not open with full access");
  EXPECT_EQ(Value("Ordinal"), FormatFloat("0.0", 7.25));
}

TEST_F(ElementData, MovedRowsAndHints) {
  // The row lands at index 3, and the rows between move up by one.
  d_.MoveRow(0, 3);
  EXPECT_EQ(d_.Left[3].Caption, "Repetitions");
  EXPECT_EQ(d_.Left[0].Caption, "Interval");
  EXPECT_EQ(ElementDataRowOrder[3], "Repetitions");
  TElementData another(s_.Db);  // the order is the program's
  EXPECT_EQ(another.Left[3].Caption, "Repetitions");
  d_.MoveRow(3, 0);
  EXPECT_EQ(ElementDataRowOrder, DefaultElementDataRowOrder());

  EXPECT_EQ(d_.HintForRow(d_.Left, 0), "Number of repetitions and number of memory lapses");
  // The last row is remembered, so a mouse resting on a row does not set the same hint again and
  // again.
  EXPECT_EQ(d_.HintForRow(d_.Left, 0), "");  // the same row again
  EXPECT_EQ(d_.HintForRow(d_.Right, 1), "Optimum inter-repetition interval computed from matrix of O-Factors");
  EXPECT_EQ(ElementDataHint(""), "Element Data window displays item and repetition parameters");
  // A caption without an explanation is returned as its own hint.
  EXPECT_EQ(ElementDataHint("Anything"), "Anything");
}

}  // namespace
}  // namespace kv
