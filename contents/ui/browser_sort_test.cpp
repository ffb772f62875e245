#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "collection/database.h"
#include "contents/browser_sort.h"
#include "contents/contents_fixture.h"
#include "contents/contents_install.h"
#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "foundation/clock.h"
#include "foundation/codecs.h"
#include "foundation/queue.h"
#include "foundation/rounding.h"
#include "registries/registry.h"
#include "registries/registry_factory.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

// What one element of the sorting fixture holds.
struct TSortRecord {
  const char* Title;
  TElementType Type;
  double Ordinal;
  uint16_t Interval;
  uint8_t Repetitions, Lapses;
  int16_t LastRepetition;
  uint8_t ForgettingIndex, Postpones;
  uint16_t AFactor, UFactor;
};

// Five memorized elements whose fields put them in a different order for
// every key. The collection's default forgetting index is 12.
constexpr TSortRecord kSortRecords[] = {
    //  title      type     ord   intrv reps laps last  FI  post  AF    UF
    {"delta", etItem, 3.5, 10, 4, 0, 8, 0, 2, 2500, 3000},
    {"alpha", etItem, 0.25, 40, 6, 3, 2, 15, 0, 1800, 1500},
    {"echo", etTopic, 5e7, 5, 2, 1, 50, 5, 4, 3000, 2200},
    {"charlie", etItem, 7, 30, 3, 5, 4, 20, 1, 4200, 2600},
    {"bravo", etTask, 1.5, 20, 1, 2, 1, 8, 3, 2100, 5000},
};

class BrowserSorting : public ::testing::Test {
 protected:
  BrowserSorting() {
    EXPECT_TRUE(s_.Open());
    BrowserColumns = DefaultBrowserColumns();
    UserLevel = ulMiddle;
    s_.Db.DataRecord.DefaultForgettingIndex = 12;
    for (const TSortRecord& k : kSortRecords) {
      const int32_t e = s_.AddElement(k.Type, 1, k.Title);
      TItemInfo r = s_.Db.GetItemInfo(e);
      r.Status = esMemorized;
      r.FirstGrade = 4;
      r.Ordinal = DoubleToReal48(k.Ordinal);
      r.Interval = k.Interval;
      r.Repetitions = k.Repetitions;
      r.Lapses = k.Lapses;
      r.LastRepetition = k.LastRepetition;
      r.ForgettingIndex = k.ForgettingIndex;
      r.Postpones = k.Postpones;
      r.AFactor = k.AFactor;
      r.UFactor = k.UFactor;
      s_.Db.SetItemInfo(e, r);
      e_.push_back(e);
    }
    // The browser lists them out of every order.
    std::string folder;
    s_.Db.GetSubsetsFolder(folder);
    std::filesystem::create_directories(folder);
    TQueue file("", false);
    for (int i : {2, 0, 4, 1, 3}) file.Add(e_[static_cast<size_t>(i)], true);
    TBrowserParameters p;
    p.SubsetFile = folder + "/scrambled.sub";
    EXPECT_TRUE(file.SaveToFile(p.SubsetFile));
    windows_.OpenBrowser(bkSubset, p);
    form_ = windows_.Browser(bkSubset);
    EXPECT_NE(form_, nullptr);
    // Wide enough for every column's header to be clicked.
    if (form_ != nullptr) form_->resize(1000, 400);
    QApplication::setActiveWindow(form_);
  }
  ~BrowserSorting() override {
    windows_.CloseBrowsers();
    QApplication::processEvents();
    UserLevel = level_;
    CollectionAccess = access_;
    BrowserColumns = DefaultBrowserColumns();
  }

