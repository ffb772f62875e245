#include "contents/browser.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <functional>

#include "collection/database.h"
#include "collection/element_names.h"
#include "collection/scale_colors.h"
#include "contents/contents_fixture.h"
#include "foundation/element_window_services.h"
#include "foundation/number_format.h"
#include "foundation/queue.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

using testing::TShownElements;

// A grid that shows posted elements at once.
class TFakeGrid final : public IBrowserView {
 public:
  // Must be set before the first row change or posted element, as both use it without a null
  // check.
  TBrowser* Browser = nullptr;
  int Row = -1;
  std::string Caption;
  int CurrentRow() override { return Row; }
  // The row is stored before the browser is told, so that CurrentRow already gives the new row if
  // asked during the call.
  void SetCurrentRow(int row) override {
    Row = row;
    Browser->RowSelected(row);
  }
  void SetCaption(const std::string& c) override { Caption = c; }
  void FocusGrid() override {}
  void PostShowElement(int32_t element) override { Browser->ShowBrowserElement(element); }
  void StandardLayout() override {}
  void CloseWindow() override {}
  void PrefixClipboard(const std::string&) override {}
  void BrowseSubsetFile(const std::string&) override {}
  void ShowMercy(const std::vector<int32_t>&) override {}
};

class Browser : public ::testing::Test {
 protected:
  Browser() {
    EXPECT_TRUE(s_.Open());  // today is learning day 11
    s_.Db.DataRecord.FirstDay -= 10;
    s_.Db.DataRecord.MemorizedElements = 1;
    // The cached day would predate the change to FirstDay above.
    s_.Db.TodayCache = 0;
  }
  // Adds an element and overwrites its record with known values: last repetition on day 5 and an
  // interval of 30 make day 35 the next repetition. The callback runs last, so a test can override
  // any of them. Returns the new element's number.
  int32_t Element(TElementType type, uint8_t status, const std::function<void(TItemInfo&)>& set = {}) {
    const int32_t e = s_.AddElement(type, 1, "Element " + std::to_string(s_.Db.GetElementCount() + 1));
    TItemInfo r = s_.Db.GetItemInfo(e);
    r.ElementType = type;
    r.Status = status;
    r.Repetitions = 4;
    r.Lapses = 2;
    r.Interval = 30;
    r.LastRepetition = 5;
    r.AFactor = 2345;
    r.UFactor = 1500;
    r.FirstGrade = 4;
    // Zero stands for the collection's default, which a row shows as "Def".
    r.ForgettingIndex = 0;
    r.Postpones = 1;
    r.Ordinal = DoubleToReal48(12.34);
    if (set) set(r);
    s_.Db.SetItemInfo(e, r);
    return e;
  }
  std::string Date(int32_t day) { return s_.Db.DayToString(day); }
  // The 7 is an arbitrary row number, expected back in the "No" column.
  TBrowserRow Row(int32_t element) {
    TBrowserRow row;
    FillBrowserRow(s_.Db, element, 7, row);
    return row;
  }

  // Members are destroyed in reverse order, so the guard goes first, while the window object it
  // was given still exists.
  testing::TScratchCollection s_;
  TShownElements elWind_;
  TSeamGuard<IElementWindowServices> guard_{ElementWindowSeam, &elWind_};
};

