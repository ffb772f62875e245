/*
 * Checks the filter at three levels: the matching rule on plain records, the ini format in a
 * temporary folder, and the dialog on a scratch collection. The matching and wrong-entry tests are
 * tables in which each row changes one basic setup, so a row shows only what matters to it. The
 * dialog tests set the public control fields as a window would and then look at the record, the
 * two filters of the run and filter.ini. Those two filters are global, so the fixture resets them
 * around each test.
 */
#include "contents/element_filter.h"

#include <gtest/gtest.h>

#include <functional>

#include "collection/contents_services.h"
#include "contents/element_filter_dialog.h"
#include "foundation/day_numbers.h"
#include "platform/ini_file.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// A memorized item: 5 repetitions, 2 lapses, interval 200 from day 50,
// ordinal 10, A-Factor 2.5, U-Factor 2.0, the default forgetting index and 3
// postpones.
TItemInfo Item() {
  // Value initialization leaves ForgettingIndex at 0, which makes the matching use the default
  // passed in. The factors below are in thousandths, so 2500 stands for 2.5.
  TItemInfo r{};
  r.ElementType = etItem;
  r.Status = esMemorized;
  r.Repetitions = 5;
  r.Lapses = 2;
  r.Interval = 200;
  r.LastRepetition = 50;
  r.Ordinal = DoubleToReal48(10);
  r.AFactor = 2500;
  r.UFactor = 2000;
  r.Postpones = 3;
  return r;
}

