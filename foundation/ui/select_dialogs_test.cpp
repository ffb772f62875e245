/*
 * Drives the two modal choice dialogs the way a person would and checks the answer each gives.
 * Every test builds a request and hands it to RunDialog together with an action. The action runs
 * inside the dialog's own event loop, reaches the open dialog through ChecksDlg or ChoicesDlg, and
 * has to end it, or the call does not return. ChoiceX and ChoiceY are shared by all the tests, so
 * those that touch the position set them back to 0.
 */
#include "foundation/ui/select_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>

#include "foundation/choice_dialogs.h"
#include "foundation/shell_services.h"
#include "foundation/ui/msg_dialog.h"

namespace kv {
namespace {

// sendEvent delivers before it returns, so the effect of the key can be checked on the next line,
// and w gets it whether or not it has the focus.
void Key(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

TChoiceRequest Checks(std::vector<std::string> keys, std::vector<std::string> captions) {
  TChoiceRequest r;
  r.Kind = TChoiceKind::Checks;
  r.Message = "Select text export options:";
  r.Keys = std::move(keys);
  r.Captions = std::move(captions);
  return r;
}

TChoiceRequest Choices() {
  TChoiceRequest r;
  r.Kind = TChoiceKind::Choice;
  r.Message = "How should the pending queue be sorted?";
  r.Keys = {"O", "T", "C"};
  r.Captions = {"Sort by increasing &ordinals", "Sort by branches of the knowledge &tree", "&Cancel (do not sort)"};
  return r;
}

// Runs the modal dialog through the Qt message box; `act` drives it once shown.
std::string RunDialog(const TChoiceRequest& r, std::function<void()> act) {
  TQtMessageBox qt;
  // Queued before the modal call blocks: the zero timer can fire only when an event loop runs,
  // which is the dialog's own.
  QTimer::singleShot(0, act);
  return qt.SelectChoices(r);
}

TEST(ChecksDlg, StartsWithTheUpperCaseLettersCheckedAndAnswersInTheCaseOfTheBoxes) {
  ChoiceX = ChoiceY = 0;
  std::vector<bool> atStart;
  const std::string answer = RunDialog(Checks({"a", "B", "c"}, {"Components", "Learning process", "Repetition history"}), [&] {
    ASSERT_NE(ChecksDlg, nullptr);
    QListWidget* list = ChecksDlg->CheckListBox1;
    for (int i = 0; i < list->count(); ++i) atStart.push_back(list->item(i)->checkState() == Qt::Checked);
    EXPECT_EQ(list->currentRow(), 0) << "the first item is selected";
    // Space acts on the current row, hence the check above that row 0 is current: "a" becomes "A",
    // "B" and "c" stay, and the answer is "ABc".
    Key(list, Qt::Key_Space);  // ticks the first box
    ChecksDlg->OK->click();
  });
  EXPECT_EQ(atStart, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(answer, "ABc");
  EXPECT_EQ(ChecksDlg, nullptr);

  // The box that starts checked must not leak into the answer: without OK it is empty, by Cancel
  // and by the close box alike.
  EXPECT_EQ(RunDialog(Checks({"a", "B"}, {"One", "Two"}), [] { ChecksDlg->Cancel->click(); }), "");
  EXPECT_EQ(RunDialog(Checks({"a", "B"}, {"One", "Two"}), [] { ChecksDlg->close(); }), "");
}

TEST(ChoicesDlg, OkGivesTheSelectedKeyAndACloseBoxKeepsAClickedOne) {
  EXPECT_EQ(RunDialog(Choices(), [] { ChoicesDlg->OK->click(); }), "O") << "the first option is selected at start";
  EXPECT_EQ(RunDialog(Choices(), [] {
              EXPECT_EQ(ChoicesDlg->focusWidget(), ChoicesDlg->Options[0]);
              // setChecked emits no clicked signal, so nothing is recorded here; "T" can come only
              // from Return reading the selected button as OK does.
              ChoicesDlg->Options[1]->setChecked(true);  // selected without a click
              Key(ChoicesDlg, Qt::Key_Return);
            }),
            "T");
  EXPECT_EQ(RunDialog(Choices(), [] {
              ChoicesDlg->Options[2]->click();
              ChoicesDlg->close();
            }),
            "C");
  EXPECT_EQ(RunDialog(Choices(), [] { ChoicesDlg->close(); }), "") << "closed without a click";
  // The click has already recorded "T", so an empty answer shows that Esc clears it, unlike the
  // close box above.
  EXPECT_EQ(RunDialog(Choices(), [] {
              ChoicesDlg->Options[1]->click();
              Key(ChoicesDlg, Qt::Key_Escape);
            }),
            "")
      << "Esc is Cancel";
}

TEST(ChoicesDlg, LaysOutByItsItemsAndReopensWhereItWasClosed) {
  ChoiceX = ChoiceY = 0;
  QPoint closedAt;
  RunDialog(Choices(), [&] {
    TChoicesDlg* d = ChoicesDlg;
    EXPECT_EQ(d->windowTitle(), "Choices");
    EXPECT_EQ(d->RadioGroup1->title(), "Select one of the following:");
    // Three options give a least height of 19 * 3 + 50 = 107; a larger font may need more, which
    // the size hint covers.
    EXPECT_GE(d->RadioGroup1->height(), 19 * 3 + 50);
    EXPECT_GE(d->RadioGroup1->height(), d->RadioGroup1->sizeHint().height()) << "no option cut off";
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first row below it;
    // the rest is the gap, 15 here and 10 in the next two.
    EXPECT_EQ(d->RadioGroup1->y(), d->MessageLabel->geometry().bottom() + 1 + 15);
    EXPECT_EQ(d->OK->y(), d->RadioGroup1->geometry().bottom() + 1 + 10);
    EXPECT_EQ(d->height(), d->OK->geometry().bottom() + 1 + 10);
    d->move(123, 77);
    // Read back instead of assuming 123, 77, since the window system may put the window elsewhere.
    closedAt = d->pos();
    d->OK->click();
  });
  EXPECT_EQ(ChoiceX, closedAt.x());
  EXPECT_EQ(ChoiceY, closedAt.y());
  // The other dialog opens at the same spot, because both kinds share the one remembered position.
  RunDialog(Checks({"A"}, {"One"}), [&] {
    EXPECT_EQ(ChecksDlg->pos(), closedAt);
    // One item gives a list height of 20 * 1 + 5 = 25.
    EXPECT_EQ(ChecksDlg->CheckListBox1->height(), 20 * 1 + 5);
    ChecksDlg->OK->click();
  });
  ChoiceX = ChoiceY = 0;
}

TEST(ChoicesDlg, EveryOptionShowsWholeWithALargeFont) {
  ChoiceX = ChoiceY = 0;
  const QFont before = QApplication::font();
  QFont large = before;
  large.setPointSize(28);
  // Set before the dialogs are built so that their layout is computed with it; the font belongs to
  // the whole application and is put back at the end.
  QApplication::setFont(large);
  // Whole means lying inside the given ancestor and being no smaller than the size hint; a widget
  // squeezed by its layout would pass the first test alone.
  const auto whole = [](QWidget* w, QWidget* in) {
    const QRect r(w->mapTo(in, QPoint(0, 0)), w->size());
    return in->rect().contains(r) && w->height() >= w->sizeHint().height() && w->width() >= w->sizeHint().width();
  };
  RunDialog(Choices(), [&] {
    TChoicesDlg* d = ChoicesDlg;
    for (QRadioButton* option : d->Options) {
      EXPECT_TRUE(whole(option, d->RadioGroup1)) << option->text().toStdString();
      EXPECT_TRUE(whole(option, d)) << option->text().toStdString();
    }
    EXPECT_EQ(d->OK->y(), d->RadioGroup1->geometry().bottom() + 1 + 10) << "the buttons stay below the options";
    EXPECT_TRUE(whole(d->OK, d));
    d->OK->click();
  });
  RunDialog(Checks({"a", "B", "c"}, {"Components", "Learning process", "Repetition history"}), [&] {
    QListWidget* list = ChecksDlg->CheckListBox1;
    for (int i = 0; i < list->count(); ++i) {
      EXPECT_GE(list->visualItemRect(list->item(i)).height(), list->fontMetrics().height()) << i;
      EXPECT_GT(list->viewport()->width(), list->fontMetrics().horizontalAdvance(list->item(i)->text())) << i;
    }
    // The last item's bottom row must lie within the viewport, so the list shows all its rows
    // without scrolling.
    EXPECT_GE(list->viewport()->height(), list->visualItemRect(list->item(list->count() - 1)).bottom() + 1)
        << "the last item is not cut off";
    ChecksDlg->OK->click();
  });
  QApplication::setFont(before);
  ChoiceX = ChoiceY = 0;
}

}  // namespace
}  // namespace kv
