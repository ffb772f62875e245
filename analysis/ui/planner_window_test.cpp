// The planner window driven through its grid, keys, tool bar and menus.
#include "analysis/ui/planner_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include "analysis/planner_fixture.h"
#include "analysis/ui/activity_parameters_dialog.h"
#include "testing/recording_desktop.h"
#include "testing/widget_input.h"

namespace kv {
namespace {

class PlannerWindow : public testing::PlannerFixture {
 protected:
  void Open(const std::string& plan) {
    Write(PlanFile("Default schedule"), plan);
    clock.Set(EncodeDate(2026, 12, 15) + 10.0 / 24);
    form_ = std::make_unique<TPlanDlg>(host);
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    testing::ProcessEvents();
  }
  void TearDown() override {
    if (form_) form_->Planner().Plan.Modified = false;
    form_.reset();
    PlannerFixture::TearDown();
  }
  TPlanner& Planner() { return form_->Planner(); }
  std::string Cell(int row, TPlanColumn column) {
    return form_->Grid()->item(row - 1, column)->text().toStdString();
  }
  void Go(int row, TPlanColumn column) { form_->Grid()->setCurrentCell(row - 1, column); }
  void Key(int key, Qt::KeyboardModifiers mods = {}) {
    QTest::keyClick(form_->Grid(), static_cast<Qt::Key>(key), mods);
    testing::ProcessEvents();
  }
  // Types into a cell as a person does: the key opens the editor.
  void TypeInto(int row, TPlanColumn column, const char* text) {
    Go(row, column);
    form_->Grid()->setFocus();
    QTest::keyClick(form_->Grid(), Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, form_->Grid());
    ASSERT_NE(editor, form_->HoursBox());
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Tab);
    testing::ProcessEvents();
  }

  // Chooses a plan in the plan list's drop-down, as the mouse does.
  void Choose(const char* name) {
    QComboBox* list = form_->PlanList();
    const int index = list->findText(name);
    ASSERT_GE(index, 0) << name;
    list->showPopup();
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }));
    const QPoint at = view->visualRect(view->model()->index(index, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }));
    testing::ProcessEvents();
    // The offscreen platform leaves the closed popup the active window,
    // where a window system gives activation back to the planner.
    if (QApplication::activeWindow() != form_.get()) QApplication::setActiveWindow(form_.get());
  }

  testing::TRecordingDesktop desktop;
  std::unique_ptr<TPlanDlg> form_;
};