TEST(ElementMatchesFilter, RulesOfEachCriterion) {
  using R = std::function<void(TItemInfo&)>;
  using F = std::function<void(TFilterRecord&)>;
  // The changes used by most rows: leave the element or the filter alone, or swap in the whole
  // leech filter.
  const R same = [](TItemInfo&) {};
  const F current = [](TFilterRecord&) {};
  const F leech = [](TFilterRecord& f) { f = DefaultLeechFilter(); };
  // Every range off: only types and statuses count.
  const F none = [](TFilterRecord& f) { f.UseInt = false; };
  // Each row changes a fresh element and a fresh default filter. Some rows worked out: 4 lapses
  // plus one make 5, which meets LapMin 5, and the interval becomes 1, within 0 to 60. Day 50 plus
  // interval 200 is 250, the only day allowed by the range 250 to 250. A U-Factor of 2000 is 2.0,
  // just above 1.99.
  struct Case {
    const char* what;
    R element;
    F filter;
    bool oneMoreLapse;
    uint8_t defaultFI;
    bool passes;
  } cases[] = {
      {"the default filter takes a memorized item of interval 200", same, current, false, 10, true},
      {"both ends of a range count", [](TItemInfo& r) { r.Interval = 1000; }, current, false, 10, true},
      {"interval below the range", [](TItemInfo& r) { r.Interval = 99; }, current, false, 10, false},
      {"topics pass the default filter", [](TItemInfo& r) { r.ElementType = etTopic; }, current, false, 10, true},
      {"tasks do not", [](TItemInfo& r) { r.ElementType = etTask; }, current, false, 10, false},
      {"nor pending elements", [](TItemInfo& r) { r.Status = esPending; }, current, false, 10, false},
      {"a type beyond the set fails", [](TItemInfo& r) { r.ElementType = 9; }, [](TFilterRecord& f) { f.Types = 0xFF; },
       false, 10, false},
      {"a status beyond the set fails", [](TItemInfo& r) { r.Status = 8; },
       [](TFilterRecord& f) { f.Statuses = 0xFF; }, false, 10, false},
      {"ranges off: still the type", [](TItemInfo& r) { r.Interval = 5; r.ElementType = etTask; }, none, false, 10,
       false},
      {"ranges off: any interval", [](TItemInfo& r) { r.Interval = 5; }, none, false, 10, true},
      {"4 lapses and a long interval are no leech", [](TItemInfo& r) { r.Lapses = 4; r.Interval = 2000; }, leech,
       false, 10, false},
      {"... but one lapse more makes one", [](TItemInfo& r) { r.Lapses = 4; r.Interval = 2000; }, leech, true, 10,
       true},
      {"a forgotten item with 5 lapses is a leech", [](TItemInfo& r) { r.Lapses = 5; r.Interval = 3; }, leech, false,
       10, true},
      {"forgetting index 0 takes the default (10)", same, [](TFilterRecord& f) { f.UseFI = true; f.FIMin = 3; f.FIMax = 9; },
       false, 10, false},
      {"forgetting index 0 takes the default (5)", same, [](TFilterRecord& f) { f.UseFI = true; f.FIMin = 3; f.FIMax = 9; },
       false, 5, true},
      {"an own forgetting index", [](TItemInfo& r) { r.ForgettingIndex = 15; },
       [](TFilterRecord& f) { f.UseFI = true; f.FIMin = 3; f.FIMax = 9; }, false, 5, false},
      {"next repetition is last + interval", same,
       [](TFilterRecord& f) { f.UseNextRep = true; f.NextRepMin = 250; f.NextRepMax = 250; }, false, 10, true},
      {"next repetition outside", same,
       [](TFilterRecord& f) { f.UseNextRep = true; f.NextRepMin = 251; f.NextRepMax = 300; }, false, 10, false},
      {"last repetition is signed", [](TItemInfo& r) { r.LastRepetition = -3; },
       [](TFilterRecord& f) { f.UseLastRep = true; f.LastRepMin = -5; f.LastRepMax = 0; }, false, 10, true},
      {"A-Factor in thousandths", same, [](TFilterRecord& f) { f.UseAF = true; f.AFMin = 2.5; f.AFMax = 3; }, false,
       10, true},
      {"U-Factor above the range", same, [](TFilterRecord& f) { f.UseUF = true; f.UFMin = 1; f.UFMax = 1.99; }, false,
       10, false},
      {"ordinal", same, [](TFilterRecord& f) { f.UseOrd = true; f.OrdMin = 11; f.OrdMax = 20; }, false, 10, false},
      {"postpones", same, [](TFilterRecord& f) { f.UsePost = true; f.PostMin = 3; f.PostMax = 3; }, false, 10, true},
      {"repetitions", same, [](TFilterRecord& f) { f.UseRep = true; f.RepMin = 6; }, false, 10, false},
      {"lapses", same, [](TFilterRecord& f) { f.UseLap = true; f.LapMax = 1; }, false, 10, false},
  };
  for (const auto& c : cases) {
    TItemInfo r = Item();
    c.element(r);
    // Built anew for each row, so changes of one row cannot reach the next.
    TFilterRecord f = DefaultCurrentFilter();
    c.filter(f);
    EXPECT_EQ(ElementMatchesFilter(r, f, c.oneMoreLapse, c.defaultFI), c.passes) << c.what;
  }
}

TEST(FilterIni, RoundTripRoundsOrdinalsAndFactors) {
  TTempFolder folder;
  const std::string path = folder / "filter.ini";
  // Starts from the leech filter because it differs from a new record in several fields; values
  // that were not read back would show up in the comparison.
  TFilterRecord f = DefaultLeechFilter();
  // The fractions are chosen to round both ways: 10.6 goes up to 11 and 999.4 down to 999, while
  // 1.2346 becomes 1235 thousandths and 33.3333 becomes 33333.
  f.OrdMin = 10.6;
  f.OrdMax = 999.4;
  f.AFMin = 1.2346;
  f.UFMax = 33.3333;
  f.LastRepMin = -20;
  {
    // The enclosing block ends the ini object's life before the file is read back as text.
    TIniFile ini(path);
    WriteFilterSection(ini, "Mine", f);
  }
  const std::string text = TTempFolder::Read(path);
  // Types=2 is the item bit alone and Statuses=2 the memorized bit alone, as in the leech filter.
  for (const char* line : {"OrdMin=11", "OrdMax=999", "AFMin=1235", "UFMax=33333", "Types=2", "Statuses=2",
                           "UseLap=1", "UseRep=0", "LastRepMin=-20"})
    EXPECT_NE(text.find(line), std::string::npos) << line;

  TFilterRecord back;
  ReadFilterSection(TIniFile(path), "Mine", back);
  TFilterRecord expected = f;
  expected.OrdMin = 11;
  expected.OrdMax = 999;
  // Dividing 1235 by 1000.0 gives the same double as the literal 1.235, so the exact comparison of
  // the records holds.
  expected.AFMin = 1.235;
  expected.UFMax = 33.333;
  EXPECT_EQ(back, expected);
}

