// Learning with the element window's real widgets, offscreen: twenty new
// items learned over ten days by keys as a learner presses them (Enter for
// the default button, the digits for the grades, a click on the window for
// the answer once), and afterwards the collection agrees with itself and
// every item's history holds the grades that were typed for it.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest/QTest>
#include <map>

#include "collection/consistency_check.h"
#include "element_window/learning_fixture.h"
#include "element_window/ui/el_wind_form.h"
#include "foundation/ui/qt_message_bus.h"
#include "testing/widget_input.h"

namespace kv {
namespace {

using testing::ProcessEvents;

class LearningFormTest : public testing::TElementsFixture {
 protected:
  LearningFormTest() {
    form_ = std::make_unique<TElWindForm>(Db());
    form_->resize(800, 600);
    form_->show();
    QApplication::setActiveWindow(form_.get());
    ProcessEvents();
  }
  ~LearningFormTest() override { form_.reset(); }

  TElWind& W() { return form_->Engine(); }
  QString Page() { return form_->findChild<QStackedWidget*>("BottomNotebook")->currentWidget()->objectName(); }
  // A key pressed where the keyboard focus is, as a person presses it.
  void Press(int key) {
    QWidget* to = QApplication::focusWidget();
    QTest::keyClick(to ? to : form_.get(), static_cast<Qt::Key>(key));
    ProcessEvents();
  }

  TQtMessageBus bus_;
  TSeamGuard<IMessageBus> busGuard_{MessageBusSeam, &bus_};
  std::unique_ptr<TElWindForm> form_;
};

TEST_F(LearningFormTest, TwentyItemsOverTenDaysByKeys) {
  std::map<int32_t, std::vector<int>> typed;  // the stored repetitions' grades
  for (int i = 1; i <= 20; ++i) typed[PendingItem("Question " + std::to_string(i))];
  static const int grades[] = {5, 4, 4, 3, 5, 4, 2, 4, 5, 1, 4, 3};

  int repetitions = 0, drill = 0;
  for (int day = 0; day < 10; ++day) {
    SCOPED_TRACE(::testing::Message() << "day " << day);
    if (day > 0) testing::AdvanceDays(Scratch, 1);
    Press(Qt::Key_Return);  // Learn, the default button of the Display page
    for (int step = 0; W().LearningMode != lnNone; ++step) {
      ASSERT_LT(step, 200) << "learning does not end";
      const int32_t e = W().ElementNo;
      ASSERT_TRUE(typed.count(e)) << "element " << e;
      ASSERT_EQ(Page(), "Show Answer");
      ASSERT_FALSE(form_->ComponentControl(2)->isVisible()) << "the answer waits";
      if (repetitions == 0) {
        QTest::mouseClick(form_->ComponentArea(), Qt::LeftButton, {}, QPoint(600, 400));
        ProcessEvents();
      } else {
        Press(Qt::Key_Return);
      }
      ASSERT_EQ(Page(), "Grade");
      ASSERT_TRUE(form_->ComponentControl(2)->isVisible());
      const int grade = grades[(e * 7 + day * 3 + step) % std::size(grades)];
      const bool stored = W().LearningPhase != 3;
      Press(Qt::Key_0 + grade);
      ASSERT_EQ(Page(), "Next Repetition");
      ASSERT_EQ(W().Grade, grade);
      EXPECT_EQ(form_->findChild<QComboBox*>("GradeCombo")->currentText().toStdString(),
                std::vector<std::string>({"Null", "Bad", "Fail", "Pass", "Good", "Bright"})[grade]);
      Press(Qt::Key_Return);
      if (stored) typed[e].push_back(grade);
      else ++drill;
      ++repetitions;
    }
    EXPECT_EQ(Page(), "Display");
    EXPECT_EQ(Scratch.Box.Informations().back(), "Nothing more to learn");
  }
  EXPECT_GT(drill, 0) << "the final drill took part";
  EXPECT_GT(repetitions, 40);

  EXPECT_EQ(CheckCollectionConsistency(Db()), std::vector<std::string>{});
  for (const auto& [element, grades] : typed) EXPECT_EQ(StoredGrades(element), grades) << "element " << element;
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

TEST_F(LearningFormTest, MenusKeysAndButtonsOfTheShownElement) {
  const TUserLevel level = UserLevel;
  UserLevel = ulMiddle;
  W().Learning().ApplyAccessAndLevel();
  const int32_t e = PendingItem("Capital of Peru?");
  W().GoToElement(e);
  ProcessEvents();
  for (const char* name : {"Commit", "ResetButton", "Dismiss"}) EXPECT_TRUE(form_->Button(name)->isVisible()) << name;
  EXPECT_TRUE(form_->Button("Commit")->isEnabled());
  EXPECT_FALSE(form_->Button("ResetButton")->isEnabled()) << "nothing to forget yet";

  // A right click on the background opens the element menu, on a component
  // the component menu.
  QTest::mouseClick(form_->ComponentArea(), Qt::RightButton, {}, QPoint(600, 400));
  ProcessEvents();
  ASSERT_TRUE(form_->ElementMenu()->isVisible());
  form_->ElementMenu()->close();
  QTest::mouseClick(form_->ComponentControl(1), Qt::RightButton, {}, QPoint(5, 5));
  ProcessEvents();
  ASSERT_TRUE(form_->ComponentMenu()->isVisible());
  form_->ComponentMenu()->close();
  ProcessEvents();

  // M memorizes with the interval asked; R forgets to the chosen place;
  // Ctrl+D dismisses.
  testing::TScriptedContents contents;
  testing::TScriptedPendingDialog pending;
  PendingItem("Another");
  PendingItem("And another");
  contents.Intervals.push_back(5);
  form_->Button("Learn")->setFocus();
  Press(Qt::Key_M);
  ASSERT_TRUE(Db().IsMemorized(e));
  EXPECT_EQ(int{Db().ReadItemInfo(e).Interval}, 5);
  EXPECT_TRUE(form_->Button("ResetButton")->isEnabled());
  pending.Answers.push_back(1);
  Press(Qt::Key_R);
  EXPECT_TRUE(Db().IsPending(e));
  EXPECT_EQ(Db().PendingQueue->IndexOf(e), 1);
  Scratch.Box.Answer(mrYes, "Ignore this element in learning?");
  QTest::keyClick(form_.get(), Qt::Key_D, Qt::ControlModifier);
  ProcessEvents();
  EXPECT_TRUE(Db().IsDismissed(e));
  EXPECT_FALSE(form_->Button("Dismiss")->isEnabled());
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
  UserLevel = level;
}

}  // namespace
}  // namespace kv
