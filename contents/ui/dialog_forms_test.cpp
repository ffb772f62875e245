// The interval and date dialog, the element filter dialog and the element
// data window, driven through their widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <QToolButton>

#include "collection/database.h"
#include "collection/history_window.h"
#include "collection/ui/rep_history_form.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/element_filter_form.h"
#include "contents/ui/interval_dialog_form.h"
#include "contents/ui/params_form.h"
#include "foundation/collection_access.h"
#include "foundation/day_numbers.h"
#include "foundation/element_window_services.h"
#include "foundation/number_format.h"
#include "testing/scratch_collection.h"
#include "testing/widget_input.h"

namespace kv {
namespace {

using testing::Tick;
using testing::Type;

// Runs fn on the modal dialog once it is up.
template <class F>
void WhenModal(F fn) {
  // The zero timer fires only once an event loop runs, and the dialog's own exec() supplies that
  // loop. So call this before the call that opens the dialog: that call blocks, and anything
  // written after it would run too late. The ASSERT leaves the lambda alone, so when no dialog is
  // up fn is skipped and the test itself goes on.
  QTimer::singleShot(0, [fn] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    fn(modal);
  });
}

// Gives each test its own opened collection and the default filters. CurrentFilter and LeechFilter
// are globals that OK in the filter dialog rewrites, so they are reset both before a test and
// after it; otherwise one test's filter would leak into the next.
class DialogForms : public ::testing::Test {
 protected:
  DialogForms() {
    EXPECT_TRUE(s_.Open());
    CurrentFilter = DefaultCurrentFilter();
    LeechFilter = DefaultLeechFilter();
  }
  ~DialogForms() override {
    CurrentFilter = DefaultCurrentFilter();
    LeechFilter = DefaultLeechFilter();
  }
  testing::TScratchCollection s_;
};

TEST_F(DialogForms, IntervalDialogTypedAndClicked) {
  // The starting interval 500 lies above the upper bound, so the dialog opens at 365.
  TGetIntervalDlg dlg(TIntervalDialog(&s_.Db, 500, 1, 365));
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Interval [1..365]");
  EXPECT_EQ(dlg.IntervalEdit->text(), "365");
  // Fractions round to whole days: 12.6 becomes 13. Day 0 here is 1 March 2024, so 13 days lead to
  // 14 March and, the other way, 1 April gives 31. Enter in a field whose text changed only brings
  // the other fields into line; Enter with nothing changed closes the dialog.
  Type(dlg.IntervalEdit, "12.6");
  QTest::keyClick(dlg.IntervalEdit, Qt::Key_Return);  // applied
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.IntervalEdit->text(), "13");
  EXPECT_EQ(dlg.DateEdit->text().toStdString(), EnglishDateText(EncodeDate(2024, 3, 14)));
  EXPECT_EQ(dlg.Calendar->selectedDate(), QDate(2024, 3, 14));
  Type(dlg.DateEdit, "Apr 1, 2024");
  QTest::keyClick(dlg.DateEdit, Qt::Key_Return);
  EXPECT_EQ(dlg.IntervalEdit->text(), "31");
  QTest::keyClick(dlg.IntervalEdit, Qt::Key_Return);  // unchanged: closes with OK
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.Engine().Interval(), 31);
}

TEST_F(DialogForms, AskForIntervalAndDate) {
  int32_t interval = 500;
  WhenModal([](QWidget* w) {
    auto* dlg = static_cast<TGetIntervalDlg*>(w);
    Type(dlg->IntervalEdit, "20");
    QTest::mouseClick(dlg->OkButton, Qt::LeftButton);
  });
  EXPECT_TRUE(AskForInterval(&s_.Db, interval, 1, 365));
  EXPECT_EQ(interval, 20);

  WhenModal([](QWidget* w) { QTest::mouseClick(static_cast<TGetIntervalDlg*>(w)->CancelButton, Qt::LeftButton); });
  EXPECT_FALSE(AskForInterval(&s_.Db, interval, 1, 365));
  EXPECT_EQ(interval, 20);

  TDateTime date = EncodeDate(2024, 5, 1);
  WhenModal([](QWidget* w) {
    auto* dlg = static_cast<TGetIntervalDlg*>(w);
    // 1 May is 61 days after 1 March: 31 for March and 30 for April.
    EXPECT_EQ(dlg->IntervalEdit->text(), "61");
    Type(dlg->DateEdit, "May 10, 2024");
    QTest::keyClick(dlg->DateEdit, Qt::Key_Return);
    QTest::keyClick(dlg->DateEdit, Qt::Key_Return);
  });
  EXPECT_TRUE(AskForDate(&s_.Db, date));
  EXPECT_EQ(date, EncodeDate(2024, 5, 10));
}

