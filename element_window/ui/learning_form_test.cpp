// Learning with the element window's real widgets, offscreen: twenty new
// items learned over ten days by keys as a learner presses them (Enter for
// the default button, the digits for the grades, a click on the window for
// the answer once), and afterwards the collection agrees with itself and
// every item's history holds the grades that were typed for it.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QtTest/QTest>
#include <map>
#include <optional>

#include "collection/consistency_check.h"
#include "collection/session_recovery.h"
#include "element_window/learning_fixture.h"
#include "element_window/processed_styles.h"
#include "element_window/ui/el_wind_form.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "foundation/ui/qt_message_bus.h"
#include "registries/text_registry.h"
#include "testing/fixed_draws.h"
#include "testing/refused_writes.h"
#include "testing/widget_input.h"

namespace kv {
namespace {

using testing::ProcessEvents;

std::string Trim(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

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
  std::map<int32_t, int> shown;  // showings of each element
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
      // Each element takes the grades one after another as it comes again:
      // one that failed is passed within a few showings, whatever order the
      // drill takes (a grade drawn by the step could fail the same element
      // at every round of a drill and never end it).
      const int grade = grades[(e * 7 + day * 3 + shown[e]++) % std::size(grades)];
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

// A step nests the busy cursor (the commit, leaving and loading elements):
// only the outermost holder changes it, each change being a request to the
// display server, and an inner release keeps the hourglass.
TEST_F(LearningFormTest, NestedBusyHoldersSetTheHourglassOnce) {
  form_->SetBusyCursor(true);
  form_->SetBusyCursor(true);
  ASSERT_TRUE(QGuiApplication::overrideCursor());
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  form_->SetBusyCursor(false);
  EXPECT_TRUE(QGuiApplication::overrideCursor()) << "an inner release took the hourglass away";
  QGuiApplication::restoreOverrideCursor();
  EXPECT_FALSE(QGuiApplication::overrideCursor()) << "the holders stacked the cursor";
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  form_->SetBusyCursor(false);  // the outer holder's release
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

// A grade whose element record its file refuses (the medium turned
// read-only) is told with the cause; the session writes nothing more, and
// the next opening sets right what the grade left.
TEST_F(LearningFormTest, AGradeARefusedWriteStopsIsToldAndSetRightAtTheNextOpening) {
  const int32_t e = PendingItem("Question 1");
  ASSERT_TRUE(Db().CommitElement(e, 1, false));
  testing::AdvanceDays(Scratch, 1);
  Press(Qt::Key_Return);  // Learn
  ASSERT_EQ(W().ElementNo, e);
  Press(Qt::Key_Return);  // Show Answer
  ASSERT_EQ(Page(), "Grade");
  {
    testing::TRefusedWrites refusal("elinfo.dat");
    Press(Qt::Key_4);
    if (Page() == "Next Repetition") Press(Qt::Key_Return);
  }
  ASSERT_FALSE(Scratch.Box.Errors().empty());
  const std::string told = Scratch.Box.Errors().front();
  EXPECT_NE(told.find("Operation not permitted"), std::string::npos) << told;
  EXPECT_NE(told.find(HalfChangeStopped), std::string::npos) << told;
  EXPECT_TRUE(Db().IsReadOnly());

  form_.reset();
  Scratch.Close();
  ASSERT_TRUE(std::filesystem::exists(Db().CollectionFile(SessionMarkerFile)));
  Scratch.Box.Clear();
  ASSERT_TRUE(Scratch.Open());
  EXPECT_FALSE(Db().IsReadOnly());
  EXPECT_EQ(CheckCollectionConsistency(Db()), std::vector<std::string>{});
  EXPECT_EQ(Db().ReadItemInfo(e).Status, esMemorized);
}

// With sound feedback on, a grade flashes the window; an Enter typed while it
// flashes goes on to the next item only after the grade is done, so the next
// item starts at its question.
TEST_F(LearningFormTest, AKeyTypedDuringTheGradeFeedbackWaitsForIt) {
  Db().Settings.SoundFeedbackMode = 1;
  const int32_t first = PendingItem("Question 1");
  const int32_t second = PendingItem("Question 2");
  Press(Qt::Key_Return);  // Learn
  ASSERT_EQ(W().ElementNo, first);
  Press(Qt::Key_Return);  // Show Answer
  ASSERT_EQ(Page(), "Grade");

  QCoreApplication::postEvent(form_.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
  Press(Qt::Key_4);
  EXPECT_EQ(W().ElementNo, second);
  EXPECT_EQ(W().ElementMode, emFirstQuestion);
  EXPECT_EQ(Page(), "Show Answer");
  EXPECT_FALSE(form_->ComponentControl(2)->isVisible()) << "the next answer waits";
  EXPECT_EQ(StoredGrades(first), std::vector<int>{4});
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// Items of one layout follow each other in the same controls, filled
// afresh; where the next item has a component of another type, its control
// is made new and the one it replaces is freed. The Return that commits a
// grade goes from its page straight to the next question's, without the
// display page between them (a page shown lays the window out again).
TEST_F(LearningFormTest, TheNextItemOfTheSameLayoutReusesTheControls) {
  const int32_t first = PendingItem("Question 1");
  const int32_t second = PendingItem("Question 2");
  const int32_t third = Scratch.AddPendingElement(etItem, 1);
  {
    TComponentData data(Host);
    data.ParentElement = third;
    data.ResetElementParameters(true);
    Fill(data, {{ctText, "Question 3", {20, 20, 400, 40}}, {ctEllipse, "", {20, 80, 400, 40}, testing::AnswerOnlyDisplay}});
    data.RegisterMembers();
    data.Modified = true;
    data.Save(third);
  }
  auto label = [&](int k) { return qobject_cast<QLabel*>(form_->ComponentControl(k)); };
  auto grade = [&](int key) {
    Press(Qt::Key_Return);  // Show Answer
    ASSERT_EQ(Page(), "Grade");
    Press(key);
    ASSERT_EQ(Page(), "Next Repetition");
    auto* pages = form_->findChild<QStackedWidget*>("BottomNotebook");
    QStringList shown;
    const QMetaObject::Connection watch = QObject::connect(
        pages, &QStackedWidget::currentChanged, [&](int page) { shown << pages->widget(page)->objectName(); });
    Press(Qt::Key_Return);  // Next Repetition
    QObject::disconnect(watch);
    EXPECT_EQ(shown, QStringList{"Show Answer"});
  };

  Press(Qt::Key_Return);  // Learn
  ASSERT_EQ(W().ElementNo, first);
  const QPointer<QWidget> question = form_->ComponentControl(1), answer = form_->ComponentControl(2);
  ASSERT_NE(label(1), nullptr);
  grade(Qt::Key_4);
  ASSERT_EQ(W().ElementNo, second);
  EXPECT_EQ(form_->ComponentControl(1), question.data());
  EXPECT_EQ(form_->ComponentControl(2), answer.data());
  EXPECT_EQ(label(1)->text(), "Question 2");
  EXPECT_TRUE(question->isVisible());
  EXPECT_FALSE(answer->isVisible()) << "the answer waits";
  Press(Qt::Key_Return);
  EXPECT_TRUE(answer->isVisible());
  EXPECT_EQ(label(2)->text(), "Answer to Question 2");

  Press(Qt::Key_5);
  Press(Qt::Key_Return);
  ASSERT_EQ(W().ElementNo, third);
  EXPECT_EQ(form_->ComponentControl(1), question.data());
  EXPECT_EQ(label(1)->text(), "Question 3");
  EXPECT_TRUE(answer.isNull()) << "the label whose place a shape took is freed";
  ASSERT_NE(form_->ComponentControl(2), nullptr);
  EXPECT_EQ(label(2), nullptr);
  EXPECT_EQ(form_->ComponentArea()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly).size(), 1);
  testing::Shoot(*form_, "learning_next_layout");

  EXPECT_EQ(StoredGrades(first), std::vector<int>{4});
  EXPECT_EQ(StoredGrades(second), std::vector<int>{5});
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// "Done" with its text options ticked: the selection of the current text
// makes way for a mark, and the text loses its formatting.
TEST_F(LearningFormTest, DoneRemovesTheSelectedTextAndConvertsToPlainText) {
  auto* texts = dynamic_cast<TTextRegistry*>(Db().GetRegistry(rkText));
  const struct {
    const char* options;  // capitals ticked
    const char* text;
    bool rich;
  } cases[] = {{"dctTr", "Rich #removed#words here", true},
               {"dcPtr", "Rich bold words here", false},
               {"dcPTr", "Rich #removed#words here", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const int32_t rtf = texts->AddRtf("{\\rtf1\\ansi Rich {\\b bold }words here\\par}");
    const int32_t e = MakeElement({{ctRTF, "", {10, 10, 400, 100}}}, etTopic, "Article",
                                  [&](TComponentData& d) { d.SetComponentText(1, rtf, false); });
    W().GoToElement(e);
    ProcessEvents();
    auto* rich = dynamic_cast<QTextEdit*>(form_->ComponentControl(1));
    ASSERT_NE(rich, nullptr);
    QTextCursor selection = rich->textCursor();
    selection.setPosition(5);
    selection.setPosition(10, QTextCursor::KeepAnchor);
    rich->setTextCursor(selection);
    ASSERT_EQ(rich->textCursor().selectedText(), "bold ");

    Scratch.Box.Choose(c.options, "Select termination options:");
    QTest::keyClick(form_.get(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    ProcessEvents();
    ASSERT_EQ(Scratch.Box.PendingAnswers(), 0u);
    EXPECT_EQ(W().ElementNo, e);
    EXPECT_EQ(Trim(W().GetComponentText(1)), c.text);
    int32_t member = W().ComponentData->GetTextMember(1);
    EXPECT_EQ(texts->GetMemberFormat(member) == 1, c.rich);
    if (c.rich) {
      // The mark is in the style of ignored text: small, grey, struck out.
      QTextCursor at(rich->document());
      at.setPosition(6);
      EXPECT_EQ(at.charFormat().font().family().toStdString(), ProcessedStyleFont(ptsIgnored, TFont{}).Name);
      EXPECT_TRUE(at.charFormat().font().strikeOut());
      at.setPosition(2);
      EXPECT_FALSE(at.charFormat().font().strikeOut()) << "the rest keeps its look";
    }
    // Opened again, the element shows what was stored.
    W().GoToElement(1);
    W().GoToElement(e);
    ProcessEvents();
    EXPECT_EQ(Trim(W().GetComponentText(1)), c.text);
  }
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// "Done" converting a text that another element shares: the shown element
// gets a plain text of its own and the other keeps the formatting; once the
// text is used by one element alone, the conversion changes it in place.
TEST_F(LearningFormTest, DoneConvertsASharedTextForTheShownElementOnly) {
  auto* texts = dynamic_cast<TTextRegistry*>(Db().GetRegistry(rkText));
  const std::string rtf = "{\\rtf1\\ansi Rich {\\b bold }words here\\par}";
  const int32_t shared = texts->AddRtf(rtf);
  auto usingShared = [&](TComponentData& d) { d.SetComponentText(1, shared, false); };
  const int32_t original = MakeElement({{ctRTF, "", {10, 10, 400, 100}}}, etTopic, "Article", usingShared);
  const int32_t duplicate = MakeElement({{ctRTF, "", {10, 10, 400, 100}}}, etTopic, "Article", usingShared);
  ASSERT_EQ(texts->GetUseCount(shared), 2);
  auto format = [&](int32_t member) { return int{texts->GetMemberFormat(member)}; };
  auto boldAt = [&](int position) {
    auto* rich = dynamic_cast<QTextEdit*>(form_->ComponentControl(1));
    QTextCursor at(rich->document());
    at.setPosition(position);
    return at.charFormat().font().bold();
  };
  auto done = [&](int32_t e) {
    W().GoToElement(e);
    ProcessEvents();
    Scratch.Box.Choose("dcPtr", "Select termination options:");
    QTest::keyClick(form_.get(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    ProcessEvents();
    ASSERT_EQ(Scratch.Box.PendingAnswers(), 0u);
    W().GoToElement(1);
    W().GoToElement(e);
    ProcessEvents();
  };

  done(duplicate);
  const int32_t own = W().ComponentData->GetTextMember(1);
  EXPECT_NE(own, shared);
  EXPECT_EQ(format(own), 0);
  EXPECT_EQ(Trim(W().GetComponentText(1)), "Rich bold words here");
  EXPECT_FALSE(boldAt(7));
  EXPECT_EQ(format(shared), 1);
  std::string kept;
  EXPECT_TRUE(texts->GetMemberRtf(shared, kept));
  EXPECT_EQ(kept, rtf);
  EXPECT_EQ(texts->GetUseCount(shared), 1);
  W().GoToElement(original);
  ProcessEvents();
  EXPECT_EQ(W().ComponentData->GetTextMember(1), shared);
  EXPECT_TRUE(boldAt(7)) << "the other element keeps its formatting";

  done(original);
  EXPECT_EQ(W().ComponentData->GetTextMember(1), shared);
  EXPECT_EQ(format(shared), 0);
  EXPECT_FALSE(boldAt(7));
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// Two queued requests to execute the shown topic's repetition: the first
// executes it and takes the second out of the queue, so it is asked and
// stored once.
TEST_F(LearningFormTest, QueuedRepetitionRequestsRunOnce) {
  testing::TScriptedContents contents;
  const int32_t topic = testing::MemorizeInThePast(Scratch, {{etTopic, 10, 3}})[0];
  AddQuestionAndAnswer(topic, "Read me", "Notes");
  W().GoToElement(topic);
  ProcessEvents();
  const size_t before = StoredGrades(topic).size();
  contents.Intervals.push_back(12);
  PostUserMessage(TWindowId::ElementWindow, UM_ExecuteRepetition, 0, topic);
  PostUserMessage(TWindowId::ElementWindow, UM_ExecuteRepetition, 0, topic);
  ProcessEvents();
  EXPECT_EQ(contents.Asked.size(), 1u);
  EXPECT_EQ(StoredGrades(topic).size(), before + 1);
  EXPECT_EQ(int{Db().ReadItemInfo(topic).LastRepetition}, Db().GetToday());
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// Remember (Ctrl+M) on a memorized item, repeated today or days ago: the
// interval offered is the one a new item gets, since the item starts anew;
// Cancel leaves it as it was, OK starts it with the interval chosen.
TEST_F(LearningFormTest, RememberOffersAMemorizedItemTheIntervalOfANewOne) {
  const TUserLevel level = UserLevel;
  UserLevel = ulProfessional;
  W().Learning().ApplyAccessAndLevel();
  // Undispersed intervals, so that the offers compare.
  testing::TFixedDraws draws;
  draws.RepeatAfterwards(0.0);
  TSeamGuard<IRandom> random(RandomSeam, &draws);
  testing::TScriptedContents contents;
  const auto remember = [&](int32_t e, std::optional<int32_t> answer) {
    W().GoToElement(e);
    ProcessEvents();
    contents.Intervals.push_back(answer);
    QTest::keyClick(form_.get(), Qt::Key_M, Qt::ControlModifier);
    ProcessEvents();
    EXPECT_TRUE(contents.Intervals.empty()) << "asked";
    return contents.Asked.empty() ? -1 : contents.Asked.back().Preset;
  };
  struct {
    const char* Case;
    int32_t DaysAgo;  // of its memorizing
    int GradedToday;  // 0: not graded since
  } cases[] = {{"memorized today", 0, 0}, {"graded today", 5, 4}, {"memorized 20 days ago", 20, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    const int32_t e = testing::MemorizeInThePast(Scratch, {{etItem, 10, c.DaysAgo}})[0];
    AddQuestionAndAnswer(e, c.Case, "Answer");
    if (c.GradedToday) testing::GradeNextDay(Scratch, e, static_cast<uint8_t>(c.GradedToday));
    const TItemInfo before = Db().ReadItemInfo(e);
    const int32_t fresh = PendingItem(std::string("New beside ") + c.Case);
    const int32_t offered = remember(fresh, std::nullopt);
    ASSERT_TRUE(Db().IsPending(fresh)) << "cancelled";

    EXPECT_EQ(remember(e, std::nullopt), offered);
    const TItemInfo cancelled = Db().ReadItemInfo(e);
    EXPECT_EQ(cancelled.Status, esMemorized) << "Cancel changes nothing";
    EXPECT_EQ(int{cancelled.Repetitions}, int{before.Repetitions});
    EXPECT_EQ(int{cancelled.Interval}, int{before.Interval});
    EXPECT_EQ(int{cancelled.LastRepetition}, int{before.LastRepetition});

    EXPECT_EQ(remember(e, 9), offered);
    const TItemInfo anew = Db().ReadItemInfo(e);
    EXPECT_EQ(anew.Status, esMemorized);
    EXPECT_EQ(int{anew.Repetitions}, 1) << "started anew";
    EXPECT_EQ(int{anew.Interval}, 9);
    EXPECT_EQ(int{anew.LastRepetition}, Db().GetToday());
    EXPECT_TRUE(Scratch.Box.Errors().empty()) << testing::JoinedLines(Scratch.Box.Errors());
    Scratch.Box.Clear();
  }
  UserLevel = level;
}

}  // namespace
}  // namespace kv
