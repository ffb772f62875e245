#pragma once
// The schedule planner's state and rules without widgets: the plan in its
// grid, the plan file it came from, the list of plans, and every command of
// the planner window (its pop-up menu, tool bar and keys come from the one
// table below). The window shows the plan's cells and hands the cursor, the
// committed cell edits and the triggered commands here.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/schedule_plan.h"
#include "foundation/codecs.h"
#include "foundation/seam.h"

namespace kv {

class TIniFile;

// What the planner needs of the main window: its alarm, and the activity
// parameters dialog.
class IPlannerHost {
 public:
  virtual ~IPlannerHost() = default;
  virtual void SetAlarm(double minutes) = 0;
  virtual void ClearAlarm() = 0;
  // 0 when no alarm is set.
  virtual TDateTime AlarmTime() = 0;
  virtual std::string AlarmSound() = 0;
  virtual void SetAlarmSound(const std::string& file) = 0;
  // The activity parameters dialog on a row's length and text; the text
  // comes back empty when nothing is to change.
  virtual void EditActivity(uint16_t& length, std::string& text) = 0;
};

enum class TPlanCommand : uint8_t {
  Menu,
  Open,
  New,
  Save,
  SaveAs,
  Edit,
  Fix,
  Insert,
  Delete,
  Terminate,
  Skip,
  Split,
  Merge,
  Archive,
  AlarmSet,
  AlarmStop,
  AlarmAuto,
  ChooseMp3,
  Adjust,
  Export,
  Delays,
  Totals,
  SelectPlan,
  Reset,
  Close,
  SetTime,
};

// The pop-up menu (with its submenu), the tool bar, or both.
enum TPlanPlacement : uint8_t { ppPopup = 1, ppToolbar = 2, ppAlarmMenu = 4, ppToolsMenu = 8 };

struct TPlanCommandRow {
  TPlanCommand Id;
  const char* Caption;
  const char* Shortcut;
  const char* Hint;
  uint8_t Placement;
  const char* ToolText = "";  // the tool button's caption where it differs
  bool Checkable = false;
  bool SeparatorBefore = false;
};

std::span<const TPlanCommandRow> PlanCommands();

struct TPlanCommandState {
  bool Visible = true;
  bool Enabled = true;
  bool Checked = false;
  std::string Caption;  // empty: the table's
};

// What the window does after a command.
enum class TPlanEffect : uint8_t { None, Refresh, DropPlanList, ShowMenu, CloseWindow };

class TPlanner {
 public:
  explicit TPlanner(IPlannerHost& host) : host_(host) {}

  TSchedulePlan Plan;
  std::string PlanPath = "none";
  std::string ListName;                // the plan list box's text
  std::vector<std::string> PlanList;   // bare names of the plans, sorted
  bool Loading = false;
  bool AutoAlarm = true;
  // The grid cursor (row 1 and below; columns of TPlanColumn).
  int Row = 1;
  int Column = pcActivity;
  // The row of the current activity, found once after a plan was opened.
  int RememberedRow = 0;

  static std::string PlansFolder();
  // "Dec 13, 2026, Sun": the name of a day's plan.
  static std::string DayPlanName(TDateTime day);
  std::string BareName() const;

  void FillPlanList();
  bool AskSavePlan();
  void OpenPlan(const std::string& name);
  // A name chosen in the plan list: the plan shown stays as it is; another
  // opens from its file, or starts empty under that name, once the changes
  // of the plan shown were saved or dropped as the user answered.
  void LoadSelectedSchedule(const std::string& name);
  // Without a path: the current plan's file (Save as for a plan without a
  // name). False when nothing was saved.
  bool SavePlanFile(const std::string& path, bool daily);
  bool SaveAs();
  void Archive();

  // The hours box: a valid number other than the length sets it.
  void HoursTyped(const std::string& text);
  void HoursLeft();
  // A cell edit committed by Tab, Enter or an arrow key.
  void CommitCell(int column, int row, const std::string& text);
  void ToggleFlag(int column, int row);
  // A row dragged to position to.
  void RowDragged(int from, int to);

  // The current activity at the hour (now in hours of the day, plus 24
  // before the schedule's start): 0 when none.
  int CurrentActivity(double now) const;
  double HourNow() const;

  TPlanCommandState StateOf(TPlanCommand id) const;
  TPlanEffect Run(TPlanCommand id);

 private:
  void SetTime();
  void Split();
  void Merge();
  void EditRow();
  void Report(TPlanCommand which);
  std::string ActivityName(int row) const;

  IPlannerHost& host_;
};

}  // namespace kv
