// The element parameters dialog in the running program: opened from the
// main window's Tools menu and by the element window's key, its changes
// reach the schedule, the element record, the element data window and the
// element window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "collection/database.h"
#include "collection/task_record.h"
#include "foundation/conversions.h"
#include "collection/ui/rep_history_form.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/element_pars_dialog.h"
#include "contents/ui/interval_dialog_form.h"
#include "contents/ui/params_form.h"
#include "element_window/ui/el_wind_form.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/widget_input.h"

namespace kv {
namespace {

using testing::MainWindow;
using testing::TProgram;
using testing::WhenModalDialog;

// The value the element data window shows in the row of the caption.
std::string DataRow(TParamsForm& data, const char* caption) {
  QTableWidget* grid = data.StringGrid1;
  // Cells never filled are null in a QTableWidget, hence the test before text(). A caption not
  // found gives "?", which fails the caller's comparison visibly instead of crashing.
  for (int row = 0; row < grid->rowCount(); ++row)
    if (grid->item(row, 0) && grid->item(row, 0)->text() == caption) return grid->item(row, 1)->text().toStdString();
  return "?";
}

bool InChain(TDatabase& db, int32_t day, int32_t element) {
  // The count bounds the walk, so a chain that loops back on itself still ends. An element beyond
  // the first 1000 counts as absent.
  for (int32_t e = db.GetFirstScheduledElement(day), n = 0; e > 0 && n < 1000; e = db.GetNextScheduledElement(e), ++n)
    if (e == element) return true;
  return false;
}

// Prepares the item that the interval and title tests edit. The task test makes an element of its
// own, as it has to change the type first.
class ElementParametersWindow : public MainWindow {
 protected:
  // A memorized item with a five-day interval, shown in the element window,
  // with the element data window open.
  int32_t ShowMemorizedItem(TProgram& p) {
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
    p.Key(Qt::Key_A, Qt::AltModifier);
    const int32_t item = p.Window->Engine().ElementNo;
    // An item that is already memorized keeps its interval, so callers read the interval from the
    // record instead of assuming 5. EXPECT is used because ASSERT cannot return from a function
    // with a result.
    if (!p.Db().IsMemorized(item)) {
      EXPECT_TRUE(p.Db().CommitElement(item, 5, true));
    }
    // Visited again after the commit, so that the windows show the item as memorized.
    p.Window->Engine().GoToElement(item);
    p.ClickMenu({"MITools", "MIElementData"});
    return item;
  }
};

TEST_F(ElementParametersWindow, ANewIntervalReachesTheScheduleAndTheElementData) {
  TProgram p(Settings(), Bus);
  p.Start();
  const int32_t item = ShowMemorizedItem(p);
  TDatabase& db = p.Db();
  TParamsForm& data = p.Main.ContentsWindows().Params();
  const int32_t today = db.GetToday();
  const TItemInfo before = db.GetItemInfo(item);
  // The day whose chain holds the item: a last repetition on day 100 with an interval of 5 makes
  // it due on day 105.
  const int32_t interval = before.Interval, due = before.LastRepetition + interval;
  ASSERT_EQ(DataRow(data, "Interval"), std::to_string(interval) + " day(s)");
  ASSERT_TRUE(InChain(db, due, item));

  // The handler is set before the menu click, since the click does not return until the modal
  // dialog closes. The date dialog's handler is nested for the same reason.
  WhenModalDialog<TElementParsDlg>([&](TElementParsDlg& dlg) {
    EXPECT_EQ(dlg.IntervalEdit->text().toStdString(), std::to_string(interval));
    EXPECT_TRUE(dlg.AFactorEdit->isReadOnly());  // an item's
    testing::Screenshot(dlg, "element-parameters");
    // The date dialog: 4000 days ahead, held to 3000.
    WhenModalDialog<TGetIntervalDlg>([](TGetIntervalDlg& date) {
      testing::Type(date.IntervalEdit, "4000");
      QTest::keyClick(date.IntervalEdit, Qt::Key_Return);
      QTest::mouseClick(date.OkButton, Qt::LeftButton);
    });
    QTest::mouseClick(dlg.DateButton, Qt::LeftButton);
    // The interval counts from the last repetition, not from today: with today 100 and the last
    // repetition on day 98, the new interval is 3100 - 98 = 3002.
    EXPECT_EQ(dlg.IntervalEdit->text().toStdString(), std::to_string(today + 3000 - before.LastRepetition));
    QTest::mouseClick(dlg.OkButton, Qt::LeftButton);
  });
  p.ClickMenu({"MITools", "MIElementParameters"});
  QApplication::processEvents();  // the posted element change

  const TItemInfo r = db.GetItemInfo(item);
  EXPECT_EQ(+r.LastRepetition + r.Interval, today + 3000);
  // Both chains are checked, because an item added to the new day but left in the old one would be
  // scheduled twice.
  EXPECT_FALSE(InChain(db, due, item));
  EXPECT_TRUE(InChain(db, today + 3000, item));
  EXPECT_EQ(DataRow(data, "Interval"), std::to_string(r.Interval) + " day(s)");
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}

TEST_F(ElementParametersWindow, TheElementWindowKeyEditsTitleAndForgettingIndex) {
  TProgram p(Settings(), Bus);
  p.Start();
  const int32_t item = ShowMemorizedItem(p);
  WhenModalDialog<TElementParsDlg>([](TElementParsDlg& dlg) {
    EXPECT_EQ(dlg.focusWidget(), dlg.OrdinalEdit);  // an item's first edit
    // "&History" shows the element's repetitions over the dialog.
    dlg.HistoryButton->click();
    TRepHistoryForm* history = TRepHistoryForm::Instance();
    EXPECT_NE(history, nullptr);
    // A plain if instead of an ASSERT, which would leave the handler with the modal dialog still
    // open.
    if (history) {
      EXPECT_EQ(history->parentWidget(), &dlg);
      EXPECT_GE(history->StringGrid1->rowCount(), 2);  // Next and the memorizing
      history->close();
    }
    // The 2 is meant to be refused: it becomes 3, with the message compared below. It is typed
    // before the title because Return there applies the whole dialog.
    testing::Type(dlg.FIEdit, "2");
    testing::Type(dlg.TitleEdit, "Rivers of Peru");
    QTest::keyClick(dlg.TitleEdit, Qt::Key_Return);  // applies
  });
  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  // Keys go to the focused widget, as they would from a person; without one the window itself
  // takes them.
  QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : p.Window.get();
  QTest::keyClick(at, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::processEvents();

  EXPECT_EQ(p.Db().GetTitleText(item), "Rivers of Peru");
  // The unary plus promotes the field to a plain int, handing the macro a value instead of a
  // reference into the record.
  EXPECT_EQ(+p.Db().GetItemInfo(item).ForgettingIndex, 3);
  EXPECT_EQ(Box.Errors(), std::vector<std::string>{"Wrong forgetting index: 2\r\nChanged to: 3"});
  EXPECT_EQ(DataRow(p.Main.ContentsWindows().Params(), "Forgetting index"), "3%");
  EXPECT_NE(p.Window->windowTitle().toStdString().find("Rivers of Peru"), std::string::npos);
  EXPECT_TRUE(p.Close());
}

TEST_F(ElementParametersWindow, ATaskOpensOnItsTaskPageAndOkWritesItsTasklist) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.Key(Qt::Key_A, Qt::AltModifier);  // a new item
  TDatabase& db = p.Db();
  const int32_t element = p.Window->Engine().ElementNo;
  ASSERT_NE(element, 0);
  db.ChangeElementType(element, etTask, false, true);
  // Zero stands for no task, so the check after the call shows that the type change really made
  // one.
  int32_t task = 0, tasklist = 0;
  db.GetTaskData(element, task, tasklist);
  ASSERT_NE(task, 0);
  p.Window->Engine().GoToElement(element);

  WhenModalDialog<TElementParsDlg>([](TElementParsDlg& dlg) {
    EXPECT_EQ(dlg.Pages->currentWidget(), dlg.TaskPage);
    testing::Type(dlg.ValueEdit, "40");
    testing::Type(dlg.TimeEdit, "8");
    // Return in this field recalculates without closing the dialog: value 40 over time 8 gives
    // priority 5.
    QTest::keyClick(dlg.TimeEdit, Qt::Key_Return);  // recalculates
    EXPECT_EQ(dlg.PriorityEdit->text().toStdString(), "5");
    QTest::mouseClick(dlg.OkButton, Qt::LeftButton);
  });
  p.ClickMenu({"MITools", "MIElementParameters"});
  QApplication::processEvents();

  // Zeroed first, so a read that fills nothing fails the comparisons instead of leaving chance
  // values.
  TTaskRecord r{};
  db.ReadTaskInfo(tasklist, task, r);
  EXPECT_EQ(+r.Value, 40);
  EXPECT_EQ(+r.Time, 8);
  // The priority is also written to the element's ordinal, a Real48 that needs converting; 5 is
  // exact in both formats.
  EXPECT_DOUBLE_EQ(Real48ToDouble(db.GetItemInfo(element).Ordinal), 5);
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}

}  // namespace
}  // namespace kv