TEST(FilterIni, MissingKeysKeepValuesAndSetsTakeTheLowByte) {
  TTempFolder folder;
  const std::string path = folder / "filter.ini";
  // 259 is 256 + 3, so its low byte is 3, the topic and item bits. 70000 is too large for the
  // 16-bit IntMax.
  TTempFolder::Write(path, "[Odd]\nRepMax=7\nTypes=259\nIntMax=70000\n");
  TFilterRecord f = DefaultLeechFilter();
  ReadFilterSection(TIniFile(path), "Odd", f);
  TFilterRecord expected = DefaultLeechFilter();
  expected.RepMax = 7;
  expected.Types = 3;
  expected.IntMax = 65535;  // held within the field
  EXPECT_EQ(f, expected);
  // A file that does not exist behaves like a section without keys. The default ordinals are whole
  // and the default factors are whole thousandths, so the rounded fallbacks change nothing.
  TFilterRecord g = DefaultCurrentFilter();
  ReadFilterSection(TIniFile(folder / "missing.ini"), "Last used", g);
  EXPECT_EQ(g, DefaultCurrentFilter());
}

// Answers the date dialog with a fixed date.
class TDateAnswer final : public TNoContents {
 public:
  // Asked keeps the date the dialog was preset with; an Answer of 0 plays the user cancelling.
  TDateTime Asked = 0, Answer = 0;
  bool AskForDate(TDateTime& date) override {
    // Must come before the assignment below, which overwrites the preset.
    Asked = date;
    date = Answer;
    return Answer != 0;
  }
};

class FilterDialog : public ::testing::Test {
 protected:
  FilterDialog() {
    // Ok writes to these globals, so an earlier test could otherwise leak its filter into this
    // one. The destructor resets them again for tests outside the fixture.
    CurrentFilter = DefaultCurrentFilter();
    LeechFilter = DefaultLeechFilter();
    // The ASSERT macros return from the function and cannot be used in a constructor, hence
    // EXPECT.
    EXPECT_TRUE(s_.Open());
  }
  ~FilterDialog() override {
    CurrentFilter = DefaultCurrentFilter();
    LeechFilter = DefaultLeechFilter();
  }
  std::string Ini() { return TTempFolder::Read(s_.Db.CollectionFile("filter.ini")); }
  testing::TScratchCollection s_;
};