TEST_F(Browser, RowTextsByStatusAndType) {
  const int32_t m = Element(etItem, esMemorized);
  const TBrowserRow memorized = Row(m);
  TItemInfo r = s_.Db.GetItemInfo(m);
  int32_t days = 0;
  double recall = 0;
  // The delay comes from the same function the browser's data rests on, so this test checks how
  // the number is formatted, not how it is calculated.
  const double delay = s_.Db.GetElementDelay(r, days, recall);
  // Stored integers appear scaled: an A-factor of 2345 reads "2.345" and a U-factor of 1500 reads
  // "1.5". The ordinal 12.34 is cut to one decimal.
  const std::pair<TBrowserField, std::string> expected[] = {
      {bfSel, "-"},
      {bfNo, "7"},
      {bfTitle, s_.Db.GetTitleText(m)},
      {bfReps, "4"},
      {bfLaps, "2"},
      {bfIntrv, "30"},
      {bfLastRep, Date(5)},
      {bfNextRep, Date(35)},
      {bfOrd, "12.3"},
      {bfFI, "Def"},
      {bfType, "Item"},
      {bfElNo, std::to_string(m)},
      {bfDif, FormatFloat("0", TDatabase::GetDifficulty(r) * 100) + "%"},
      {bfAF, "2.345"},
      {bfPost, "1"},
      {bfDelay, FormatFloat(delay > 10 ? "0" : delay > 2 ? "0.#" : "0.##", delay)},
      {bfUF, "1.5"},
  };
  for (const auto& [field, text] : expected) EXPECT_EQ(memorized.Texts[field], text) << int(field);
  EXPECT_EQ(memorized.StateImage, ElementStateIndex(esMemorized, etItem));

  // A dash and an empty text are not interchangeable: pending elements mostly give "-" and
  // dismissed ones "", and the cell colours are chosen by that difference.
  struct Case {
    const char* what;
    TElementType type;
    uint8_t status;
    TBrowserField field;
    std::string text;
  } cases[] = {
      {"pending reps", etItem, esPending, bfReps, "-"},
      {"dismissed reps", etItem, esDismissed, bfReps, ""},
      {"pending interval", etItem, esPending, bfIntrv, "-"},
      {"dismissed interval", etItem, esDismissed, bfIntrv, ""},
      {"topic lapses", etTopic, esMemorized, bfLaps, "-"},
      {"task lapses", etTask, esMemorized, bfLaps, ""},
      {"dismissed last repetition", etItem, esDismissed, bfLastRep, "[d: " + Date(5) + "]"},
      {"pending last repetition", etItem, esPending, bfLastRep, "[a: " + Date(5) + "]"},
      {"pending next repetition", etItem, esPending, bfNextRep, "-"},
      {"dismissed next repetition", etItem, esDismissed, bfNextRep, ""},
      {"pending difficulty", etItem, esPending, bfDif, "-"},
      {"dismissed difficulty", etItem, esDismissed, bfDif, ""},
      {"pending delay", etItem, esPending, bfDelay, "1"},
      {"type", etTopic, esPending, bfType, "Topic"},
      {"deleted title", etItem, esDeleted, bfTitle, "..."},
      {"deleted reps", etItem, esDeleted, bfReps, "..."},
  };
  // Each case adds its own element, so no case sees the record of another.
  for (const auto& c : cases) EXPECT_EQ(Row(Element(c.type, c.status)).Texts[c.field], c.text) << c.what;
  // A deleted element hides its title and repetitions behind dots but still shows its number.
  const int32_t deleted = Element(etItem, esDeleted);
  EXPECT_EQ(Row(deleted).Texts[bfElNo], std::to_string(deleted));
  EXPECT_TRUE(Row(deleted).Deleted);
  // With no last repetition, a pending row shows a plain dash in place of the bracketed date, and
  // a forgetting index other than 0 is shown as a number.
  const int32_t fresh = Element(etItem, esPending, [](TItemInfo& x) {
    x.LastRepetition = 0;
    x.ForgettingIndex = 15;
  });
  EXPECT_EQ(Row(fresh).Texts[bfLastRep], "-");
  EXPECT_EQ(Row(fresh).Texts[bfFI], "15");
}

TEST_F(Browser, ColoursAndHintsByHeader) {
  // Colour values hold red in the lowest byte and blue in the highest, so 0xFFFF00 is aqua, not
  // yellow.
  constexpr TColor aqua = 0xFFFF00, yellow = 0x00FFFF, lime = 0x00FF00, red = 0x0000FF;
  // Colour depends on the header and text together: "-" is aqua under "Dif", lime under "Laps" and
  // plain under "Title".
  struct Case {
    const char *header, *text;
    TColor color;
  } cases[] = {
      {"LastRep", "[d: 1.1.2024]", yellow}, {"LastRep", "[a: 1.1.2024]", aqua}, {"LastRep", "1.1.2024", clWindow},
      {"NextRep", "-", aqua},               {"Intrv", "", yellow},            {"Reps", "4", clWindow},
      {"Dif", "-", aqua},                   {"Dif", "", yellow},               {"Laps", "-", lime},
      {"Laps", "", red},                    {"Laps", "3", clWindow},           {"Title", "-", clWindow},
      {"Unknown", "-", clWindow},
  };
  for (const auto& c : cases) EXPECT_EQ(BrowserCellColor(c.header, c.text), c.color) << c.header << " " << c.text;
  // Any real percentage takes its colour from the difficulty scale instead of the fixed colours
  // for "-" and "".
  EXPECT_EQ(BrowserCellColor("Dif", "55%"), DifficultyColor("55%"));
  EXPECT_EQ(BrowserColumnHint("Title", "Abc"), "Element title: \"Abc\"");
  EXPECT_EQ(BrowserColumnHint("Sel", ""), "Selection indicator: selected rows are marked with a plus sign");
  // A header without a hint of its own is returned as the hint.
  EXPECT_EQ(BrowserColumnHint("Mine", ""), "Mine");
}