TEST_F(PlannerWindow, OpensTheLastPlanAndFitsTypedLengths) {
  Open("[Length]\r\nHours=16\r\n[Schedule]\r\nActivity1=60 07:00 Reading\r\nActivity2=120 - Writing\r\n");
  EXPECT_EQ(form_->windowTitle().toStdString(), "Schedule plan");
  EXPECT_EQ(form_->PlanList()->currentText().toStdString(), "Default schedule");
  EXPECT_EQ(Cell(1, pcActLen), "320");
  EXPECT_EQ(Cell(2, pcActLen), "640");
  EXPECT_EQ(form_->Grid()->rowCount(), 3);  // the spare row with the end
  EXPECT_EQ(Cell(3, pcStart), "23:00");
  // Now (10:00) lies in the first activity: its row is the cursor's.
  EXPECT_EQ(form_->Grid()->currentRow(), 0);
  EXPECT_EQ(form_->CellColour(pcOptLen, 1), QColor(0xFE, 0xC5, 0xAF));
  EXPECT_EQ(form_->CellColour(pcStart, 1), QColor(0xB5, 0xFF, 0x6A));
  testing::ProcessEvents();
  if (const char* folder = std::getenv("KV_SCREENSHOTS")) form_->grab().save(QString(folder) + "/planner.png");

  TypeInto(2, pcLength, "300");
  EXPECT_EQ(Cell(2, pcLength), "300");
  EXPECT_EQ(Cell(2, pcActLen), "800");
  EXPECT_TRUE(Planner().Plan.Modified);
  EXPECT_TRUE(form_->Action(TPlanCommand::Save)->isEnabled());

  // Enter in the last row's Length adds a row and moves to its Activity.
  Go(3, pcLength);
  Key(Qt::Key_Return);
  EXPECT_EQ(form_->Grid()->rowCount(), 4);
  EXPECT_EQ(form_->Grid()->currentRow(), 3);
  EXPECT_EQ(form_->Grid()->currentColumn(), static_cast<int>(pcActivity));

  // A click in column R makes a row rigid.
  const QRect r = form_->Grid()->visualItemRect(form_->Grid()->item(1, pcRigid));
  QTest::mouseClick(form_->Grid()->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_TRUE(Planner().Plan.Rigid(2));
  EXPECT_EQ(form_->CellColour(pcLength, 2), QColor(0x00, 0xF0, 0x78));
}

TEST_F(PlannerWindow, KeysTypedIntoAComputedColumnTurnIntoStars) {
  Open("[Length]\r\nHours=16\r\n[Schedule]\r\nActivity1=60 07:00 Reading\r\nActivity2=120 - Writing\r\n");
  Go(2, pcDelay);
  form_->Grid()->setFocus();
  // (The hours box, left for the grid, marked the plan.)
  Planner().Plan.Modified = false;
  // The first key opens the cell's editor, the next goes to the editor.
  QTest::keyClick(form_->Grid(), Qt::Key_X);
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, form_->Grid());
  QTest::keyClick(editor, Qt::Key_7);
  EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->text().toStdString(), "**");
  QTest::keyClick(editor, Qt::Key_Tab);
  testing::ProcessEvents();
  EXPECT_EQ(Cell(2, pcDelay), "**");
  EXPECT_FALSE(Planner().Plan.Modified) << "stars change nothing of the plan";
  // A key typed into the Activity column is kept and marks the plan.
  Go(2, pcActivity);
  form_->Grid()->setFocus();
  QTest::keyClick(form_->Grid(), Qt::Key_W);
  editor = QApplication::focusWidget();
  ASSERT_NE(editor, form_->Grid());
  QTest::keyClick(editor, Qt::Key_Tab);
  testing::ProcessEvents();
  EXPECT_EQ(Cell(2, pcActivity), "w");
  EXPECT_TRUE(Planner().Plan.Modified);
}

TEST_F(PlannerWindow, SplitMergeAndSkipRowsFromTheMenu) {
  Open("[Schedule]\r\nActivity1=30 07:00 Up\r\nActivity2=45 - Lunch\r\nActivity3=20 - Reading\r\n"
       "Activity4=30 - Writing\r\n");
  Go(2, pcActivity);
  box.Input("15");
  Key(Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(Planner().Plan.FormatActivityLine(2), "15 - Lunch (#1)");
  EXPECT_EQ(Planner().Plan.FormatActivityLine(3), "30 - Lunch (#2)");

  Go(4, pcActivity);
  box.Answer(mrYes, "Do you want to merge activities:\r\nReading (20 min.)\r\nWriting (30 min.)");
  QAction* merge = testing::MenuPathItem(form_->PopupMenu(), {"&Merge"});
  ASSERT_NE(merge, nullptr);
  merge->trigger();
  EXPECT_EQ(Planner().Plan.FormatActivityLine(4), "50 - Reading | Writing");
  EXPECT_EQ(Planner().Plan.Last, 4);

  Go(4, pcActivity);
  Key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Cell(4, pcActivity), "#Skipped: Reading | Writing");
  EXPECT_EQ(Cell(4, pcActLen), "0");

  // A row dragged to the top becomes the second, not fixed.
  form_->Grid()->verticalHeader()->moveSection(2, 0);
  testing::ProcessEvents();
  EXPECT_EQ(Planner().Plan.Text(pcActivity, 1), "Up");
  EXPECT_EQ(Planner().Plan.Text(pcActivity, 2), "Lunch (#2)");
  EXPECT_FALSE(Planner().Plan.Fixed(2));

  // A short row cannot be split; the last cannot be merged.
  box.Clear();
  Go(1, pcActivity);
  Planner().Plan.WriteMinutesCell(pcLength, 1, 0, 2);
  Key(Qt::Key_T, Qt::ControlModifier);
  Go(5, pcActivity);
  merge->trigger();
  // Refusals, told in informations: the error box is for faults.
  EXPECT_TRUE(box.Errors().empty());
  EXPECT_EQ(box.Informations(),
            (std::vector<std::string>{"Cannot split activities less than 3 min. long\r\nLengthen the activity first, then split it",
                                      "No activity follows to merge with\r\nSelect the first of the two activities to merge"}));
}