TEST_F(FilterDialog, ShowsTheCurrentFilter) {
  TElementFilter d(s_.Db, TFilterMode::Current);
  // The new collection has no stored filter, so the values shown come from CurrentFilter.
  d.Show();
  EXPECT_EQ(d.Caption, "Element filter");
  EXPECT_TRUE(d.Ranges[fcInterval].Checked);
  EXPECT_EQ(d.Ranges[fcInterval].Min, "100");
  EXPECT_EQ(d.Ranges[fcInterval].Max, "1000");
  EXPECT_FALSE(d.Ranges[fcLapses].Checked);
  EXPECT_EQ(d.Ranges[fcLapses].Min, "");
  // In the order of TFilterBox: item, topic, task, memorized, pending, dismissed.
  EXPECT_EQ(d.Boxes, (std::array<bool, FilterBoxCount>{true, true, false, true, false, false}));
  EXPECT_TRUE(d.BoxesEnabled);
  EXPECT_EQ(d.FilterName, "Last used");

  // Checking a box shows the record's range: dates in English, factors with
  // two decimals.
  d.SetChecked(fcLastRepetition, true);
  EXPECT_EQ(d.Ranges[fcLastRepetition].Min, EnglishDateText(s_.Db.DayToDate(1)));
  d.SetChecked(fcAFactor, true);
  EXPECT_EQ(d.Ranges[fcAFactor].Min, "1.20");
  EXPECT_EQ(d.Ranges[fcAFactor].Max, "10.00");
  d.SetChecked(fcAFactor, false);
  EXPECT_EQ(d.Ranges[fcAFactor].Max, "");
}

TEST_F(FilterDialog, LeechModeFixesTypeAndStatus) {
  TElementFilter d(s_.Db, TFilterMode::Leech);
  d.Show();
  EXPECT_EQ(d.Caption, "Leech Catcher");
  // No "Leech" section exists yet, so 5 and 60 are the defaults held in LeechFilter.
  EXPECT_EQ(d.Ranges[fcLapses].Min, "5");
  EXPECT_EQ(d.Ranges[fcInterval].Max, "60");
  EXPECT_EQ(d.Boxes, (std::array<bool, FilterBoxCount>{true, false, false, true, false, false}));
  EXPECT_FALSE(d.BoxesEnabled);
}

TEST_F(FilterDialog, ReadControlsTakesFixedValuesForWrongEntries) {
  // Each row gives the two texts typed and the limits expected in the record. The interval row
  // shows that an empty maximum gives the fixed 10000 and not the record's 1000. "1.5" is not a
  // whole number, so the maximum of repetitions becomes 100.
  struct Case {
    TFilterCriterion criterion;
    const char *min, *max;
    double expectMin, expectMax;
  } cases[] = {
      {fcPostpones, "x", "12", 0, 12},
      {fcPostpones, "3", "300", 3, 250},  // beyond a byte
      {fcAFactor, "1.3", "1,5", 1.3, 1.5},
      {fcAFactor, "", "abc", 1.2, 10.0},
      {fcUFactor, "two", "3,25", 1.0, 3.25},
      {fcRepetitions, " 4 ", "1.5", 4, 100},
      {fcLapses, "-", "9", 0, 9},
      {fcInterval, "7", "", 7, 10000},
      {fcForgettingIndex, "", "x", 3, 20},
      {fcOrdinal, "2.5", "", 2.5, 1000000},
  };
  for (const auto& c : cases) {
    TElementFilter d(s_.Db, TFilterMode::Current);
    d.Show();
    // Must come before the texts are set, because checking a box refills both edits from the
    // record.
    d.SetChecked(c.criterion, true);
    d.Ranges[c.criterion].Min = c.min;
    d.Ranges[c.criterion].Max = c.max;
    d.ReadControls();
    TFilterRecord& f = d.Record;
    double min = 0, max = 0;
    switch (c.criterion) {
      case fcPostpones: min = f.PostMin, max = f.PostMax; EXPECT_TRUE(f.UsePost); break;
      case fcAFactor: min = f.AFMin, max = f.AFMax; EXPECT_TRUE(f.UseAF); break;
      case fcUFactor: min = f.UFMin, max = f.UFMax; break;
      case fcRepetitions: min = f.RepMin, max = f.RepMax; break;
      case fcLapses: min = f.LapMin, max = f.LapMax; break;
      case fcInterval: min = f.IntMin, max = f.IntMax; break;
      case fcForgettingIndex: min = f.FIMin, max = f.FIMax; break;
      // Only fcOrdinal is left for this branch among the rows above.
      default: min = f.OrdMin, max = f.OrdMax; break;
    }
    EXPECT_DOUBLE_EQ(min, c.expectMin) << FilterCriterionCaptions[c.criterion] << " " << c.min;
    EXPECT_DOUBLE_EQ(max, c.expectMax) << FilterCriterionCaptions[c.criterion] << " " << c.max;
  }
}

