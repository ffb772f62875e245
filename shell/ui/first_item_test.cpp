// A newcomer's first item, typed and learned with the keys the screen shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/ui/el_wind_form.h"
#include "foundation/shell_services.h"
#include "shell/ui/main_window_fixture.h"

namespace kv {
namespace {

using testing::MainWindow;
using testing::TProgram;

// Keys typed where the keyboard focus is.
void Type(const QString &text) {
  QTest::keyClicks(QApplication::focusWidget(), text);
}
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  QApplication::processEvents();
}

TEST_F(MainWindow,
       ANewcomerTypesAQuestionTabAndTheAnswerAndLearnsTheItemByKeys) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  ASSERT_EQ(UserLevel, ulBeginner);
  TElWind &w = p.Window->Engine();
  auto Shown = [&](int component) {
    return qobject_cast<QTextEdit *>(p.Window->ComponentControl(component))
        ->toPlainText()
        .toStdString();
  };
  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));

  QTest::mouseClick(p.Window->Button("AddNew"), Qt::LeftButton);
  QApplication::processEvents();
  const int32_t item = w.ElementNo;
  ASSERT_TRUE(p.Db().IsItem(item));
  ASSERT_EQ(w.GetComponentNo(), 2);
  // The screen says how the answer is reached.
  QWidget *focus = QApplication::focusWidget();
  auto *text = qobject_cast<QTextEdit *>(focus);
  ASSERT_NE(text, nullptr) << "the question is edited";
  EXPECT_EQ(text->placeholderText(),
            "Tab: next component, Shift+Tab: previous");

  Type("What is the capital of Norway?");
  Press(Qt::Key_Tab);
  Type("Oslo");
  EXPECT_EQ(Shown(2), "Oslo");
  EXPECT_EQ(Shown(1), "What is the capital of Norway?");
  // Shift+Tab goes back to the question, and Tab past the last component
  // comes round to the first.
  Press(Qt::Key_Backtab, Qt::ShiftModifier);
  Press(Qt::Key_End, Qt::ControlModifier);
  Type(" (city)");
  Press(Qt::Key_Tab);
  Press(Qt::Key_Tab);
  EXPECT_EQ(w.CurrentComponent, 1);
  EXPECT_EQ(w.GetComponentText(1), "What is the capital of Norway? (city)");
  EXPECT_EQ(w.GetComponentText(2), "Oslo");

  // Escape leaves the editing, and Enter presses Learn: the new item comes
  // as a question, Enter shows the answer, a digit grades it.
  Press(Qt::Key_Escape);
  Press(Qt::Key_Return);
  ASSERT_EQ(p.Page(), "Show Answer");
  EXPECT_EQ(w.ElementNo, item);
  EXPECT_FALSE(p.Window->ComponentControl(2)->isVisible())
      << "the answer waits";
  p.LearnKey(Qt::Key_Return);
  ASSERT_EQ(p.Page(), "Grade");
  EXPECT_TRUE(p.Window->ComponentControl(2)->isVisible());
  p.LearnKey(Qt::Key_5);
  EXPECT_EQ(p.Page(), "Next Repetition");
  p.LearnKey(Qt::Key_Return);
  EXPECT_TRUE(p.Close());
}

} // namespace
} // namespace kv
