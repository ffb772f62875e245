// The element parameters dialog's task page driven through its controls:
// what it shows of a task, the figures following what is typed, and what OK
// writes into the tasklist.
#include "contents/ui/element_pars_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "collection/component_data.h"
#include "collection/item_info.h"
#include "contents/tasklist_fixture.h"
#include "foundation/clock.h"
#include "foundation/collection_access.h"
#include "foundation/conversions.h"
#include "foundation/day_numbers.h"
#include "platform/ini_file.h"
#include "scheduling/task_priority.h"
#include "testing/widget_input.h"

namespace kv {
namespace {

// The days dialog of the deadline buttons, answered with Days.
class TDeadlineDaysFake final : public TContentsServices {
 public:
  int32_t Days = 0;
  // These hold the arguments of the latest call, so a test can check what the dialog offered and
  // the limits it set.
  int32_t Preset = 0, Min = 0, Max = 0;
  bool AskForInterval(int32_t& interval, int32_t min, int32_t max) override {
    // The preset has to be kept before the next line overwrites it, because interval carries the
    // proposal in and the answer out.
    Preset = interval, Min = min, Max = max;
    interval = Days;
    return true;
  }
};

// The element window showing one element with its components.
class TShownElementFake final : public TNoElementWindow {
 public:
  int32_t Shown = 0;
  // Borrowed, not owned: the test that sets it keeps the component data as a local of its own.
  TComponentData* Data = nullptr;
  int32_t ElementNo() override { return Shown; }
  TComponentData* ComponentData() override { return Data; }
};

class ElementParsTaskPage : public testing::TasklistFixture {
 protected:
  // Full access is set after the base set-up, so nothing done there can replace it before a dialog
  // opens.
  void SetUp() override {
    TasklistFixture::SetUp();
    CollectionAccess = amFullAccess;
  }
  // The reference stays good until the next Open or a reset of dialog_. The new dialog is built
  // before the assignment destroys the old one, so two exist for a moment. A test that depends on
  // what the old dialog restores when it goes must reset dialog_ first.
  TElementParsDlg& Open(int32_t element) {
    dialog_ = std::make_unique<TElementParsDlg>(db, element);
    dialog_->show();
    // Showing is carried through the event loop here, so that focus and visibility have settled
    // before a test looks at them.
    testing::ProcessEvents();
    return *dialog_;
  }
  TTaskRecord Record(int32_t task) {
    TTaskRecord r{};
    List()->ReadTask(task, r);
    return r;
  }
  static std::string Text(const QLineEdit* e) { return e->text().toStdString(); }
  static std::string Text(const QLabel* l) { return l->text().toStdString(); }

