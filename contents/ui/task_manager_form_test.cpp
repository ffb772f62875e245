// The task manager window driven through its grid, keys and menu.
#include "contents/ui/task_manager_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTest>

#include "contents/tasklist_fixture.h"
#include "foundation/day_numbers.h"
#include "foundation/element_window_services.h"
#include "platform/ini_file.h"
#include "scheduling/task_priority.h"
#include "testing/widget_input.h"

namespace kv {
namespace {

// Stands in for the element window and keeps the element numbers it is sent, so a test can check
// which element a command showed.
class TTaskWindowFake final : public TNoElementWindow {
 public:
  std::vector<int32_t> Shown, History;
  void GoToElement(int32_t element) override { Shown.push_back(element); }
  void AddToHistory(int32_t element) override { History.push_back(element); }
};

// Tests add their tasks first and then call Open, which builds and fills the window. Cell and
// Column read back the displayed text, while List() gives the stored data to compare it with.
class TaskManagerWindow : public testing::TasklistFixture {
 protected:
  void SetUp() override {
    TasklistFixture::SetUp();
    CollectionAccess = amFullAccess;
  }
  // Builds the form directly, since ShowTaskManager runs it modally and would hold the test until
  // the window closed.
  void Open() {
    form_ = std::make_unique<TTaskManagerForm>(db, nullptr);
    form_->Engine().Refresh(0, true);
    form_->show();
    testing::ProcessEvents();
  }
  QTableWidget* Grid() { return form_->Grid(); }
  // The enum value serves as the grid's logical column, so header sections shown in another order
  // don't matter. The cell must hold an item, because the result of item() is used unchecked.
  std::string Cell(int row, TTaskColumn c) { return Grid()->item(row, static_cast<int>(c))->text().toStdString(); }
  std::vector<std::string> Column(TTaskColumn c) {
    std::vector<std::string> out;
    for (int r = 0; r < Grid()->rowCount(); ++r) out.push_back(Cell(r, c));
    return out;
  }