  std::vector<int32_t> Rows() {
    std::vector<int32_t> rows;
    for (int32_t r = 1; r <= form_->Engine().ElementCount(); ++r) rows.push_back(form_->Engine().ElementAtRow(r));
    return rows;
  }
  std::vector<int32_t> Order(std::initializer_list<int> indexes) {
    std::vector<int32_t> out;
    for (int i : indexes) out.push_back(e_[static_cast<size_t>(i)]);
    return out;
  }
  // The context menu's action of that caption, in the sort submenu.
  QAction* SortItem(const QString& caption) {
    for (QAction* top : form_->PopupMenu1->actions())
      if (top->menu() != nullptr && top->text() == "S&ort")
        for (QAction* a : top->menu()->actions())
          if (a->text() == caption) return a;
    return nullptr;
  }
  // A click on the header of the column that bears the text.
  void ClickHeader(const char* text) {
    QHeaderView* header = form_->StringGrid1->horizontalHeader();
    for (int logical = 0; logical < BrowserColumnCount; ++logical)
      if (form_->Engine().Model().Header(logical) == text) {
        const QPoint at(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        return;
      }
    FAIL() << "no column " << text;
  }
  // The displayed element number of a row, as the user reads it.
  int32_t ShownNumber(int row) {
    for (int c = 0; c < BrowserColumnCount; ++c)
      if (form_->Engine().Model().Header(c) == "ElNo")
        return form_->StringGrid1->model()->index(row, c).data().toInt();
    return 0;
  }

  const TUserLevel level_ = UserLevel;
  const TAccessMode access_ = CollectionAccess;
  TRegistryFactory factory_;  // a real text registry: titles in name order
  testing::TScratchCollection s_{0, &factory_};
  TContentsServices contents_;
  TSeamGuard<IContentsServices> contentsGuard_{ContentsSeam, &contents_};
  testing::TShownElements elWind_;
  TSeamGuard<IElementWindowServices> elWindGuard_{ElementWindowSeam, &elWind_};
  TBrowserWindows windows_{s_.Db};
  std::vector<int32_t> e_;
  TBrowserForm* form_ = nullptr;
};

TEST_F(BrowserSorting, EveryMenuItemSortsByItsKeyLargestFirst) {
  ASSERT_NE(form_, nullptr);
  struct Case {
    const char* Caption;
    std::vector<int> Order;  // indexes into kSortRecords, first row first
  };
  const Case cases[] = {
      {"By &title", {1, 4, 3, 0, 2}},               // alpha, bravo, charlie, delta, echo
      {"By element number", {4, 3, 2, 1, 0}},
      {"By ordinal number", {2, 3, 0, 4, 1}},       // 5e7 counts as 1,000,000
      {"By repetitions", {1, 0, 3, 2, 4}},
      {"By forgetting", {3, 1, 4, 2, 0}},           // lapses 5, 3, 2, 1, 0
      {"By last repetition", {2, 0, 3, 1, 4}},
      {"By next repetition", {2, 1, 3, 4, 0}},      // 55, 42, 34, 21, 18
      {"By forgetting index", {3, 1, 0, 4, 2}},     // 20, 15, default 12, 8, 5
      {"By postpone count", {2, 4, 0, 3, 1}},
      {"By A-Factor", {3, 2, 0, 4, 1}},
      {"By U-Factor", {4, 0, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Caption);
    QAction* item = SortItem(c.Caption);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    form_->SetCurrentRow(3);
    QApplication::processEvents();
    ASSERT_EQ(elWind_.Current, Rows()[3]);
    item->trigger();
    QApplication::processEvents();
    std::vector<int32_t> expected;
    for (int i : c.Order) expected.push_back(e_[static_cast<size_t>(i)]);
    EXPECT_EQ(Rows(), expected);
    // What the grid shows follows the new order; row 1 is selected and
    // the element window shows its element.
    EXPECT_EQ(ShownNumber(0), expected.front());
    EXPECT_EQ(ShownNumber(4), expected.back());
    EXPECT_EQ(form_->CurrentRow(), 0);
    EXPECT_EQ(elWind_.Current, expected.front());
  }
  // Menu sorts never touch the header's directions.
  for (const TBrowserColumn& column : BrowserColumns) EXPECT_EQ(column.Descending, 0) << column.Name;

  if (const char* shot = std::getenv("KV_SHOT_BROWSER_SORT")) {
    // The window with its context menu and the sort submenu beside it.
    QMenu* sort = nullptr;
    for (QAction* top : form_->PopupMenu1->actions())
      if (top->text() == "S&ort") sort = top->menu();
    ASSERT_NE(sort, nullptr);
    form_->PopupMenu1->popup(QPoint(0, 0));
    sort->popup(QPoint(0, 0));
    QApplication::processEvents();
    const QPixmap window = form_->grab(), menu = form_->PopupMenu1->grab(), items = sort->grab();
    QPixmap all(window.width() + menu.width() + items.width(), std::max({window.height(), menu.height(), items.height()}));
    all.fill(Qt::darkGray);
    QPainter paint(&all);
    paint.drawPixmap(0, 0, window);
    paint.drawPixmap(window.width(), 0, menu);
    paint.drawPixmap(window.width() + menu.width(), 0, items);
    paint.end();
    all.save(shot);
    sort->hide();
    form_->PopupMenu1->hide();
  }
}

TEST_F(BrowserSorting, MeasuredKeysFollowTheCollectionsMeasures) {
  ASSERT_NE(form_, nullptr);
  // Difficulty and delay are the collection's own measures; type is the
  // state image: task 7, memorized topic 4, memorized item 1.
  std::map<int32_t, double> difficulty, delay, type;
  for (int32_t e : e_) {
    const TItemInfo r = s_.Db.GetItemInfo(e);
    int32_t days = 0;
    double recall = 0;
    difficulty[e] = static_cast<double>(RoundHalfEven(TDatabase::GetDifficulty(r) * 100));
    delay[e] = static_cast<double>(RoundHalfEven(s_.Db.GetElementDelay(r, days, recall) * 100));
    type[e] = r.ElementType == etTask ? 7 : r.ElementType == etTopic ? 4 : 1;
  }
  struct Case {
    const char* Caption;
    std::map<int32_t, double>* Keys;
  };
  for (const Case& c : {Case{"By difficulty", &difficulty}, Case{"By delay", &delay}, Case{"By type", &type}}) {
    SCOPED_TRACE(c.Caption);
    std::vector<double> values;
    for (const auto& [e, v] : *c.Keys) values.push_back(v);
    std::sort(values.begin(), values.end());
    ASSERT_GE(std::unique(values.begin(), values.end()) - values.begin(), 3) << "keys too alike to show an order";
    SortItem(c.Caption)->trigger();
    QApplication::processEvents();
    const std::vector<int32_t> rows = Rows();
    ASSERT_EQ(rows.size(), e_.size());
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_GE((*c.Keys)[rows[i - 1]], (*c.Keys)[rows[i]]) << "row " << i;
  }
}

TEST_F(BrowserSorting, HeaderClicksAlternateTheDirectionOfTheirColumn) {
  ASSERT_NE(form_, nullptr);
  const std::vector<int32_t> most = Order({1, 0, 3, 2, 4}), fewest = Order({4, 2, 3, 0, 1});
  // "Reps": most repetitions first, then fewest, then most again.
  ClickHeader("Reps");
  EXPECT_EQ(Rows(), most);
  ClickHeader("Reps");
  EXPECT_EQ(Rows(), fewest);
  ClickHeader("Reps");
  EXPECT_EQ(Rows(), most);
  EXPECT_EQ(form_->CurrentRow(), 0);

  // Each column keeps its own direction: "Intrv" starts with the longest.
  ClickHeader("Intrv");
  EXPECT_EQ(Rows(), Order({1, 3, 4, 0, 2}));
  // The interval has a header but no menu item; the title ascends first.
  ClickHeader("Title");
  EXPECT_EQ(Rows(), Order({1, 4, 3, 0, 2}));
  ClickHeader("Title");
  EXPECT_EQ(Rows(), Order({2, 0, 3, 4, 1}));

  // A menu sort between two clicks leaves the direction alone.
  ClickHeader("Laps");
  SortItem("By forgetting")->trigger();
  ClickHeader("Laps");
  EXPECT_EQ(Rows(), Order({0, 2, 4, 1, 3}));

  // "Sel" and "No" do not sort.
  const std::vector<int32_t> before = Rows();
  ClickHeader("Sel");
  ClickHeader("No");
  EXPECT_EQ(Rows(), before);
}

TEST_F(BrowserSorting, AMovedColumnSortsByItsHeaderAndNewPlace) {
  ASSERT_NE(form_, nullptr);
  QHeaderView* header = form_->StringGrid1->horizontalHeader();
  // "UF", the last column, moved next to "No": sorting follows the header
  // text, and the direction belongs to the place.
  header->moveSection(BrowserColumnCount - 1, 2);
  BrowserColumns[2].Descending = 1;
  ClickHeader("UF");
  EXPECT_EQ(Rows(), Order({1, 2, 3, 0, 4}));  // smallest U-Factor first
  EXPECT_EQ(BrowserColumns[2].Descending, 0);
  EXPECT_EQ(BrowserColumns[BrowserColumnCount - 1].Descending, 0);
}

TEST_F(BrowserSorting, AHeaderClickThatEndsADragDoesNotSort) {
  ASSERT_NE(form_, nullptr);
  QHeaderView* header = form_->StringGrid1->horizontalHeader();
  int logical = 0;
  while (form_->Engine().Model().Header(logical) != "Reps") ++logical;
  const int x = header->sectionViewportPosition(logical) + 4, y = header->height() / 2;
  const std::vector<int32_t> before = Rows();
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(x, y));
  for (int i = 1; i <= 5; ++i) QTest::mouseMove(header->viewport(), QPoint(x + i, y));
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(x + 5, y));
  QApplication::processEvents();
  EXPECT_EQ(Rows(), before);
  // The next plain click sorts.
  ClickHeader("Reps");
  EXPECT_EQ(Rows(), Order({1, 0, 3, 2, 4}));
}