TEST_F(DialogForms, IntervalBoundsInEitherOrderNeverAbort) {
  // Reversed bounds are read the other way round.
  int32_t interval = 500;
  WhenModal([](QWidget* w) {
    auto* dlg = static_cast<TGetIntervalDlg*>(w);
    EXPECT_EQ(dlg->windowTitle(), "Interval [1..365]");
    EXPECT_EQ(dlg->IntervalEdit->text(), "365");
    // 400 is above the upper bound, and OK cuts it to 365 instead of refusing it.
    Type(dlg->IntervalEdit, "400");
    QTest::mouseClick(dlg->OkButton, Qt::LeftButton);
  });
  EXPECT_TRUE(AskForInterval(&s_.Db, interval, 365, 1));
  EXPECT_EQ(interval, 365);
  // front() is evaluated only when the expectation fails, that is, when there is an error to
  // print; with an empty list it is not reached.
  EXPECT_TRUE(s_.Box.Errors().empty()) << s_.Box.Errors().front();

  // Bounds the dialog cannot offer: no dialog, the reason, nothing changed.
  interval = 7;
  // No WhenModal is queued, so a dialog opened here by mistake would block the test for good.
  EXPECT_FALSE(AskForInterval(&s_.Db, interval, 20000, 30000));
  EXPECT_EQ(interval, 7);
  EXPECT_EQ(s_.Box.Errors(), std::vector<std::string>{"Cannot get the interval data\r\n"
                                                      "No interval from 20000 to 30000 days can be chosen"});
}

TEST_F(DialogForms, FilterDialogTicksTypesAndSaves) {
  TElementFilterForm form(s_.Db, TFilterMode::Current);
  form.show();
  EXPECT_EQ(form.windowTitle(), "Element filter");
  EXPECT_TRUE(form.RangeBoxes[fcInterval]->isChecked());
  EXPECT_EQ(form.MinEdits[fcInterval]->text(), "100");
  EXPECT_FALSE(form.MinEdits[fcLapses]->isEnabled());
  // The click goes through the form's handler: the engine takes the tick, and the redrawn form
  // enables both edits and shows the maximum 100.
  Tick(form.RangeBoxes[fcLapses]);
  EXPECT_TRUE(form.MinEdits[fcLapses]->isEnabled());
  EXPECT_EQ(form.MaxEdits[fcLapses]->text(), "100");
  Type(form.MinEdits[fcLapses], "3");
  // These clicks flip the boxes: Topic goes off and Dismissed on, which is why the masks below
  // hold etItem alone and esMemorized with esDismissed.
  Tick(form.Boxes[fbTopic]);
  Tick(form.Boxes[fbDismissed]);
  form.FilterCombo->setEditText("Hard ones");
  QTest::mouseClick(form.OkButton, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(CurrentFilter.UseLap);
  EXPECT_EQ(CurrentFilter.LapMin, 3);
  EXPECT_EQ(CurrentFilter.Types, 1 << etItem);
  EXPECT_EQ(CurrentFilter.Statuses, (1 << esMemorized) | (1 << esDismissed));

  // A second form over the same database reads the filter names anew, so it also shows that OK on
  // the first form stored them.
  TElementFilterForm leech(s_.Db, TFilterMode::Leech);
  leech.show();
  EXPECT_EQ(leech.windowTitle(), "Leech Catcher");
  // For the leech filter the type is fixed: Item is ticked and the user cannot change it.
  EXPECT_FALSE(leech.Boxes[fbItem]->isEnabled());
  EXPECT_TRUE(leech.Boxes[fbItem]->isChecked());
  EXPECT_EQ(leech.FilterCombo->count(), 2);  // "Hard ones" and "Last used"
}

TEST_F(DialogForms, ElementDataWindowShowsAndEdits) {
  TParamsForm form(s_.Db);
  form.resize(900, 400);
  form.show();
  const int32_t e = s_.AddPendingElement();
  form.ShowElementData(e);
  EXPECT_EQ(form.windowTitle().toStdString(), s_.Db.ElementCaption(e));
  auto* grid = form.StringGrid1;
  EXPECT_EQ(grid->item(11, 0)->text(), "Type");
  EXPECT_EQ(grid->item(11, 1)->text(), "Pending Item");
  EXPECT_EQ(grid->item(2, 1)->background().color(), QColor(0, 255, 255));  // "[add: ..." on aqua

  // Typing into the ordinal's value cell and pressing Enter stores it.
  grid->setCurrentCell(8, 1);
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_F2);
  auto* editor = grid->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  Type(editor, "42");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the view commits the editor's text after the key
  EXPECT_EQ(grid->item(8, 1)->text(), "42.0");
  // A Real48 holds 42 exactly, so the comparison needs no tolerance.
  EXPECT_EQ(Real48ToDouble(s_.Db.GetItemInfo(e).Ordinal), 42.0);
  if (const char* shot = std::getenv("KV_SHOT_PARAMS")) form.grab().save(shot);
}

