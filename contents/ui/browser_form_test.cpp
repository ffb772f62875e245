/*
 * Drives real browser windows over a scratch collection, from opening a kind of browser down to
 * the text in its cells. The fixture prepares a small collection with known due days and puts
 * substitutes behind the service seams, so that a test can read which elements were shown. Input
 * is sent as simulated keys and clicks; because the form posts part of its work, the tests run the
 * event loop before looking at the result. User level, filter and columns are globals, which the
 * fixture sets before each of its tests and puts back afterwards.
 */
#include "contents/ui/browser_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "collection/database.h"
#include "contents/contents_fixture.h"
#include "contents/contents_install.h"
#include "contents/element_filter.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/element_filter_form.h"
#include "foundation/element_window_services.h"
#include "foundation/shell_services.h"
#include "registries/registry_factory.h"
#include "testing/scratch_collection.h"
#include "testing/widget_input.h"

namespace kv {
namespace {

using testing::TShownElements;

// The order of the members matters: the collection comes before the windows that use it, and each
// service before the guard that installs it, so they are torn down in reverse.
class BrowserWindow : public ::testing::Test {
 protected:
  BrowserWindow() {
    EXPECT_TRUE(s_.Open());  // today is learning day 11
    // Moving the first day back by 10 turns day 1 into day 11. The cached today is zeroed because
    // the day it depends on has moved.
    s_.Db.DataRecord.FirstDay -= 10;
    s_.Db.TodayCache = 0;
    CurrentFilter = DefaultCurrentFilter();
    BrowserColumns = DefaultBrowserColumns();
    // A level above basic, so the form shows its header, tool bar and full set of columns.
    UserLevel = ulMiddle;
    // Items memorized on day 1 with intervals 3, 6, 9, ...: the first three
    // are due by today, the others later; a pending topic.
    for (int i = 1; i <= 6; ++i) {
      const int32_t e = s_.AddElement(etItem, 1, "Item " + std::to_string(i));
      TItemInfo r = s_.Db.GetItemInfo(e);
      r.Status = esMemorized;
      r.Repetitions = 2;
      r.LastRepetition = 1;
      r.Interval = static_cast<uint16_t>(3 * i);
      r.AFactor = 2500;
      r.UFactor = 2000;
      s_.Db.SetItemInfo(e, r);
      // The due days are 4, 7, 10, 13, 16 and 19. Up to day 11 that makes three items.
      s_.Db.ScheduleElement(e, 1 + 3 * i);
      items_.push_back(e);
    }
    topic_ = s_.AddPendingElement(etTopic);
  }
  // The globals outlive the fixture, so later tests would otherwise inherit a changed level or
  // column order.
  ~BrowserWindow() override {
    UserLevel = level_;
    CurrentFilter = DefaultCurrentFilter();
    BrowserColumns = DefaultBrowserColumns();
  }
  // Fetches a browser that is already open and makes it the active window, so that focus and keys
  // reach it. The result is null when no browser of that kind is open.
  TBrowserForm* Open(TBrowserKind kind) {
    TBrowserForm* form = windows_.Browser(kind);
    if (form != nullptr) QApplication::setActiveWindow(form);
    return form;
  }
  // Looks the column up by its header, because its index depends on the stored layout. An unknown
  // header gives "?", which makes the comparison fail visibly.
  std::string Cell(TBrowserForm* f, int row, const char* header) {
    for (int c = 0; c < BrowserColumnCount; ++c)
      if (f->Engine().Model().Header(c) == header)
        return f->StringGrid1->model()->index(row, c).data().toString().toStdString();
    return "?";
  }