TEST_F(BrowserSorting, RandomizeShufflesTheSetAndSelectsRowOne) {
  ASSERT_NE(form_, nullptr);
  TSeededRandom random(7);
  TSeamGuard<IRandom> randomGuard(RandomSeam, &random);
  SortItem("By element number")->trigger();
  const std::vector<int32_t> sorted = Rows();
  form_->SetCurrentRow(4);
  ASSERT_NE(form_->RandomBtn, nullptr);
  QTest::mouseClick(form_->RandomBtn, Qt::LeftButton);
  QApplication::processEvents();
  std::vector<int32_t> shuffled = Rows();
  EXPECT_NE(shuffled, sorted);
  EXPECT_EQ(form_->CurrentRow(), 0);
  EXPECT_EQ(elWind_.Current, shuffled.front());
  std::sort(shuffled.begin(), shuffled.end());
  EXPECT_EQ(shuffled, Order({0, 1, 2, 3, 4}));
  // Ctrl+Shift+F11 shuffles as well.
  const std::vector<int32_t> once = Rows();
  QTest::keyClick(form_->StringGrid1, Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::processEvents();
  EXPECT_NE(Rows(), once);
}

TEST_F(BrowserSorting, SortingNeedsASetButNoWriteAccess) {
  ASSERT_NE(form_, nullptr);
  CollectionAccess = amReadOnly;
  form_->RefreshCommands();
  QAction* byTitle = SortItem("By &title");
  ASSERT_NE(byTitle, nullptr);
  EXPECT_TRUE(byTitle->isEnabled());
  EXPECT_TRUE(form_->Action(TBrowserCommand::Randomize)->isEnabled());
  byTitle->trigger();
  EXPECT_EQ(Rows(), Order({1, 4, 3, 0, 2}));

  // Without a set nothing is offered.
  TBrowserCommandContext none = form_->Engine().CommandContext();
  none.HasSet = false;
  for (TBrowserCommand c : {TBrowserCommand::SortByTitle, TBrowserCommand::SortByUFactor, TBrowserCommand::Randomize})
    EXPECT_FALSE(BrowserCommandState(c, none).Enabled);
}

TEST_F(BrowserSorting, AnEmptySetHasNothingToSort) {
  ASSERT_NE(form_, nullptr);
  std::string folder;
  s_.Db.GetSubsetsFolder(folder);
  TBrowserParameters p;
  p.SubsetFile = folder + "/none.sub";
  windows_.OpenBrowser(bkSubset, p);
  form_ = windows_.Browser(bkSubset);
  ASSERT_NE(form_, nullptr);
  ASSERT_EQ(form_->Engine().ElementCount(), 0);
  s_.Box.Clear();
  SortItem("By repetitions")->trigger();
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{"Nothing to sort"});
  EXPECT_EQ(form_->Engine().ElementCount(), 0);
}

