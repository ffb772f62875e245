// The repetition history window as a person uses it: it shows the element's
// rows, copies them with Ctrl+C, deletes the history with Del through the
// element window's own command, closes with Esc, and exists once.
#include "collection/ui/rep_history_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTableWidget>
#include <QTest>

#include "collection/repetition_data.h"
#include "foundation/element_window_services.h"
#include "testing/memorized_elements.h"
#include "testing/scratch_collection.h"
#include "testing/simple_algorithm.h"

namespace kv {
namespace {

// Plays the element window for the form: it counts the delete requests and carries them out on the
// database, so a test can check both the call and its effect.
class TDeletingWindow final : public TNoElementWindow {
 public:
  TDatabase* Db = nullptr;
  int32_t Element = 0;
  int Resets = 0;
  void MIResetRepHistClick() override {
    ++Resets;
    Db->DeleteRepetitionHistory(Element);
  }
};

class RepHistoryForm : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    Element = S.AddPendingElement();
    S.Db.SetTitleText(Element, "Krebs cycle");
    ASSERT_TRUE(S.Db.CommitElement(Element, 1, false));
    testing::GradeNextDay(S, Element, 2);
    Window.Db = &S.Db;
    Window.Element = Element;
  }
  void TearDown() override {
    if (TRepHistoryForm::Instance()) TRepHistoryForm::Instance()->close();
    // close() only posts the deletion of the form. Delivering it here destroys the form while the
    // database it refers to still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Rows count from the first one below the header. The item is dereferenced unchecked, so the row
  // must exist.
  static QString Cell(TRepHistoryForm* f, int row, int column) { return f->StringGrid1->item(row, column)->text(); }

  testing::TScratchCollection S;
  testing::TSimpleAlgorithm Algorithm;
  TDeletingWindow Window;
  TSeamGuard<IElementWindowServices> guard_{ElementWindowSeam, &Window};
  int32_t Element = 0;
};

TEST_F(RepHistoryForm, ShowsTheRowsCopiesThemAndComesBackToTheFrontWithoutANewWindow) {
  TRepHistoryForm* form = TRepHistoryForm::ShowRepetitionHistory(nullptr, S.Db, Element);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  EXPECT_EQ(form->windowTitle(), "Repetition history: \"Krebs cycle\"");
  ASSERT_EQ(form->StringGrid1->rowCount(), 3);  // next, the failed review, the memorization
  EXPECT_EQ(Cell(form, 0, 0), "Next");
  EXPECT_EQ(Cell(form, 1, 0), "2 (f)");
  EXPECT_EQ(Cell(form, 1, 3), "2");
  EXPECT_EQ(Cell(form, 2, 0), "1");
  EXPECT_EQ(form->StringGrid1->horizontalHeaderItem(4)->text(), "Intrv");
  EXPECT_EQ(form->StringGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
  // Wide enough for every column.
  EXPECT_GE(form->width(), 40 + 50 + 95 + 40 + 55 + 35 + 50 + 50);

  // Emptied first, so that text left from earlier cannot satisfy the checks below.
  QApplication::clipboard()->clear();
  form->activateWindow();
  // The key goes to the table while the action belongs to the form, which exercises the
  // window-wide shortcut. Such a shortcut needs an active window, hence the activation before it.
  QTest::keyClick(form->StringGrid1, Qt::Key_C, Qt::ControlModifier);
  const QString copied = QApplication::clipboard()->text();
  EXPECT_TRUE(copied.startsWith("No Rep Date Grd Intrv eFI AF UF \r\nNext ")) << copied.toStdString();
  // One line end for the header and one for each of the three rows.
  EXPECT_EQ(copied.count("\r\n"), 4);

  // Asks for element 1 on purpose: the same window must come back with its rows untouched.
  EXPECT_EQ(TRepHistoryForm::ShowRepetitionHistory(nullptr, S.Db, 1), form);
  EXPECT_EQ(Cell(form, 0, 0), "Next");  // not refilled for another element
}

TEST_F(RepHistoryForm, DelDeletesTheHistoryThroughTheElementWindowAndEscCloses) {
  TRepHistoryForm* form = TRepHistoryForm::ShowRepetitionHistory(nullptr, S.Db, Element);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  QTest::keyClick(form->StringGrid1, Qt::Key_Delete);
  // Exactly one request must reach the element window; the history head read next shows that the
  // deletion took effect in the database.
  EXPECT_EQ(Window.Resets, 1);
  EXPECT_EQ(+S.Db.ReadItemInfo(Element).HistoryHead, 0);
  QApplication::processEvents();
  EXPECT_EQ(TRepHistoryForm::Instance(), nullptr);  // closed and freed

  // The first window is gone, so this builds a new one from the database. Even without a history
  // the grid still begins with the "Next" row.
  form = TRepHistoryForm::ShowRepetitionHistory(nullptr, S.Db, Element);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  EXPECT_EQ(Cell(form, 0, 0), "Next");
  QTest::keyClick(form->StringGrid1, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(TRepHistoryForm::Instance(), nullptr);
  // Still 1 from the Delete key earlier, so Escape closed the window without requesting another
  // deletion.
  EXPECT_EQ(Window.Resets, 1);
}

}  // namespace
}  // namespace kv