  // Initialised before the constructor's body changes the level, so it holds the value to restore.
  const TUserLevel level_ = UserLevel;
  testing::TScratchCollection s_;
  TContentsServices contents_;
  TSeamGuard<IContentsServices> contentsGuard_{ContentsSeam, &contents_};
  TShownElements elWind_;
  TSeamGuard<IElementWindowServices> elWindGuard_{ElementWindowSeam, &elWind_};
  TBrowserWindows windows_{s_.Db};
  std::vector<int32_t> items_;
  int32_t topic_ = 0;
};

TEST_F(BrowserWindow, AllOutstandingAndFiltered) {
  windows_.OpenBrowser(bkElements, {});
  TBrowserForm* all = Open(bkElements);
  ASSERT_NE(all, nullptr);
  EXPECT_TRUE(all->isVisible());
  // The root, six items and the topic.
  EXPECT_EQ(all->windowTitle(), "Elements (8 elements)");
  EXPECT_TRUE(all->SynchButton->isChecked());
  // The open kinds form a bit set, so comparing the whole value also shows that no other kind is
  // open.
  EXPECT_EQ(windows_.OpenBrowserKinds(), 1u << bkElements);

  // Walking the rows shows each element in the element window, starting
  // with the first row (the root).
  all->StringGrid1->setFocus();
  // Moves from row 0 to row 1, the first item. The leading 1 in the expected list is the root,
  // shown on opening.
  QTest::keyClick(all->StringGrid1, Qt::Key_Down);
  QApplication::processEvents();  // the element window changes after the grid's event
  EXPECT_EQ(elWind_.Shown, (std::vector<int32_t>{1, items_[0]}));
  QTest::keyClick(all->StringGrid1, Qt::Key_End);
  QApplication::processEvents();
  EXPECT_EQ(elWind_.Shown.back(), topic_);
  EXPECT_EQ(Cell(all, 7, "Type"), "Topic");
  EXPECT_EQ(Cell(all, 7, "Reps"), "-");

  // The outstanding elements of the first workload day to today; the all
  // browser closes.
  TBrowserParameters days;
  // Days 1 to 11 take in the items due on days 4, 7 and 10.
  days.FromDay = 1;
  days.ToDay = 11;
  windows_.OpenBrowser(bkOutstandingDays, days);
  QApplication::processEvents();
  EXPECT_EQ(windows_.Browser(bkElements), nullptr);
  TBrowserForm* due = Open(bkOutstandingDays);
  ASSERT_NE(due, nullptr);
  EXPECT_EQ(windows_.OpenBrowserKinds(), 1u << bkOutstandingDays);
  EXPECT_EQ(due->Engine().ElementCount(), 3);
  EXPECT_EQ(due->windowTitle().toStdString(),
            "Outstanding: " + s_.Db.DayToString(1) + "-" + s_.Db.DayToString(11) + " (3 elements)");

  // The filter asks first; its result is the filtered browser.
  QTimer::singleShot(0, [] {
    // Runs inside the modal dialog's own event loop. The timer has to be set beforehand, because
    // OpenBrowser does not return until the dialog is closed.
    auto* dialog = qobject_cast<TElementFilterForm*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // Limits of 9 and 15 keep the items with intervals 9, 12 and 15, which are the three elements
    // expected below, with 9 in the first row.
    testing::Type(dialog->MinEdits[fcInterval], "9");
    testing::Type(dialog->MaxEdits[fcInterval], "15");
    testing::Tick(dialog->Boxes[fbTopic]);
    QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
  });
  windows_.OpenBrowser(bkFiltered, {});
  QApplication::processEvents();
  TBrowserForm* filtered = Open(bkFiltered);
  ASSERT_NE(filtered, nullptr);
  EXPECT_EQ(filtered->windowTitle(), "Filtered elements (3 elements)");
  EXPECT_EQ(Cell(filtered, 0, "Intrv"), "9");
  EXPECT_EQ(windows_.Browser(bkOutstandingDays), nullptr);

  // Cancelling the filter opens nothing and leaves the browser as it was.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TElementFilterForm*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
  });
  windows_.OpenBrowser(bkLeeches, {});
  EXPECT_EQ(windows_.OpenBrowserKinds(), 1u << bkFiltered);
  // Saves a picture of the window when the environment variable names a file; otherwise nothing is
  // written.
  if (const char* shot = std::getenv("KV_SHOT_BROWSER")) filtered->grab().save(shot);
  windows_.CloseBrowsers();
  QApplication::processEvents();
  EXPECT_EQ(windows_.OpenBrowserKinds(), 0u);
}