  // Members are destroyed in reverse order: the form goes first, then the guard, then the fake, so
  // the seam never outlives the object it points to.
  TTaskWindowFake window;
  TSeamGuard<IElementWindowServices> windowGuard{ElementWindowSeam, &window};
  std::unique_ptr<TTaskManagerForm> form_;
};

// Priority is value divided by time: 10 / 4 gives 2.5 for the bank. The tax return's 0.001 counts
// as 1/60, giving 3 * 60 = 180, so it ranks above the bank, though added last. A value of 0 shows
// as "max" and goes first.
TEST_F(TaskManagerWindow, CellsShowTheTasksInPriorityOrder) {
  AddTask("Call the bank", 10, 4);
  AddTask("Top", 0, 1);
  const int32_t dated = AddTask("Tax return", 3, 0.001);
  List()->ModifyTask(dated, {dtStandard, 3, 0.001, 45400.5, 45390});
  Open();
  ASSERT_EQ(Grid()->rowCount(), 3);
  EXPECT_TRUE(Grid()->horizontalHeader()->isVisible());
  using C = TTaskColumn;
  EXPECT_EQ(Column(C::No), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Column(C::Description), (std::vector<std::string>{"Top", "Tax return", "Call the bank"}));
  EXPECT_EQ(Column(C::Priority)[0], "max");
  EXPECT_EQ(Column(C::Value)[0], "N/A");
  EXPECT_EQ(Column(C::Time)[1], "0.02") << "the time counts as 1/60";
  EXPECT_EQ(Column(C::Priority)[2], "2.5");
  EXPECT_EQ(Column(C::Value)[2], "10");
  EXPECT_EQ(Column(C::Deadline)[2], "-");
  EXPECT_EQ(Column(C::Deadline)[1], FormatDateTime("c", 45400.5));
  EXPECT_EQ(form_->windowTitle().toStdString(),
            "Tasklist: Tasks (3 tasks) [" + List()->Base() + "]");
  // A picture is saved only when the variable is set; the test's result doesn't depend on it.
  if (const char* shot = std::getenv("KV_SHOT_TASK_MANAGER")) form_->grab().save(shot);
}

// The grid keeps one row even with no tasks, so its row count can't be taken as the number of
// tasks. View needs a task and is off, while adding stays possible.
TEST_F(TaskManagerWindow, AnEmptyTasklistShowsOneGreyRowThatCannotBeEdited) {
  Open();
  EXPECT_EQ(Grid()->rowCount(), 1);
  EXPECT_FALSE(Grid()->horizontalHeader()->isVisible());
  EXPECT_EQ(Grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_FALSE(form_->Action(TTaskCommand::View)->isEnabled());
  EXPECT_TRUE(form_->Action(TTaskCommand::AddTask)->isEnabled());
}

// The window's keys reach their commands wherever the focus is in it: the
// grid takes the keys that type, not the shortcuts.
TEST_F(TaskManagerWindow, ShortcutsReachTheirCommandsFromTheGrid) {
  AddTask("Other", 1, 1);
  Open();
  Grid()->setCurrentCell(0, 0);
  Grid()->setFocus();
  // Spying on the action counts how often the shortcut fires, without depending on what the
  // command then does.
  QSignalSpy added(form_->Action(TTaskCommand::AddTask), &QAction::triggered);
  QTest::keyClick(Grid(), Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(added.count(), 1);
}

TEST_F(TaskManagerWindow, TypingAPriorityScalesTheValueAndEnterMovesOn) {
  AddTask("Other", 1, 1);
  const int32_t task = AddTask("Write report", 10, 1);
  Open();
  ASSERT_EQ(Cell(0, TTaskColumn::Description), "Write report");
  const int priority = static_cast<int>(TTaskColumn::Priority);
  Grid()->setCurrentCell(0, priority);
  Grid()->setFocus();
  // The window creates the cell editor on this key and gives it the focus, which is why the editor
  // is looked up only afterwards.
  QTest::keyClicks(Grid(), "4");  // starts the edit with the key typed
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Return);
  testing::ProcessEvents();
  TTaskRecord r{};
  List()->ReadTask(task, r);
  // The unary plus yields a plain value, so the assertion binds no reference to the record's
  // field. With a time of 1, priority 4 means value 4 * 1 = 4.
  EXPECT_DOUBLE_EQ(+r.Value, 4);
  EXPECT_EQ(Cell(0, TTaskColumn::Value), "4");
  EXPECT_EQ(Cell(0, TTaskColumn::Priority), "4");
  EXPECT_EQ(Grid()->currentColumn(), static_cast<int>(TTaskColumn::Value)) << "Enter moves to Value";
  EXPECT_EQ(Cell(1, TTaskColumn::Description), "Other") << "sorted only at the next refresh";

  // An unreadable number changes nothing; the cell shows the stored value.
  Grid()->setCurrentCell(0, static_cast<int>(TTaskColumn::Value));
  QTest::keyClicks(Grid(), "x");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  testing::ProcessEvents();
  List()->ReadTask(task, r);
  EXPECT_DOUBLE_EQ(+r.Value, 4);
  EXPECT_EQ(Cell(0, TTaskColumn::Value), "4");
}

TEST_F(TaskManagerWindow, DeleteKeyAsksThenDeletesTheTaskAndSelectsItsNeighbour) {
  AddTask("first", 3, 1);
  const int32_t second = AddTask("second", 2, 1);
  AddTask("third", 1, 1);
  Open();
  Grid()->setCurrentCell(1, 1);
  Grid()->setFocus();
  // The answer is set up before the key press because the question is asked while the key is being
  // handled.
  s.Box.Answer(mrCancel, "Delete task?\r\nTask: \"second\"");
  QTest::keyClick(Grid(), Qt::Key_Delete);
  EXPECT_EQ(Grid()->rowCount(), 3) << "Cancel deletes nothing";
  s.Box.Answer(mrYes, "Delete task?");
  QTest::keyClick(Grid(), Qt::Key_Delete);
  testing::ProcessEvents();
  EXPECT_EQ(Column(TTaskColumn::Description), (std::vector<std::string>{"first", "third"}));
  // Row 1 stays current and now holds "third", which moved up from row 2.
  EXPECT_EQ(Grid()->currentRow(), 1) << "the neighbour below";
  EXPECT_FALSE(List()->IsTaskValid(second));
  // The streamed text is evaluated only on failure, so front() isn't reached when the list is
  // empty.
  EXPECT_TRUE(s.Box.Errors().empty()) << s.Box.Errors().front();
}

TEST_F(TaskManagerWindow, TransferMovesTheTaskToTheTasklistNamedInTheSettings) {
  const int32_t home = CurrentTasklist;
  db.CreateTasklist("Archive");
  int32_t back = home;
  // Makes the first tasklist current again, whichever one creating "Archive" left current, so that
  // the tasks below land in it.
  db.SetCurrentTasklist(back, false);
  AddTask("keep", 2, 1);
  const int32_t moving = AddTask("move me", 5, 1);
  // The element is noted before the move, as it identifies the task afterwards in whichever
  // tasklist holds it.
  const int32_t element = List()->GetTaskElement(moving);
  // The key is the source tasklist's name and the value is the target's.
  db.CollectionIni->WriteString("Tasklist Transfers", "Tasks", "Archive");
  Open();
  ASSERT_EQ(Cell(0, TTaskColumn::Description), "move me");
  Grid()->setCurrentCell(0, 1);
  s.Box.Answer(mrYes, "Transfer task?\r\n\r\nTask: \"move me\"\r\nTarget tasklist: \"Archive\"");
  form_->Action(TTaskCommand::TransferTask)->trigger();
  testing::ProcessEvents();
  EXPECT_EQ(Column(TTaskColumn::Description), (std::vector<std::string>{"keep"}));
  int32_t task = 0, tasklist = 0;
  db.GetTaskData(element, task, tasklist);
  EXPECT_NE(tasklist, home);
  EXPECT_EQ(db.GetTasklistName(tasklist), "Archive");
}

TEST_F(TaskManagerWindow, ViewFindAndRowCommandsMoveThroughTheList) {
  // Values fall from 9 to 5 with equal times, so task i stands in row i - 1 and "call the bank" in
  // row 3.
  for (int i = 1; i <= 5; ++i) AddTask(i == 4 ? "call the bank" : "task " + std::to_string(i), 10 - i, 1);
  Open();
  form_->Action(TTaskCommand::End)->trigger();
  EXPECT_EQ(Grid()->currentRow(), 4);
  form_->Action(TTaskCommand::Home)->trigger();
  EXPECT_EQ(Grid()->currentRow(), 0);
  form_->Engine().FindTask({"BANK", false, true});
  EXPECT_EQ(Grid()->currentRow(), 3);
  EXPECT_EQ(Grid()->currentColumn(), static_cast<int>(TTaskColumn::Description));
  // Drops earlier messages so that the count of 1 below covers FindNext alone.
  s.Box.Clear();
  form_->Action(TTaskCommand::FindNext)->trigger();
  ASSERT_EQ(s.Box.Informations().size(), 1u);
  EXPECT_EQ(s.Box.Informations()[0], "Text not found: BANK");
  window.Shown.clear();
  QTest::keyClick(form_.get(), Qt::Key_Return, Qt::ControlModifier);
  ASSERT_EQ(window.Shown.size(), 1u);
  // The queue counts from 1 and the grid from 0, so item 4 is row 3, still current after the
  // failed search.
  EXPECT_EQ(window.Shown[0], List()->GetTaskElement(List()->PriorityQueue().GetItem(4)));
}

}  // namespace
}  // namespace kv