// The keys themselves, where the window cannot show them apart.
TEST_F(BrowserSorting, TitlesSortByTheNameIndexWhateverTheRegistryShowsOrHasInMemory) {
  ASSERT_NE(form_, nullptr);
  auto& texts = dynamic_cast<TRegistry&>(*s_.Db.GetRegistry(rkText));
  const std::vector<int32_t> byName = Order({1, 4, 3, 0, 2});
  // The registry shows a subset of one of the titles.
  texts.StoreSubset(1, {texts.PositionAtIndex(1)});
  texts.SetSubset(1);
  SortItem("By forgetting")->trigger();
  ASSERT_NE(Rows(), byName);
  SortItem("By &title")->trigger();
  EXPECT_EQ(Rows(), byName);
  EXPECT_TRUE(s_.Box.Errors().empty()) << s_.Box.Errors().front();
  // An index not in memory is read from its file, and stays out of memory.
  texts.SetSubset(0);
  texts.SaveIndexes();
  texts.UnloadMembers(0);
  SortItem("By forgetting")->trigger();
  SortItem("By &title")->trigger();
  EXPECT_EQ(Rows(), byName);
  EXPECT_FALSE(texts.SubsetLoaded(0));
  EXPECT_TRUE(s_.Box.Errors().empty()) << s_.Box.Errors().front();
}

TEST_F(BrowserSorting, TitlesOutsideTheIndexComeFirstAndStrayNumbersLast) {
  TQueue set("", false), keys("", false);
  const int32_t untitled = s_.AddElement(etItem, 1);
  for (int32_t e : {e_[0], untitled, s_.Db.GetElementCount() + 5, 0}) set.Add(e, true);
  ComputeBrowserSortKeys(s_.Db, set, TBrowserSortKey::Title, keys);
  ASSERT_EQ(keys.Count(), 4);
  EXPECT_GT(keys.GetItem(2), keys.GetItem(1));
  EXPECT_EQ(keys.GetItem(3), INT32_MIN);
  EXPECT_EQ(keys.GetItem(4), INT32_MIN);
}

}  // namespace
}  // namespace kv