TEST_F(Browser, TitlesAndCaptions) {
  TBrowserParameters p;
  // Equal days give the single-day title; moving FromDay to 3 below turns it into a range.
  p.FromDay = p.ToDay = 11;
  EXPECT_EQ(BrowserTitle(s_.Db, bkOutstandingDays, p), "Elements scheduled on " + Date(11));
  p.FromDay = 3;
  EXPECT_EQ(BrowserTitle(s_.Db, bkOutstandingDays, p), "Outstanding: " + Date(3) + "-" + Date(11));
  EXPECT_EQ(BrowserTitle(s_.Db, bkMemorized, p), "Memorized items");
  EXPECT_EQ(BrowserTitle(s_.Db, bkTasks, p), "Tasks");
  EXPECT_EQ(BrowserTitle(s_.Db, bkSubset, p), "Subset elements");
  EXPECT_EQ(BrowserTitle(s_.Db, bkHistory, p), "History");
  EXPECT_EQ(BrowserCaption("Items", 3, false), "Items (3 elements)");
  EXPECT_EQ(BrowserCaption("Items", 1, false), "Items (1 element)");
  EXPECT_EQ(BrowserCaption("Items", 0, false), "Items (no elements)");
  // The short form drops the word "elements", and for an empty set the brackets too.
  EXPECT_EQ(BrowserCaption("Items", 3, true), "Items (3)");
  EXPECT_EQ(BrowserCaption("Items", 0, true), "Items");
}

TEST_F(Browser, RowsAreReadWhenShownAndColumnsGoByHeader) {
  for (int i = 0; i < 30; ++i) Element(etItem, esMemorized);
  TBrowserColumns columns = DefaultBrowserColumns();
  // Moving both columns shows that cells follow the header and not a fixed column position.
  std::swap(columns[0], columns[2]);  // "Title" first, "Sel" third
  TBrowser b(s_.Db, bkElements, columns);
  b.FillOut({});
  EXPECT_EQ(b.ElementCount(), 31);  // with the root
  b.Model().Refresh();
  // Filling the set takes element numbers only; no row has been read from the collection yet.
  EXPECT_EQ(b.Model().FilledRows(), 0u);
  // Index 4 is the fifth row. The root is element 1 and the set is in element order, so the row
  // holds element 5.
  const QModelIndex title = b.Model().index(4, 0);
  EXPECT_EQ(b.Model().headerData(0, Qt::Horizontal).toString(), "Title");
  EXPECT_EQ(b.Model().data(title).toString().toStdString(), s_.Db.GetTitleText(5));
  EXPECT_EQ(b.Model().data(b.Model().index(4, 2)).toString(), "-");  // the selection mark, wherever it is
  EXPECT_EQ(b.Model().data(title, Qt::ToolTipRole).toString().toStdString(),
            "Element title: \"" + s_.Db.GetTitleText(5) + "\"");
  // Title, mark and tooltip were all asked of one row, which was read and kept once.
  EXPECT_EQ(b.Model().FilledRows(), 1u);

  // Qt's model tester reads the whole grid and checks every signal.
  testing::TModelComplaints complaints;
  TBrowser checked(s_.Db, bkElements, columns);
  // In Warning mode the tester logs what it finds instead of failing the test, so the complaints
  // collector has to exist before it.
  QAbstractItemModelTester tester(&checked.Model(), QAbstractItemModelTester::FailureReportingMode::Warning);
  checked.FillOut({});
  checked.Model().Refresh();
  checked.Model().RefreshRow(3);
  checked.Model().MarkRowDeleted(4);
  // The second fill replaces a set whose rows have already been read, unlike the first, which
  // started from an empty model.
  checked.FillOut({});
  // The streamed text is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(complaints.Messages.empty()) << complaints.Messages.front();
}