TEST_F(PlannerWindow, SetStartsTheActivityNowAndSetsTheAlarmBeforeTheNext) {
  // 50 and 60 minutes in 110 minutes: the optimum is the request, and the
  // margin of the first row 5 minutes.
  Open("[Length]\r\nHours=1.8333333333\r\n[Schedule]\r\nActivity1=50 09:50 Work\r\nActivity2=60 10:45 Next\r\n");
  Go(1, pcActivity);
  QToolBar* bar = form_->ToolBar();
  QAction* set = nullptr;
  for (QAction* a : bar->actions())
    if (a->text() == "&Set") set = a;
  ASSERT_NE(set, nullptr);
  set->trigger();
  EXPECT_EQ(Cell(1, pcStart), "10:00");
  EXPECT_EQ(Cell(1, pcMarg), "5");
  EXPECT_DOUBLE_EQ(host.AlarmMinutes, 40);

  // The alarm menu: Stop names the alarm and clears it.
  form_->PopupMenu()->popup(QPoint(0, 0));
  QAction* stop = form_->Action(TPlanCommand::AlarmStop);
  EXPECT_TRUE(stop->isEnabled());
  EXPECT_EQ(stop->text().toStdString().rfind("&Stop: 10:00:00->10:", 0), 0u);
  form_->PopupMenu()->close();
  stop->trigger();
  EXPECT_EQ(host.Alarm, 0);
}