TEST_F(FilterDialog, UncheckedRangesKeepTheirValuesAndDatesBecomeDays) {
  TElementFilter d(s_.Db, TFilterMode::Current);
  d.Show();
  // Empties the interval edits, yet the record must keep 100 and 1000, as checked below.
  d.SetChecked(fcInterval, false);
  d.SetChecked(fcNextRepetition, true);
  // Day 40 is turned into a text here and must come back as 40 from ReadControls.
  d.Ranges[fcNextRepetition].Min = EnglishDateText(s_.Db.DayToDate(40));
  d.Ranges[fcNextRepetition].Max = "Apr 30, 2024";
  d.Boxes[fbTask] = true;
  d.Boxes[fbTopic] = false;
  d.ReadControls();
  EXPECT_FALSE(d.Record.UseInt);
  EXPECT_EQ(d.Record.IntMin, 100);
  EXPECT_EQ(d.Record.IntMax, 1000);
  EXPECT_TRUE(d.Record.UseNextRep);
  EXPECT_EQ(d.Record.NextRepMin, 40);
  // The expected day is computed through the collection, since day numbers depend on its first
  // day.
  EXPECT_EQ(d.Record.NextRepMax, s_.Db.WordDate(EncodeDate(2024, 4, 30)));
  EXPECT_EQ(d.Record.Types, (1 << etItem) | (1 << etTask));
}

TEST_F(FilterDialog, OkSavesUnderTheNameAndAsLastUsed) {
  TElementFilter d(s_.Db, TFilterMode::Current);
  d.Show();
  // The combo's text decides the section Ok writes to, besides "Last used".
  d.FilterName = "Mine";
  d.Ranges[fcInterval].Min = "150";
  EXPECT_TRUE(d.Ok());
  EXPECT_EQ(CurrentFilter.IntMin, 150);
  EXPECT_EQ(LeechFilter, DefaultLeechFilter());
  TIniFile ini(s_.Db.CollectionFile("filter.ini"));
  EXPECT_EQ(ini.ReadInteger("Mine", "IntMin", 0), 150);
  EXPECT_EQ(ini.ReadInteger("Last used", "IntMin", 0), 150);

  // The next dialog starts from "Last used" and lists the saved filters.
  CurrentFilter = DefaultCurrentFilter();
  // CurrentFilter has just been reset, so the 150 below can only come from the "Last used"
  // section.
  TElementFilter again(s_.Db, TFilterMode::Current);
  again.Show();
  EXPECT_EQ(again.FilterNames, (std::vector<std::string>{"Last used", "Mine"}));
  EXPECT_EQ(again.Ranges[fcInterval].Min, "150");
}

TEST_F(FilterDialog, AcceptedLeechFilterAlsoOverwritesLastUsed) {
  TElementFilter d(s_.Db, TFilterMode::Leech);
  d.Show();
  d.Ranges[fcLapses].Min = "8";
  EXPECT_TRUE(d.Ok());
  EXPECT_EQ(LeechFilter.LapMin, 8);
  // The current filter in memory stays untouched, although the "Last used" section now holds the
  // leech values.
  EXPECT_EQ(CurrentFilter, DefaultCurrentFilter());
  TIniFile ini(s_.Db.CollectionFile("filter.ini"));
  EXPECT_EQ(ini.ReadInteger("Leech", "LapMin", 0), 8);
  EXPECT_EQ(ini.ReadInteger("Last used", "LapMin", 0), 8);
}