TEST_F(BrowserWindow, MovedColumnsKeepTheirMeaningAndAreStored) {
  windows_.OpenBrowser(bkItems, {});
  TBrowserForm* form = Open(bkItems);
  ASSERT_NE(form, nullptr);
  QHeaderView* header = form->StringGrid1->horizontalHeader();
  // moveSection takes places on the screen, so the logical index is translated first. The move
  // signal stores the layout at once, which is why BrowserColumns can be checked without running
  // the event loop.
  header->moveSection(header->visualIndex(2), 0);  // "Title" to the front
  EXPECT_EQ(BrowserColumns[0].Name, "Title");
  EXPECT_EQ(BrowserColumns[1].Name, "Sel");
  EXPECT_EQ(Cell(form, 0, "Title"), "Item 1");
  windows_.CloseBrowsers();
  QApplication::processEvents();

  // The next browser has "Title" in front, and it still shows titles.
  windows_.OpenBrowser(bkItems, {});
  form = Open(bkItems);
  // In the new window the title is the model's own column 0 and not a moved one, because the model
  // takes its columns in the stored order.
  EXPECT_EQ(form->Engine().Model().Header(0), "Title");
  EXPECT_EQ(form->StringGrid1->model()->index(0, 0).data().toString(), "Item 1");

  // A beginner sees only the titles, without header or tool bar.
  UserLevel = ulBeginner;
  // Changing the level does not alter an open window by itself; this call applies it.
  form->SetupColumns();
  EXPECT_FALSE(form->StringGrid1->horizontalHeader()->isVisible());
  EXPECT_FALSE(form->SpeedBar->isVisible());
  int shown = 0;
  for (int c = 0; c < BrowserColumnCount; ++c) shown += form->StringGrid1->isColumnHidden(c) ? 0 : 1;
  EXPECT_EQ(shown, 1);
}

TEST_F(BrowserWindow, EmptySubsetFilesAreDeleted) {
  std::string folder;
  s_.Db.GetSubsetsFolder(folder);
  const std::string empty = folder + "/nothing.sub";
  // A file of zero length is a subset without elements. The call must return false, delete the
  // file, tell the user once and open no window.
  TTempFolder::Write(empty, "");
  EXPECT_FALSE(windows_.BrowseSubsetIfAny(empty));
  EXPECT_FALSE(std::filesystem::exists(empty));
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{"No elements found"});
  EXPECT_EQ(windows_.OpenBrowserKinds(), 0u);
}

// Browsing a collection whose text registry lost its member file (the
// rebuild declined): the titles show empty, and the damage was reported
// once as the collection opened, not once per title on the screen.
TEST(BrowserOfADamagedCollection, ShowsNoMessagePerTitle) {
  // Declared before the collection, which is given a pointer to it, so that it is destroyed later.
  TRegistryFactory factory;
  testing::TScratchCollection s(0, &factory);
  ASSERT_TRUE(s.Open());
  for (int i = 1; i <= 40; ++i) s.Db.SetTitleText(s.AddPendingElement(etTopic, 1), "Topic " + std::to_string(i));
  s.Close();
  // The file is cut to nothing while the collection is closed, so the damage is met on the next
  // opening.
  std::filesystem::resize_file(s.Folder.Path() / "scratch" / "registry" / "text.mem", 0);
  s.Box.Clear();
  // Queues a "no" for the question about the text registry. The box was cleared just before, so
  // the count at the end covers only what happens from this opening on.
  s.Box.Answer(mrNo, "text registry");
  ASSERT_TRUE(s.Open());
  CurrentFilter = DefaultCurrentFilter();
  BrowserColumns = DefaultBrowserColumns();
  TContentsServices contents;
  TSeamGuard<IContentsServices> contentsGuard{ContentsSeam, &contents};
  TShownElements elWind;
  TSeamGuard<IElementWindowServices> elWindGuard{ElementWindowSeam, &elWind};
  {
    // The inner scope destroys the windows while the collection and the seams are still in place,
    // and before the messages are counted.
    TBrowserWindows windows{s.Db};
    windows.OpenBrowser(bkElements, {});
    TBrowserForm* form = windows.Browser(bkElements);
    ASSERT_NE(form, nullptr);
    form->resize(800, 1200);
    form->grab();  // paints every title on the screen
    QApplication::processEvents();
    const auto* model = form->StringGrid1->model();
    // The root and 40 topics.
    ASSERT_EQ(model->rowCount(), 41);
    // Counts the title columns found; without the check after the loop, a missing header would let
    // the test pass with no title looked at.
    int titles = 0;
    for (int c = 0; c < BrowserColumnCount; ++c) {
      if (form->Engine().Model().Header(c) != "Title") continue;
      ++titles;
      for (int row = 1; row < model->rowCount(); ++row) EXPECT_EQ(model->index(row, c).data().toString(), "") << row;
    }
    EXPECT_EQ(titles, 1);
  }
  // The one message is the question asked on opening. No answer left waiting shows that the queued
  // "no" was used.
  EXPECT_EQ(s.Box.Shown().size(), 1u) << ::testing::PrintToString(s.Box.Texts());
  EXPECT_EQ(s.Box.PendingAnswers(), 0u);
}

}  // namespace
}  // namespace kv