TEST_F(DialogForms, ElementDataWindowIsReadOnlyWithoutFullAccess) {
  TParamsForm form(s_.Db);
  form.resize(900, 400);
  form.show();
  const int32_t e = s_.AddPendingElement();
  const double ordinal = Real48ToDouble(s_.Db.GetItemInfo(e).Ordinal);
  auto* grid = form.StringGrid1;
  // A closed editor may linger as a hidden child until its deferred deletion, so finding one is
  // not enough; it has to be visible as well.
  auto editing = [grid] {
    auto* editor = grid->findChild<QLineEdit*>();
    return editor != nullptr && editor->isVisible();
  };
  for (TAccessMode mode : {amReadOnly, amLearnOnly}) {
    SCOPED_TRACE(mode);
    // The guard lives for one turn of the loop and then gives the earlier mode back, so the edit
    // after the loop runs with full access. The element is shown anew after each change of mode; a
    // window already filled when the mode changes is not covered.
    TAccessModeGuard access(mode);
    form.ShowElementData(e);
    grid->setCurrentCell(8, 1);  // the ordinal
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(grid, "42");
    QTest::keyClick(grid, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(editing());
    EXPECT_EQ(grid->item(8, 1)->text().toStdString(), FormatFloat("0.0", ordinal));
    EXPECT_EQ(Real48ToDouble(s_.Db.GetItemInfo(e).Ordinal), ordinal);
  }
  // With full access the same keys edit again.
  form.ShowElementData(e);
  grid->setCurrentCell(8, 1);
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_F2);
  EXPECT_TRUE(editing());
  EXPECT_TRUE(s_.Box.Errors().empty()) << s_.Box.Errors().front();
}

// A double click on either grid opens the repetition history of the
// element the window shows, whatever the element window shows.
TEST_F(DialogForms, ElementDataDoubleClickOpensTheHistoryOfItsElement) {
  TAccessModeGuard access(amFullAccess);
  TParamsForm form(s_.Db);
  form.resize(900, 400);
  form.show();
  const int32_t e = s_.AddPendingElement();
  form.ShowElementData(e);
  // Taken from the builder, so the test checks which element is opened and not the wording of the
  // caption.
  const QString caption = QString::fromStdString(BuildRepetitionHistoryGrid(s_.Db, e).Caption);
  for (QTableWidget* grid : {form.StringGrid1, form.StringGrid2}) {
    SCOPED_TRACE(grid->objectName().toStdString());
    // The ordinal's value cell, which a key would edit; a double click is a
    // click and then the second press.
    const QPoint at = grid->visualItemRect(grid->item(8, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    TRepHistoryForm* history = TRepHistoryForm::Instance();
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    EXPECT_EQ(history->windowTitle(), caption);
    if (grid == form.StringGrid1 && std::getenv("KV_SCREENSHOTS"))
      history->grab().save(QString(std::getenv("KV_SCREENSHOTS")) + "/element_data_history.png");
    auto* editor = grid->findChild<QLineEdit*>();
    EXPECT_FALSE(editor != nullptr && editor->isVisible()) << "a double click does not edit";
    history->close();
    QApplication::processEvents();
    // processEvents() leaves posted deferred deletions waiting here, so they are sent by hand.
    // Without this the closed history window could still be the instance when the next grid is
    // tried.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TRepHistoryForm::Instance(), nullptr);
  }
  EXPECT_TRUE(s_.Box.Texts().empty()) << s_.Box.Texts().front();
}

}  // namespace
}  // namespace kv