TEST_F(FilterDialog, EmptyBoxSetsKeepTheDialogOpen) {
  TElementFilter d(s_.Db, TFilterMode::Current);
  d.Show();
  d.Boxes.fill(false);
  // Status is checked before type, which fixes the order of the two messages below.
  EXPECT_FALSE(d.Ok());
  EXPECT_EQ(s_.Box.Informations(),
            (std::vector<std::string>{"You did not check Status\r\nKelvandor will ignore the Status field",
                                      "You did not check Type\r\nKelvandor will ignore the Type field"}));
  EXPECT_EQ(CurrentFilter.Statuses, 0);  // as it was accepted
  // Both sets were checked whole; pressing OK again accepts them.
  EXPECT_EQ(d.Boxes, (std::array<bool, FilterBoxCount>{true, true, true, true, true, true}));
  EXPECT_TRUE(d.Ok());
  // All three status bits: 1 + 2 + 4.
  EXPECT_EQ(CurrentFilter.Statuses, 7);
}

TEST_F(FilterDialog, SaveChooseAndDeleteNamedFilters) {
  TElementFilter d(s_.Db, TFilterMode::Current);
  d.Show();
  d.SetChecked(fcRepetitions, true);
  d.Ranges[fcRepetitions].Max = "9";
  // Prepares the answer to the name question that SaveAs asks.
  s_.Box.Input("Short");
  d.SaveAs();
  EXPECT_EQ(d.FilterName, "Short");
  // "Last used" is absent because SaveAs, unlike Ok, writes only the section asked for.
  EXPECT_EQ(d.FilterNames, std::vector<std::string>{"Short"});

  // Unchecked without reading the controls, so the following checks prove that choosing the filter
  // fills them again.
  d.SetChecked(fcRepetitions, false);
  d.ChooseFilter("Short");
  EXPECT_TRUE(d.Ranges[fcRepetitions].Checked);
  EXPECT_EQ(d.Ranges[fcRepetitions].Max, "9");

  d.DeleteFilter();
  EXPECT_EQ(d.FilterName, "Last used");
  EXPECT_TRUE(d.FilterNames.empty());
  EXPECT_FALSE(TIniFile(s_.Db.CollectionFile("filter.ini")).SectionExists("Short"));

  // Saving under this name fails, so the combo must keep "Last used" and exactly one error must be
  // reported.
  s_.Box.Input("bad]name");
  d.SaveAs();
  EXPECT_EQ(d.FilterName, "Last used");
  ASSERT_EQ(s_.Box.Errors().size(), 1u);
  // rfind with position 0 tests whether the message begins with this text; the exception's own
  // words may follow.
  EXPECT_EQ(s_.Box.Errors()[0].rfind("Cannot save filter data as \"bad]name\"", 0), 0u);
}

TEST_F(FilterDialog, DateButtonsPresetAndWriteTheDate) {
  TDateAnswer dates;
  // Declared after dates, so it is destroyed first and the seam does not outlive the object it
  // points to.
  TSeamGuard<IContentsServices> guard(ContentsSeam, &dates);
  TElementFilter d(s_.Db, TFilterMode::Current);
  d.Show();
  d.SetChecked(fcLastRepetition, true);
  d.Ranges[fcLastRepetition].Max = "Feb 10, 2024";
  dates.Answer = EncodeDate(2024, 2, 20);
  EXPECT_TRUE(d.PickDate(fcLastRepetition, true));
  // The question was preset with the date that stood in the edit, not with the answer.
  EXPECT_EQ(dates.Asked, EncodeDate(2024, 2, 10));
  EXPECT_EQ(d.Ranges[fcLastRepetition].Max, "Feb 20, 2024");
  dates.Answer = 0;  // cancelled
  // After a cancelled question, the edit must still show the date chosen before.
  EXPECT_FALSE(d.PickDate(fcLastRepetition, true));
  EXPECT_EQ(d.Ranges[fcLastRepetition].Max, "Feb 20, 2024");
}

}  // namespace
}  // namespace kv