TEST_F(Browser, StaleSubsetEntriesAndDeletedRows) {
  const int32_t a = Element(etItem, esMemorized), c = Element(etTopic, esPending);
  TTempFolder folder;
  const std::string file = folder / "set.sub";
  TQueue subset(file, false);
  // 9999 is beyond the collection's element count and plays the stale entry between two valid
  // ones.
  for (int32_t e : {a, 9999, c}) subset.Add(e, true);
  ASSERT_TRUE(subset.SaveToFile(file));

  TFakeGrid grid;
  TBrowser b(s_.Db, bkSubset, DefaultBrowserColumns());
  grid.Browser = &b;
  b.SetView(&grid);
  TBrowserParameters p;
  p.SubsetFile = file;
  b.Open(p);
  // The caption still counts the stale entry, as its row has not been read yet.
  EXPECT_EQ(grid.Caption, "Subset elements (3 elements)");
  const TBrowserRow& beyond = b.Model().FillRow(1);
  EXPECT_EQ(beyond.Element, -1);
  // ElementAtRow counts from 1, so this is the same row as index 1 above. Reading it replaced 9999
  // with 0 in the set.
  EXPECT_EQ(b.ElementAtRow(2), 0);  // the set forgets the number
  EXPECT_EQ(b.Model().data(b.Model().index(1, 2)).toString(), "");

  // Selecting a row shows its element; a row whose element has gone since
  // says so instead.
  grid.SetCurrentRow(0);
  EXPECT_EQ(elWind_.Shown, std::vector<int32_t>{a});
  // The row is read while its element still exists, so that the deletion below leaves an outdated
  // row for the selection to discover.
  b.Model().FillRow(2);
  TItemInfo r = s_.Db.GetItemInfo(c);
  r.Status = esDeleted;
  s_.Db.SetItemInfo(c, r);
  grid.SetCurrentRow(2);
  // Still one entry: selecting the deleted row did not pass its element on.
  EXPECT_EQ(elWind_.Shown, std::vector<int32_t>{a});
  EXPECT_EQ(b.Model().data(b.Model().index(2, 2)).toString(), "... (deleted) ...");
  EXPECT_EQ(b.Model().data(b.Model().index(2, 3)).toString(), "-");

  b.Synch = false;  // released: rows no longer lead the element window
  grid.SetCurrentRow(1);
  // Row 0 holds a valid element, which would be recorded a second time if rows still led the
  // window.
  grid.SetCurrentRow(0);
  EXPECT_EQ(elWind_.Shown, std::vector<int32_t>{a});
}

TEST_F(Browser, OpenFindsTheShownElementAndSavesTheSet) {
  const int32_t a = Element(etItem, esMemorized), b1 = Element(etItem, esMemorized), t = Element(etTopic, esMemorized);
  // The window already shows the second item, so opening should land on its row without showing
  // anything again.
  elWind_.Current = b1;
  TFakeGrid grid;
  TBrowser b(s_.Db, bkItems, DefaultBrowserColumns());
  grid.Browser = &b;
  b.SetView(&grid);
  b.Open({});
  EXPECT_EQ(grid.Caption, "Items (2 elements)");
  EXPECT_EQ(grid.Row, 1);  // the element window's element
  EXPECT_TRUE(elWind_.Shown.empty());
  // The topic is not part of a set of items, so the search fails and an information box appears.
  EXPECT_FALSE(b.LocateElement(t, true));
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{"Element not included in the browser:\r\n" +
                                                            s_.Db.ElementCaption(b1)});
  std::string folder;
  s_.Db.GetSubsetsFolder(folder);
  EXPECT_EQ(TQueue(folder + "/last_browser.sub", false).Count(), 2);
  EXPECT_FALSE(std::filesystem::exists(folder + "/prev_browser.sub"));

  TBrowser all(s_.Db, bkElements, DefaultBrowserColumns());
  all.Open({});
  // The root and three added elements make 4. Opening this second browser moved the earlier set of
  // 2 to prev_browser.sub, which did not exist after the first.
  EXPECT_EQ(TQueue(folder + "/last_browser.sub", false).Count(), 4);
  EXPECT_EQ(TQueue(folder + "/prev_browser.sub", false).Count(), 2);
  EXPECT_EQ(TQueue(folder + "/last_all.sub", false).Count(), 4);

  // A random review takes another row.
  grid.SetCurrentRow(0);
  // With only two rows, leaving row 0 can only lead to row 1, so the random choice has a fixed
  // result.
  b.RandomReview();
  EXPECT_EQ(grid.Row, 1);
  b.GoToSelected();
  EXPECT_EQ(elWind_.Shown.back(), b1);
  (void)a;
}

}  // namespace
}  // namespace kv