TEST_F(PlannerWindow, EditAndReportsWorkOnTheCurrentRow) {
  Open("[Schedule]\r\nActivity1=30 07:00 Up\r\nActivity2=45 - <Read>\r\n");
  host.EditLength = 60;
  host.EditText = "{#R: 20 Reading | 30 Writing}";
  const QPoint at = form_->Grid()->visualItemRect(form_->Grid()->item(1, pcActShift)).center();
  QTest::mouseClick(form_->Grid()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(form_->Grid()->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(Planner().Plan.FormatActivityLine(2), "60 - {#R: 20 Reading | 30 Writing}");

  Planner().Plan.SetText(pcActivity, 2, "<Read>");
  form_->Action(TPlanCommand::Export)->trigger();
  const std::string report = Read(TPlanner::PlansFolder() + "/reports/Default schedule.htm");
  EXPECT_NE(report.find(" . &lt;Read&gt;<i>"), std::string::npos);
  EXPECT_EQ(report.find("<Read>"), std::string::npos);
  ASSERT_EQ(desktop.Opened.size(), 1u);
  form_->Action(TPlanCommand::Totals)->trigger();
  EXPECT_TRUE(std::filesystem::exists(TPlanner::PlansFolder() + "/reports/Totals Default schedule.htm"));
}

TEST_F(PlannerWindow, ChoosingAPlanInTheListNeverDropsUnsavedRowsUnasked) {
  // A plan of the list whose file has gone since the list was filled.
  Write(PlanFile("Gone"), "[Schedule]\r\nActivity1=30 07:00 Up\r\n");
  Open("[Schedule]\r\nActivity1=30 07:00 Up\r\nActivity2=45 - Reading\r\n");
  std::filesystem::remove(PlanFile("Gone"));
  TypeInto(2, pcActivity, "Writing");
  ASSERT_TRUE(Planner().Plan.Modified);

  // The plan already shown stays as it is.
  Choose("Default schedule");
  EXPECT_EQ(Cell(2, pcActivity), "Writing");
  EXPECT_TRUE(Planner().Plan.Modified);

  // Another plan: its question first; Cancel keeps the rows and the name.
  box.Answer(mrCancel, "Save changes to ");
  Choose("Gone");
  EXPECT_EQ(Cell(2, pcActivity), "Writing");
  EXPECT_EQ(form_->PlanList()->currentText().toStdString(), "Default schedule");
  // Yes saves them, then the empty plan of that name shows.
  box.Answer(mrYes, "Save changes to ");
  Choose("Gone");
  EXPECT_NE(Read(PlanFile("Default schedule")).find("Activity2=45 - Writing"), std::string::npos);
  EXPECT_EQ(Planner().Plan.Last, 1);
  EXPECT_EQ(form_->PlanList()->currentText().toStdString(), "Gone");

  // A new plan's rows are kept when its own name is chosen.
  box.Answer(mrYes, "Do you want to delete all fields?");
  box.Answer(mrYes, "Sure?");
  Key(Qt::Key_N, Qt::ControlModifier);
  TypeInto(1, pcActivity, "Draft");
  Choose("noname");
  EXPECT_EQ(Cell(1, pcActivity), "Draft");
  EXPECT_TRUE(Planner().Plan.Modified);
  EXPECT_EQ(box.PendingAnswers(), 0u);
}

TEST_F(PlannerWindow, ArchivingOverAnArchivedPlanOfTheSameNameAsksFirst) {
  const std::string name = "Dec 13, 2026, Sun";
  Write(PlanFile(name), "[Schedule]\r\nActivity1=30 07:00 Up\r\n");
  const std::string archived =
      (std::filesystem::path(TPlanner::PlansFolder()) / "archive" / "2026" / "Dec" / (name + ".txt")).string();
  const std::string earlier = "[Schedule]\r\nActivity1=60 06:00 Earlier\r\n";
  Write(archived, earlier);
  Open("[Schedule]\r\nActivity1=30 07:00 Up\r\n");
  // (The hours box, left for the grid, marks the plan.)
  Go(1, pcActivity);
  form_->Grid()->setFocus();
  testing::ProcessEvents();
  Planner().Plan.Modified = false;
  Choose(name.c_str());
  ASSERT_EQ(Planner().ListName, name);

  // No keeps the archived plan and the plan where they are.
  box.Answer(mrYes, "Move the current schedule to the archive?");
  box.Answer(mrNo, "Overwrite file?");
  Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Read(archived), earlier);
  EXPECT_TRUE(std::filesystem::exists(PlanFile(name)));
  EXPECT_EQ(Planner().ListName, name);

  box.Answer(mrYes, "Move the current schedule to the archive?");
  box.Answer(mrYes, "Overwrite file?");
  Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_NE(Read(archived).find("Activity1=30 07:00 Up"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(PlanFile(name)));
  EXPECT_EQ(box.PendingAnswers(), 0u);
}

TEST(ActivityParameters, RotationsAreReadAndWrittenInTheirForm) {
  TActivityParameters p;
  p.Length = 60;
  p.ActivityText = "{#D: 20 Reading | 30 Writing}";
  p.Load();
  EXPECT_TRUE(p.ByDay);
  EXPECT_EQ(p.Rows[1].Name, "Writing");
  EXPECT_EQ(p.Rows[1].Length, "30");
  p.ByDay = false;
  p.Rows[2] = {"Walk", "90"};
  p.Accept();
  EXPECT_EQ(p.ActivityText, "{#R: 20 Reading | 30 Writing | 60 Walk}");
  p.ActivityText = "{#R: 300 Long}";
  p.Load();
  EXPECT_EQ(p.Rows[0].Length, "60");
  p.Rows = {};
  p.Rows[0] = {"Reading", "5"};
  p.Accept();
  EXPECT_EQ(p.ActivityText, "Reading");
  p.Rows = {};
  p.Accept();
  EXPECT_EQ(p.ActivityText, "");
}

TEST(ActivityParameters, TheDialogAsksBeforeDroppingChanges) {
  testing::TScriptedMessageBox box;
  TPlanParamDlg dialog;
  dialog.Values.Length = 60;
  dialog.Values.ActivityText = "{#R: 20 Reading | 30 Writing}";
  dialog.show();
  testing::ProcessEvents();
  EXPECT_EQ(dialog.Grid()->item(1, 0)->text().toStdString(), "Writing");
  dialog.Grid()->setCurrentCell(0, 0);
  dialog.Grid()->setFocus();
  box.Answer(mrYes, "Delete activity?\r\nReading");
  QTest::keyClick(dialog.Grid(), Qt::Key_Delete);
  EXPECT_EQ(dialog.Grid()->item(0, 0)->text().toStdString(), "Writing");
  box.Answer(mrCancel, "Save changes?");
  dialog.reject();
  EXPECT_TRUE(dialog.isVisible());
  box.Answer(mrYes, "Save changes?");
  dialog.reject();
  EXPECT_EQ(dialog.Values.ActivityText, "Writing");
}

}  // namespace
}  // namespace kv