  // Members are destroyed in reverse order: the dialog goes first, then the guard, then the fake
  // it points to. Moving dialog_ above the other two would let the dialog outlive the service it
  // asks for days.
  TDeadlineDaysFake dates;
  TSeamGuard<IContentsServices> datesGuard{ContentsSeam, &dates};
  std::unique_ptr<TElementParsDlg> dialog_;
};

// Follows one task from display through recalculation to the stored record. Priority is value
// divided by time, so 30 over 2 shows as 15, and each later figure can be worked out from the time
// of 2, which this test leaves alone.
TEST_F(ElementParsTaskPage, ShowsTheTaskAndOkWritesWhatWasTyped) {
  AddTask("Top", 0, 1);  // top priority
  const int32_t task = AddTask("Call the bank", 30, 2);
  AddTask("Low", 1, 10);
  // Puts the three tasks in order before the dialog opens, since the position label is checked
  // against that order.
  List()->SortByPriority();
  const int32_t element = List()->GetTaskElement(task);
  TElementParsDlg& dlg = Open(element);

  ASSERT_TRUE(dlg.Pages->isTabEnabled(1));
  EXPECT_EQ(dlg.Pages->currentWidget(), dlg.TaskPage);
  EXPECT_EQ(dlg.focusWidget(), dlg.DescriptionMemo);
  EXPECT_EQ(dlg.DescriptionMemo->toPlainText().toStdString(), "Call the bank");
  EXPECT_EQ(Text(dlg.ValueEdit), "30");
  EXPECT_EQ(Text(dlg.TimeEdit), "2");
  EXPECT_EQ(Text(dlg.PriorityEdit), "15");
  EXPECT_EQ(Text(dlg.MaxLabel), "15");
  EXPECT_EQ(Text(dlg.PosLabel), "2");  // between Top and Low
  EXPECT_EQ(Text(dlg.DeadlineEdit), "None");
  EXPECT_TRUE(dlg.FunctionButtons[dtNone]->isChecked());
  EXPECT_EQ(dlg.TasklistCombo->currentText().toStdString(), "Tasks");

  // Enter recalculates and keeps the dialog open: value then priority.
  testing::Type(dlg.ValueEdit, "60");
  QTest::keyClick(dlg.ValueEdit, Qt::Key_Return);
  // The time is still 2, so a value of 60 gives 60 / 2 = 30.
  EXPECT_EQ(Text(dlg.PriorityEdit), "30");
  testing::Type(dlg.PriorityEdit, "5");
  QTest::keyClick(dlg.PriorityEdit, Qt::Key_Return);
  // Typing a priority works the other way round: the value gives way and the time stays, 5 * 2 =
  // 10.
  EXPECT_EQ(Text(dlg.ValueEdit), "10");
  EXPECT_TRUE(dlg.isVisible());

  // A deadline ten days ahead: the function becomes Standard.
  dates.Days = 10;
  QTest::mouseClick(dlg.DeadlineButton, Qt::LeftButton);
  // With no deadline set the dialog proposes one day. The lower limit of -365 means that dates
  // already past are accepted too.
  EXPECT_EQ(dates.Preset, 1);  // none before
  EXPECT_EQ(dates.Min, -365);
  EXPECT_EQ(dates.Max, 10000);
  EXPECT_TRUE(dlg.FunctionButtons[dtStandard]->isChecked());
  EXPECT_EQ(Text(dlg.DeadlineEdit), FormatDateTime("c", Date() + 10));
  // No half-time was entered; choosing the deadline alone must have filled it in.
  EXPECT_NE(Text(dlg.HalfTimeEdit), "None");

  dlg.DescriptionMemo->selectAll();
  QTest::keyClicks(dlg.DescriptionMemo, "Call the bank today");
  // Takes a picture when the environment variable names a file. It comes before OK, while the
  // dialog is still open with the edited figures.
  if (const char* shot = std::getenv("KV_SHOT_ELEMENT_PARS_TASK")) dlg.grab().save(shot);
  QTest::mouseClick(dlg.OkButton, Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);

  const TTaskRecord r = Record(task);
  // The unary plus passes a copied value to the macro, which otherwise would bind a reference to
  // the field of the record.
  EXPECT_EQ(+r.Value, 10);
  EXPECT_EQ(+r.Time, 2);
  EXPECT_EQ(+r.DeadlineType, dtStandard);
  EXPECT_EQ(+r.Deadline, Date() + 10);
  EXPECT_GT(+r.HalfTime, 0);
  EXPECT_EQ(List()->GetTaskDescription(task), "Call the bank today");
  // The ordinal follows the priority, deadline included.
  EXPECT_NEAR(Real48ToDouble(db.GetItemInfo(element).Ordinal), TaskFigures(r).Priority, 1e-9);
  EXPECT_TRUE(s.Box.Errors().empty()) << testing::JoinedLines(s.Box.Errors());
}

// The dash exists in the stored task alone. The test needs a second dialog to show that it is
// turned back into an empty box on reading.
TEST_F(ElementParsTaskPage, AnEmptyDescriptionIsStoredAsADashAndShownEmpty) {
  const int32_t task = AddTask("Water the plants", 4, 1);
  const int32_t element = List()->GetTaskElement(task);
  {
    TElementParsDlg& dlg = Open(element);
    dlg.DescriptionMemo->selectAll();
    QTest::keyClick(dlg.DescriptionMemo, Qt::Key_Delete);
    // Return in this memo reaches the dialog instead of adding a line break, which would have left
    // the description non-empty and the dialog open.
    QTest::keyClick(dlg.DescriptionMemo, Qt::Key_Return);  // nothing to recalculate: applies
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
  }
  EXPECT_EQ(List()->GetTaskDescription(task), "-");
  EXPECT_TRUE(Open(element).DescriptionMemo->toPlainText().isEmpty());
}

// The figures expected here are the starting ones for a new task: value 10 and time 0.1, hence
// priority 10 / 0.1 = 100. The description starts as the title of the topic.
TEST_F(ElementParsTaskPage, ATopicMadeATaskJoinsTheCurrentTasklistWithTheShownFigures) {
  const int32_t topic = s.AddElement(etTopic, 1, "Read the manual");
  TElementParsDlg& dlg = Open(topic);
  EXPECT_FALSE(dlg.Pages->isTabEnabled(1));
  // On the button itself (its centre may lie beyond the caption).
  QTest::mouseClick(dlg.TaskButton, Qt::LeftButton, {}, QPoint(8, dlg.TaskButton->height() / 2));
  ASSERT_TRUE(dlg.Pages->isTabEnabled(1));
  EXPECT_EQ(dlg.Pages->currentWidget(), dlg.TaskPage);
  EXPECT_EQ(dlg.DescriptionMemo->toPlainText().toStdString(), "Read the manual");
  EXPECT_EQ(Text(dlg.ValueEdit), "10");
  EXPECT_EQ(Text(dlg.TimeEdit), "0.1");
  EXPECT_EQ(Text(dlg.PriorityEdit), "100");
  testing::Type(dlg.TimeEdit, "0,5");  // a comma is a decimal point
  // The answer must be queued before the click, because the question is put while OK is being
  // handled.
  s.Box.Answer(mrYes, "Do you want to add the element to the current tasklist?");
  QTest::mouseClick(dlg.OkButton, Qt::LeftButton);
  // An empty queue proves that the question was really asked; otherwise the prepared answer would
  // still be waiting.
  EXPECT_EQ(s.Box.PendingAnswers(), 0u);

  EXPECT_EQ(+db.GetItemInfo(topic).ElementType, etTask);
  int32_t task = 0, tasklist = 0;
  db.GetTaskData(topic, task, tasklist);
  ASSERT_NE(task, 0);
  EXPECT_EQ(tasklist, CurrentTasklist);
  const TTaskRecord r = Record(task);
  EXPECT_EQ(+r.Element, topic);
  EXPECT_EQ(+r.Value, 10);
  // One half has an exact binary form, so comparing for equality is sound here.
  EXPECT_EQ(+r.Time, 0.5);
  EXPECT_TRUE(List()->PriorityQueue().Contains(task));
}

TEST_F(ElementParsTaskPage, ATasklistTypedInTheBoxTakesTheTaskAndBecomesTheTransferDefault) {
  // Creating a tasklist also makes it current, so "Tasks" is looked up and selected again before
  // the task is added. Otherwise the task would start in "Archive" and there would be no transfer
  // to test.
  db.CreateTasklist("Archive");  // now current
  const int32_t archive = CurrentTasklist;
  int32_t tasks = 0;
  ASSERT_TRUE(db.Registries.TasklistRegistry->FindMember("Tasks", tasks));
  db.SetCurrentTasklist(tasks, false);
  const int32_t task = AddTask("File the receipts", 6, 3);
  const int32_t element = List()->GetTaskElement(task);

  struct Case {
    const char* Typed;
    int32_t Tasklist;  // 0: stays where it is
    const char* Information;
  };
  // The order matters: the unknown name leaves the task in "Tasks", and the second case then moves
  // it out. Reversed, the task would already be in "Archive" when the first check expects "Tasks".
  const Case cases[] = {
      {"Nowhere", 0, "Cannot find target category: Nowhere"},
      {"arch", archive, ""},  // the first that begins with it, case aside
  };
  for (const Case& c : cases) {
    s.Box.Clear();
    {
      TElementParsDlg& dlg = Open(element);
      dlg.TasklistCombo->setFocus();
      // Selecting the text makes the typed name replace the present tasklist instead of being
      // added to it.
      dlg.TasklistCombo->lineEdit()->selectAll();
      QTest::keyClicks(dlg.TasklistCombo->lineEdit(), c.Typed);
      QTest::keyClick(dlg.TasklistCombo->lineEdit(), Qt::Key_Return);  // on to the description
      EXPECT_EQ(dlg.focusWidget(), dlg.DescriptionMemo) << c.Typed;
      QTest::mouseClick(dlg.OkButton, Qt::LeftButton);
    }
    // Destroys the dialog before the next round, so that the following one is not built while this
    // one still holds its state.
    dialog_.reset();
    int32_t now = 0, list = 0;
    db.GetTaskData(element, now, list);
    EXPECT_EQ(list, c.Tasklist != 0 ? c.Tasklist : tasks) << c.Typed;
    EXPECT_EQ(s.Box.Informations(), c.Information[0] ? std::vector<std::string>{c.Information}
                                                      : std::vector<std::string>{})
        << c.Typed;
  }
  // The transfer default is kept under the name of the tasklist the task left, with the target's
  // name as its value.
  EXPECT_EQ(db.CollectionIni->ReadString("Tasklist Transfers", "Tasks", ""), "Archive");
  EXPECT_EQ(CurrentTasklist, tasks);
  // The move changed the task's list but not the current one, so the queue looked at here is that
  // of "Tasks".
  EXPECT_FALSE(List()->PriorityQueue().Contains(task));

  // Opened on the moved task the dialog makes its tasklist current, and
  // gives the previous one back when it goes.
  {
    TElementParsDlg& dlg = Open(element);
    EXPECT_EQ(CurrentTasklist, archive);
    EXPECT_EQ(dlg.TasklistCombo->currentText().toStdString(), "Archive");
    QTest::mouseClick(dlg.CancelButton, Qt::LeftButton);
  }
  // The dialog must be gone before the check, since it gives back the previous tasklist on its way
  // out.
  dialog_.reset();
  EXPECT_EQ(CurrentTasklist, tasks);
}

// Starts from value 12 and time 1. The two units of reading left become the time, so the priority
// falls to 12 / 2 = 6 while the value stays.
TEST_F(ElementParsTaskPage, RevalueTakesTheReadingTimeLeftAndHalfTimeMakesTheTaskDecline) {
  const int32_t task = AddTask("Read the article", 12, 1);
  const int32_t element = List()->GetTaskElement(task);
  // 3000 characters with the read-point at 1000: two units left.
  TComponentData data(&db.View());
  data.ParentElement = element;
  ASSERT_TRUE(data.AddComponent(1, ctText));
  data.SetComponentText(1, db.Registries.TextRegistry->AddMember(std::string(3000, 'w')), false);
  // Of 3000 characters 2000 remain after the read-point, which gives the expected time of 2, or
  // 1000 characters to a unit.
  data.Parameters.ReadPointStart = 1000;
  TShownElementFake window;
  window.Shown = element;
  window.Data = &data;
  // The fake window has to be in place before the click on Revalue, as it supplies the component
  // text and the read-point.
  TSeamGuard<IElementWindowServices> windowGuard{ElementWindowSeam, &window};

  TElementParsDlg& dlg = Open(element);
  QTest::mouseClick(dlg.RevalueButton, Qt::LeftButton);
  EXPECT_EQ(Text(dlg.TimeEdit), "2");
  EXPECT_EQ(Text(dlg.PriorityEdit), "6");
  dates.Days = 20;
  QTest::mouseClick(dlg.HalfTimeButton, Qt::LeftButton);
  // A half-time chosen with no deadline selects the declining function, whereas a deadline in the
  // first test selected Standard.
  EXPECT_TRUE(dlg.FunctionButtons[dtDecline]->isChecked());
  EXPECT_EQ(Text(dlg.HalfTimeEdit), FormatDateTime("c", Date() + 20));
  EXPECT_EQ(Text(dlg.MaxLabel), "6");
  QTest::mouseClick(dlg.OkButton, Qt::LeftButton);

  const TTaskRecord r = Record(task);
  EXPECT_EQ(+r.Time, 2);
  EXPECT_EQ(+r.Value, 12);
  EXPECT_EQ(+r.DeadlineType, dtDecline);
  EXPECT_EQ(+r.HalfTime, Date() + 20);
}

}  // namespace
}  // namespace kv
