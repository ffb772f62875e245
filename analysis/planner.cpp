/*
 * Carries out the planner's commands on the plan held in memory and keeps that plan in step with
 * its file. A command enters through Run, which first forces the cursor row into the grid, then
 * changes the plan or passes the work to a helper, and returns what the window should do next.
 * Plan, PlanPath, ListName and Plan.Modified are the shared state: opening, saving and archiving
 * must change them together, or the next save goes to the wrong file. Edits to lengths, start
 * times or row order end in a Recompute, while plain text edits mostly do not need one.
 */
#include "analysis/planner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "analysis/planner_reports.h"
#include "analysis/schedule_plan_file.h"
#include "foundation/clock.h"
#include "foundation/conversions.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/file_selection.h"
#include "foundation/message_box.h"
#include "foundation/number_format.h"
#include "foundation/shell_open.h"
#include "foundation/text_utils.h"
#include "platform/atomic_replace.h"
#include "platform/file_handle.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

using C = TPlanCommand;

// Each row names its command by Id, so the rows need not follow the order of the enum. The
// trailing fields have defaults; a row that wants SeparatorBefore must therefore also spell out
// ToolText and Checkable, hence the endings "", false, true.
constexpr TPlanCommandRow kRows[] = {
    {C::Menu, "&Menu", "", "Open schedule manager menu", ppToolbar},
    {C::Open, "&Open", "Ctrl+O", "Open a schedule", ppPopup},
    {C::New, "&New", "Ctrl+N", "Start a new schedule", ppPopup},
    {C::Save, "Save", "Ctrl+S", "Save the schedule", ppPopup | ppToolbar},
    {C::SaveAs, "Save as", "Ctrl+Shift+S", "Save the schedule under a new name", ppPopup},
    {C::SetTime, "&Set", "", "Set the current time as the beginning of the currently selected activity", ppToolbar},
    {C::Export, "&Export", "", "Export schedule to a text file", ppToolsMenu | ppToolbar, "Export"},
    {C::Delays, "&Delays", "", "List the activities that have contributed to schedule delays", ppToolsMenu | ppToolbar,
     "Delays"},
    {C::Edit, "&Edit", "Ctrl+Shift+P", "Edit parameters of the selected activity (double-click)",
     ppPopup | ppToolbar, "", false, true},
    {C::Totals, "Totals", "", "Display total time spent on individual activities", ppToolbar},
    {C::Adjust, "Adjust", "", "Set the requested activity time lenghts to optimally adjusted lenghts",
     ppToolsMenu | ppToolbar},
    {C::Split, "&Split", "Ctrl+T", "Split the currently selected activity in two", ppPopup | ppToolbar, "S&plit",
     false, true},
    {C::Fix, "&Fix", "Ctrl+Return", "Set a fixed start time that cannot be changed automatically", ppPopup | ppToolbar},
    {C::Insert, "&Insert", "Ins", "Insert a new activity", ppPopup},
    {C::Delete, "&Delete", "Ctrl+Del", "Delete the current activity", ppPopup},
    {C::Terminate, "&Terminate", "Ctrl+Alt+Return", "Terminate the schedule at the selected activity", ppPopup, "",
     false, true},
    {C::Skip, "Skip", "Ctrl+Shift+Return", "Skip the currently selected activity", ppPopup},
    {C::Merge, "&Merge", "", "Merge an activity with the one that follows it", ppPopup},
    {C::Archive, "Archive", "Ctrl+Shift+A", "Archive current schedule", ppPopup, "", false, true},
    {C::AlarmSet, "Set", "", "Set the alarm", ppAlarmMenu},
    {C::AlarmStop, "Stop", "", "Stop the alarm", ppAlarmMenu},
    {C::AlarmAuto, "Auto", "", "Set the alarm automatically when an activity starts", ppAlarmMenu, "", true},
    {C::ChooseMp3, "Choose MP3", "", "Choose the sound of the alarm", ppAlarmMenu},
    {C::SelectPlan, "Select plan", "Ctrl+Alt+T", "Select a schedule from the list of options", ppToolsMenu},
    {C::Reset, "&Reset", "", "Reset starting times of all activities", ppToolsMenu},
    {C::Close, "&Close", "Esc", "Close the schedule", ppPopup, "", false, true},
};


bool FileExists(const fs::path& path) {
  // The error_code overload makes an unreadable or missing path answer false instead of throwing.
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// "n:ss" of minutes and "h:nn:ss" of a moment.
std::string MinutesSeconds(double minutes) {
  // Rounding to whole seconds comes before the split into minutes, so 1.999 minutes becomes 120
  // seconds and prints "2:00", never "1:60". 2.5 minutes prints "2:30".
  const long seconds = std::lround(minutes * 60);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld", seconds / 60, seconds % 60);
  return buf;
}

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const TPlanCommandRow> PlanCommands() { return kRows; }

std::string TPlanner::PlansFolder() { return (ProgramFolder() / "plans").string(); }

// The day is padded to two digits so that the year starts at character 8 of the name; Archive cuts
// the month and the year out by position and depends on this layout.
std::string TPlanner::DayPlanName(TDateTime day) {
  // English names, so that a plan is found by its name whatever the locale.
  static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  int y = 0, m = 0, d = 0;
  DecodeDate(day, y, m, d);
  char buf[48];
  std::snprintf(buf, sizeof buf, " %02d, %04d, ", d, y);
  // DayOfWeek counts from 1 for Sunday: (1 + 6) % 7 gives index 0, and Saturday's 7 gives 13 % 7 =
  // 6.
  return EnglishMonthShortName(m) + buf + weekdays[(DayOfWeek(day) + 6) % 7];
}

std::string TPlanner::BareName() const { return fs::path(PlanPath).stem().string(); }

// Rebuilds the list from the disk. A missing plans folder sets ec and leaves the list empty; the
// extension is compared without regard to case, and only files directly in the folder are taken,
// so the archive and reports below it stay out.
void TPlanner::FillPlanList() {
  PlanList.clear();
  std::error_code ec;
  for (fs::directory_iterator it(PlansFolder(), ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && UpperCaseAscii(it->path().extension().string()) == ".TXT")
      PlanList.push_back(it->path().stem().string());
  std::sort(PlanList.begin(), PlanList.end());
}

// True means the caller may replace the plan. Yes counts only if the save succeeded; No clears
// Modified, so a later call does not ask again; Cancel, or a closed question, returns false and
// the caller must leave everything as it is.
bool TPlanner::AskSavePlan() {
  if (!Plan.Modified) return true;
  switch (AskYesNoCancel("Save changes to " + PlanPath + "?")) {
    case mrYes: return SavePlanFile({}, false);
    case mrNo: Plan.Modified = false; return true;
    default: return false;
  }
}

// Takes either a bare plan name or a path holding ".txt": "noname" becomes noname.txt in the plans
// folder, while a path from the file dialog is used as given. A name without a file opens as an
// empty plan.
void TPlanner::OpenPlan(const std::string& name) {
  if (!AskSavePlan()) return;
  RememberedRow = 0;
  MakeDirectoryPath(PlansFolder());
  const std::string path =
      UpperCaseAscii(name).find(".TXT") != std::string::npos ? name : (fs::path(PlansFolder()) / (name + ".txt")).string();
  // The plan already open is not read again, so its rows in memory are kept.
  if (SameButCase(path, PlanPath)) return;
  PlanPath = path;
  // Loading is raised while the plan is cleared and filled. A read error is caught and shown
  // inside that stretch, so the flag is lowered again on that path too.
  Loading = true;
  Plan.Clear();
  ListName = BareName();
  if (FileExists(path)) {
    try {
      ReadPlanFile(path, Plan);
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot read plan file " + path, e);
    }
  } else {
    Plan.Recompute(false);
  }
  // Cleared last, so that whatever the filling did to the flag does not make a freshly opened plan
  // count as changed.
  Plan.Modified = false;
  Loading = false;
}

void TPlanner::LoadSelectedSchedule(const std::string& name) {
  const fs::path path = fs::path(PlansFolder()) / (name + ".txt");
  // The plan shown stays as it is, unsaved rows and all.
  if (SameButCase(path.string(), PlanPath) || SameButCase(name, PlanPath)) return;
  if (!AskSavePlan()) return;
  // OpenPlan calls AskSavePlan itself; after the answer No the flag is already clear, so the user
  // is not asked twice.
  if (FileExists(path)) return OpenPlan(name);
  // A name without a file: an empty plan that a save writes under that name.
  Plan.Clear();
  Plan.Recompute(false);
  Plan.Modified = false;
  PlanPath = path.string();
  ListName = name;
}

// An empty path means the plan's own file; any other path becomes the plan's file once the write
// has succeeded. With daily set, the file is read back after the save.
bool TPlanner::SavePlanFile(const std::string& given, bool daily) {
  std::string path = given;
  if (path.empty()) {
    // A plan without a real name goes to SaveAs, which calls back here with the chosen path. That
    // path is not empty, so the two cannot call each other endlessly.
    if (UpperCaseAscii(BareName()) == "NONAME" || PlanPath == "none") return SaveAs();
    MakeDirectoryPath(PlansFolder());
    path = PlanPath;
  } else if (!SameButCase(path, PlanPath) && !ConfirmOverwrite(path)) {
    return false;
  }
  try {
    WritePlanFile(path, Plan, daily, Date());
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save plan file", e);
    // Leaving here keeps PlanPath, ListName and Modified untouched, so the plan still counts as
    // unsaved under its old name.
    return false;
  }
  PlanPath = path;
  ListName = BareName();
  // The list shows only plans of the plans folder, each once; a plan saved elsewhere is not added.
  // Sorting again keeps the order FillPlanList set up.
  if (std::find(PlanList.begin(), PlanList.end(), ListName) == PlanList.end() &&
      SameButCase(fs::path(path).parent_path().string(), PlansFolder())) {
    PlanList.push_back(ListName);
    std::sort(PlanList.begin(), PlanList.end());
  }
  Plan.Modified = false;
  // A failed read is only reported: the result is still true, because the file itself has been
  // written.
  if (daily) {
    try {
      ReadPlanFile(path, Plan);
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot read plan file " + path, e);
    }
  }
  return true;
}

// False when the dialog is cancelled or gives no file. The save counts as daily when the chosen
// path contains today's plan name, which is also the name the dialog proposes.
bool TPlanner::SaveAs() {
  const std::string today = DayPlanName(Date());
  TFileBrowserRequest request;
  request.MustExist = false;
  request.InitialFolder = PlansFolder();
  request.InitialName = today + ".txt";
  request.DefaultExt = "txt";
  request.Filter = "Kelvandor Schedule|*.txt|Schedule Reports|*.htm";
  const TFileBrowserResult chosen = FileDialogsSeam->BrowseFile(request);
  if (!chosen.Accepted || chosen.ResultFile.empty()) return false;
  MakeDirectoryPath(PlansFolder());
  return SavePlanFile(chosen.ResultFile, chosen.ResultFile.find(today) != std::string::npos);
}

// Saves the plan, copies its file into the archive, deletes the original and then opens another
// plan. The order matters: the copy is made from the file on disk, so the save must come first,
// and the original goes only after the copy was written.
void TPlanner::Archive() {
  if (AskYesNoCancel("Move the current schedule to the archive?") != mrYes) return;
  if (!SavePlanFile({}, false)) return;
  const std::string name = BareName();
  // "Dec 13, 2026, Sun" gives the month "Dec" and the year "2026". A name such as "Holiday" is too
  // short for a year and goes to Backup/Hol; "My plan" yields "My " with a space, so both parts
  // become Backup.
  std::string month = name.substr(0, 3);
  std::string year = name.size() > 8 ? name.substr(8, 4) : std::string();
  if (year.size() != 4 || !std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; }))
    year = "Backup";
  // Folders made from the name stay inside plans/archive.
  if (month.empty() || !std::all_of(month.begin(), month.end(), [](unsigned char c) { return std::isalnum(c); }))
    month = "Backup";
  const fs::path archive = fs::path(PlansFolder()) / "archive";
  std::string folder = (archive / year / month).string();
  // Asks for another path until a folder can be made. Cancelling ends the command with the plan
  // saved but still in its old place.
  while (!MakeDirectoryPath(folder)) {
    std::string typed = folder;
    if (!MessageBoxSeam->InputQuery("Schedule archive", "Path:", typed)) return;
    folder = typed;
  }
  const fs::path target = fs::path(folder) / (name + ".txt");
  // An archived plan of the same name goes only when the user agrees.
  if (!ConfirmOverwrite(target.string(), PlanPath)) return;
  try {
    TFileHandle source = TFileHandle::Open(PlanPath, TOpenMode::Read);
    std::string bytes(static_cast<size_t>(source.Size()), '\0');
    // An empty file has no bytes to read, and ReplaceFile then gets an empty text.
    if (!bytes.empty()) source.ReadAt(0, bytes.data(), bytes.size());
    ReplaceFile(target, bytes);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot archive the schedule", e);
    // Returning here leaves the source file and the open plan in place after a failed copy.
    return;
  }
  ShowInformation("Schedule saved in file:\r\n" + target.string());
  DeleteFileQuiet(PlanPath);
  FillPlanList();
  Plan.Clear();
  Plan.Recompute(false);
  // With Modified clear and PlanPath at "none", the OpenPlan calls below neither ask about saving
  // the archived plan nor take the next one for the plan already open.
  Plan.Modified = false;
  PlanPath = "none";
  // Today's plan is preferred, then yesterday's, then "noname". The archived file is already
  // deleted, so it cannot be picked again.
  const std::string today = DayPlanName(Date()), yesterday = DayPlanName(Date() - 1);
  if (FileExists(fs::path(PlansFolder()) / (today + ".txt")))
    OpenPlan(today);
  else if (FileExists(fs::path(PlansFolder()) / (yesterday + ".txt")))
    OpenPlan(yesterday);
  else
    OpenPlan("noname");
}

void TPlanner::HoursTyped(const std::string& text) {
  double hours = 0;
  int code = 0;
  ValDecimal(text, hours, code);
  // Half-typed or unchanged text is ignored, so merely passing through the box does not mark the
  // plan as changed.
  if (code != 0 || text.empty() || hours == Plan.Length) return;
  Plan.SetLength(hours);
  Plan.Modified = true;
}

// The recomputation waits until the box is left; HoursTyped only stores the length. Rewriting the
// text also replaces invalid input with the length in force.
void TPlanner::HoursLeft() {
  Plan.HoursText = FormatFloat("0.#", Plan.Length);
  Plan.Recompute(true);
}

// Row 0 and column 0 are not editable. A length or start time falls through to the Recompute at
// the end; the other cells return before it.
void TPlanner::CommitCell(int column, int row, const std::string& text) {
  if (column <= 0 || row <= 0) return;
  switch (column) {
    case pcLength: Plan.WriteMinutesCell(pcLength, row, 0, TSchedulePlan::TypedLength(text)); break;
    case pcStart: {
      const double t = Plan.TypedStart(row, text);
      Plan.WriteTimeCell(pcStart, row, true, t);
      // A typed start time becomes a fixed one. In row 1 it is also the start of the whole
      // schedule, so Plan.Start has to follow.
      Plan.SetFixed(row, true);
      if (row == 1) Plan.Start = t;
      break;
    }
    case pcActivity: Plan.SetText(pcActivity, row, text); Plan.Modified = true; return;
    default:
      // A computed cell keeps the stars typed into it until the next
      // computation writes it again; the plan is not changed by them.
      if (column > pcL && column < PlanColumnCount) Plan.SetText(static_cast<TPlanColumn>(column), row, text);
      return;
  }
  Plan.Recompute(true);
}

void TPlanner::ToggleFlag(int column, int row) {
  if (row < 1) return;
  if (column == pcFixed) Plan.SetFixed(row, !Plan.Fixed(row));
  if (column == pcRigid) Plan.SetRigid(row, !Plan.Rigid(row));
  if (column != pcFixed && column != pcRigid) return;
  Plan.Modified = true;
  Plan.Recompute(false);
}

// Fixed flags are set again after the move, because dragging the first row away brings another row
// to the top. The dragged row loses its fixed time, as its old start need not suit the new place.
void TPlanner::RowDragged(int from, int to) {
  if (to < 1) return;
  // The first row keeps the schedule's start: a row dragged to the top
  // becomes the second.
  const int target = std::max(to, 2);
  Plan.MoveRow(from, target);
  Plan.SetFixed(target, false);
  Plan.SetFixed(1, true);
  Plan.Modified = true;
  Plan.Recompute(false);
}

double TPlanner::HourNow() const {
  // The fraction of a TDateTime is the part of the day gone by, so 0.75 becomes 18 hours.
  double now = (Now() - std::floor(Now())) * 24;
  // Hours run on past midnight: with a start of 22, 1:30 at night becomes 25.5. The 1/120 hour is
  // a tolerance of 30 seconds, so a clock just short of the start is not pushed a day ahead.
  if (now + 1.0 / 120 < Plan.Start) now += 24;
  return now;
}

int TPlanner::CurrentActivity(double now) const {
  // Each row is compared with the start of the next, so the last row only serves as an end and is
  // never returned. Both limits lie 30 seconds early: with starts at 9:00 and 10:00, the first row
  // is current from just after 8:59:30 until just before 9:59:30.
  for (int r = 1; r + 1 < Plan.RowCount(); ++r)
    if (now + 1.0 / 120 > Plan.Number(pcStart, r) && Plan.Number(pcStart, r + 1) - 1.0 / 120 > now) return r;
  return 0;
}

std::string TPlanner::ActivityName(int row) const {
  const std::string& name = Plan.Text(pcActivity, row);
  return name.empty() ? "Unnamed activity" : name;
}

void TPlanner::SetTime() {
  double now = (Now() - std::floor(Now())) * 24;
  // Past midnight the hour goes on above 24, as in HourNow. Row 1 is left out because it sets the
  // start itself instead of being measured against it.
  if (Row > 1 && now + 1.0 / 120 < Plan.Start) now += 24;
  Plan.WriteTimeCell(pcStart, Row, true, now);
  Plan.SetFixed(Row, true);
  if (Row == 1) Plan.Start = now;
  Plan.Recompute(true);
  // The next start is read after Recompute, so it reflects the time just set. With the next row at
  // 10:30, now 10:00 and 5 in pcMarg, the alarm is set for 25 minutes; it is never set below 1.
  // The last row has no next start and sets no alarm.
  if (AutoAlarm && Row + 1 < Plan.RowCount()) {
    const double minutes = std::round((Plan.Number(pcStart, Row + 1) - now) * 60) - Plan.Number(pcMarg, Row);
    host_.SetAlarm(std::max(1.0, minutes));
  }
}

// Turns the row into two whose lengths add up to the old one. For 45 minutes the prompt allows 1
// to 44 and proposes 22; an answer of 20 gives rows of 20 and 25.
void TPlanner::Split() {
  const long n = std::lround(Plan.Number(pcLength, Row));
  if (n <= 2) {
    ShowInformation("Cannot split activities less than 3 min. long\r\nLengthen the activity first, then split it");
    return;
  }
  std::string answer = std::to_string(n / 2);
  if (!MessageBoxSeam->InputQuery("Split (1-" + std::to_string(n - 1) + ")", "Length of the first sub-slot [min]:",
                                  answer))
    return;
  const int first = StrToIntTrimmed(answer);
  // Both parts must keep at least one minute, so the input is checked before the grid is touched.
  if (first < 1 || first > n - 1) {
    ShowError("Wrong value: " + answer);
    return;
  }
  const std::string name = Plan.Text(pcActivity, Row);
  Plan.InsertRow(Row + 1);
  Plan.WriteMinutesCell(pcLength, Row, 0, first);
  Plan.WriteMinutesCell(pcLength, Row + 1, 0, static_cast<double>(n - first));
  Plan.SetText(pcActivity, Row, name + " (#1)");
  Plan.SetText(pcActivity, Row + 1, name + " (#2)");
  // The second half starts where the first ends, so it must not carry a fixed time or the rigid
  // flag.
  Plan.SetFixed(Row + 1, false);
  Plan.SetRigid(Row + 1, false);
  Column = pcActivity;
  Plan.Recompute(true);
}

void TPlanner::Merge() {
  // The last row has no follower, and reading Row + 1 below would go beyond the grid.
  if (Row >= Plan.RowCount() - 1) {
    ShowInformation("No activity follows to merge with\r\nSelect the first of the two activities to merge");
    return;
  }
  // Lengths and texts of both rows are read before DeleteRow removes the second. Rows of 20 and 25
  // minutes become one of 45, with the texts joined by " | ".
  const long a = std::lround(Plan.Number(pcLength, Row)), b = std::lround(Plan.Number(pcLength, Row + 1));
  const std::string first = Plan.Text(pcActivity, Row), second = Plan.Text(pcActivity, Row + 1);
  if (AskYesNoCancel("Do you want to merge activities:\r\n" + first + " (" + std::to_string(a) + " min.)\r\n" +
                     second + " (" + std::to_string(b) + " min.)") != mrYes)
    return;
  Plan.DeleteRow(Row + 1);
  Plan.WriteMinutesCell(pcLength, Row, 0, static_cast<double>(a + b));
  Plan.SetText(pcActivity, Row, first + " | " + second);
  Plan.Recompute(true);
}

void TPlanner::EditRow() {
  // The dialog works on an unsigned 16-bit length, so the cell's value is clamped to 0..65535
  // before the cast.
  uint16_t length = static_cast<uint16_t>(std::clamp(std::lround(Plan.Number(pcLength, Row)), 0L, 65535L));
  std::string text = Plan.Text(pcActivity, Row);
  const uint16_t oldLength = length;
  const std::string oldText = text;
  host_.EditActivity(length, text);
  // An empty text means nothing is to change, so a length altered in the dialog is dropped with
  // it.
  if (text.empty()) return;
  if (text != oldText) {
    Plan.SetText(pcActivity, Row, text);
    Plan.Modified = true;
  }
  if (length != oldLength) {
    Plan.WriteMinutesCell(pcLength, Row, 0, length);
    Plan.Recompute(true);
  }
}

// Builds the lines in memory, writes them to the reports folder and shows the file only if the
// write succeeded. Export asks before replacing a report; the other two overwrite theirs without a
// question.
void TPlanner::Report(TPlanCommand which) {
  const fs::path folder = fs::path(PlansFolder()) / "reports";
  MakeDirectoryPath(folder.string());
  const std::string bare = BareName();
  std::string file;
  std::vector<std::string> lines;
  switch (which) {
    case C::Export:
      file = (folder / (bare + ".htm")).string();
      if (!ConfirmOverwrite(file)) return;
      lines = ScheduleReport(Plan, ListName);
      break;
    case C::Delays:
      file = (folder / ("Delay " + bare + ".htm")).string();
      lines = DelaysReport(Plan, ListName, Now());
      break;
    default:
      file = (folder / ("Totals " + bare + ".htm")).string();
      lines = TotalsReport(Plan, ListName);
      break;
  }
  try {
    WriteReport(file, lines);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write the report", e);
    return;
  }
  ShowFinishedFile(file);
}

// The switch has no default, so a compiler that checks enum switches can point out a command added
// without a state. The long run of cases shares the defaults: visible, enabled, unchecked, caption
// from the table.
TPlanCommandState TPlanner::StateOf(TPlanCommand id) const {
  switch (id) {
    case C::Save: return {true, Plan.Modified};
    case C::AlarmAuto: return {true, true, AutoAlarm};
    case C::AlarmStop: {
      const TDateTime alarm = host_.AlarmTime();
      if (alarm <= 0) return {true, false, false, "Stop"};
      const TDateTime now = Now();
      return {true, true, false,
              "&Stop: " + FormatDateTime("hh:nn:ss", now) + "->" + FormatDateTime("hh:nn:ss", alarm) + " (" +
                  FormatDateTime("hh:nn:ss", std::max(0.0, alarm - now)) + ")"};
    }
    case C::Menu:
    case C::Open:
    case C::New:
    case C::SaveAs:
    case C::Edit:
    case C::Fix:
    case C::Insert:
    case C::Delete:
    case C::Terminate:
    case C::Skip:
    case C::Split:
    case C::Merge:
    case C::Archive:
    case C::AlarmSet:
    case C::ChooseMp3:
    case C::Adjust:
    case C::Export:
    case C::Delays:
    case C::Totals:
    case C::SelectPlan:
    case C::Reset:
    case C::Close:
    case C::SetTime: return {};
  }
  return {};
}

TPlanEffect TPlanner::Run(TPlanCommand id) {
  // The window may hand over a row that no longer exists after rows were removed. The inner max
  // keeps the upper bound at 1 or more, as std::clamp needs bounds in order; the helpers rely on
  // Row being valid.
  Row = std::clamp(Row, 1, std::max(1, Plan.RowCount() - 1));
  switch (id) {
    case C::Menu: return TPlanEffect::ShowMenu;
    case C::Open: {
      TFileBrowserRequest request;
      request.InitialFolder = PlansFolder();
      request.InitialName = "*.txt";
      request.DefaultExt = "txt";
      request.Filter = "Kelvandor Schedule|*.txt";
      const TFileBrowserResult chosen = FileDialogsSeam->BrowseFile(request);
      if (chosen.Accepted && FileExists(chosen.ResultFile)) OpenPlan(chosen.ResultFile);
      return TPlanEffect::Refresh;
    }
    case C::New:
      if (AskYesNoCancelDefaultNo("Do you want to delete all fields?") != mrYes ||
          AskYesNoCancelDefaultNo("Sure?") != mrYes)
        return TPlanEffect::None;
      Plan.Clear();
      Plan.Recompute(true);
      // "noname" sends the next plain save to SaveAs, so the emptied plan cannot overwrite the
      // file that was open before.
      PlanPath = "noname";
      ListName = "noname";
      return TPlanEffect::Refresh;
    case C::Save: SavePlanFile({}, false); return TPlanEffect::Refresh;
    case C::SaveAs: SaveAs(); return TPlanEffect::Refresh;
    case C::Edit: EditRow(); return TPlanEffect::Refresh;
    case C::Fix:
      Plan.SetFixed(Row, !Plan.Fixed(Row));
      Plan.Modified = true;
      Plan.Recompute(false);
      return TPlanEffect::Refresh;
    case C::Insert:
      // The new row takes the cursor's place and pushes the current one down, so Row already
      // points at it; the cursor moves to the text column for typing.
      Plan.InsertRow(Row);
      Plan.WriteMinutesCell(pcLength, Row, 0, 0);
      Column = pcActivity;
      Plan.Recompute(true);
      return TPlanEffect::Refresh;
    case C::Delete:
      if (AskYesNoCancel("Delete current activity\r\n\"" + ActivityName(Row) + "\"") != mrYes) return TPlanEffect::None;
      Plan.DeleteRow(Row);
      // Deleting the first row lifts the next one to the top, and the first row must be fixed.
      Plan.SetFixed(1, true);
      Plan.Recompute(true);
      return TPlanEffect::Refresh;
    case C::Terminate: {
      const TModalResult answer = AskYesNoCancel("Use current time to terminate?");
      if (answer == mrCancel || answer == mrNone) return TPlanEffect::None;
      const double now = (Now() - std::floor(Now())) * 24;
      // Yes passes the present hour and No passes a null pointer, so Terminate works without the
      // clock; Cancel has already left above.
      Plan.Terminate(Row, answer == mrYes ? &now : nullptr);
      return TPlanEffect::Refresh;
    }
    case C::Skip: {
      std::string text = Plan.Text(pcActivity, Row);
      if (text.empty()) return TPlanEffect::None;
      // The command is a toggle: the prefix is put in front when missing and cut out wherever it
      // is found. The fixed start is dropped in both directions.
      const size_t at = text.find(SkippedPrefix);
      if (at == std::string::npos)
        text = SkippedPrefix + text;
      else
        text.erase(at, std::string(SkippedPrefix).size());
      Plan.SetText(pcActivity, Row, text);
      Plan.SetFixed(Row, false);
      Plan.Recompute(true);
      return TPlanEffect::Refresh;
    }
    case C::Split: Split(); return TPlanEffect::Refresh;
    case C::Merge: Merge(); return TPlanEffect::Refresh;
    case C::Archive: Archive(); return TPlanEffect::Refresh;
    case C::AlarmSet: {
      std::string answer = "5";
      if (!MessageBoxSeam->InputQuery("Alarm (0-720)", "Time in minutes:", answer)) return TPlanEffect::None;
      double minutes = 0;
      int code = 0;
      ValDecimal(answer, minutes, code);
      // Text that is no number and anything outside 0.01 to 720 minutes is refused, so an answer
      // of 0 sets no alarm.
      if (code != 0 || minutes < 0.01 || minutes > 720) {
        ShowError("Wrong value: " + answer);
        return TPlanEffect::None;
      }
      host_.SetAlarm(minutes);
      // AlarmTime is asked after SetAlarm, so the message shows the time the host really holds.
      ShowInformation("Alarm set to go off in " + MinutesSeconds(minutes) + " min.\r\nNow: " +
                      FormatDateTime("h:nn:ss", Now()) + "\r\nAlarm: " + FormatDateTime("h:nn:ss", host_.AlarmTime()));
      return TPlanEffect::Refresh;
    }
    case C::AlarmStop: host_.ClearAlarm(); return TPlanEffect::Refresh;
    case C::AlarmAuto: AutoAlarm = !AutoAlarm; return TPlanEffect::Refresh;
    case C::ChooseMp3: {
      TFileBrowserRequest request;
      request.FileKind = fkMP3;
      request.InitialFolder = host_.AlarmSound();
      const TFileBrowserResult chosen = FileDialogsSeam->BrowseFile(request);
      if (chosen.Accepted && !chosen.ResultFile.empty()) host_.SetAlarmSound(chosen.ResultFile);
      return TPlanEffect::None;
    }
    case C::Adjust:
      // Copies whole cells, not just their numbers, from the optimum column into the length column
      // of each activity row.
      for (int r = 1; r < Plan.RowCount(); ++r) Plan.Cell(pcLength, r) = Plan.Cell(pcOptLen, r);
      Plan.Modified = true;
      return TPlanEffect::Refresh;
    case C::Reset:
      if (AskYesNo("Reset starting times?") != mrYes) return TPlanEffect::None;
      // Starts and lengths are all put back to their optimum values and the rows unfixed before
      // the single Recompute, which would otherwise work on a mixture of old and new values.
      for (int r = 1; r < Plan.RowCount(); ++r) {
        Plan.Cell(pcStart, r) = Plan.Cell(pcOptStart, r);
        Plan.SetFixed(r, false);
      }
      for (int r = 1; r < Plan.RowCount(); ++r) Plan.Cell(pcLength, r) = Plan.Cell(pcOptLen, r);
      Plan.Recompute(true);
      return TPlanEffect::Refresh;
    case C::Export:
    case C::Delays:
    case C::Totals: Report(id); return TPlanEffect::None;
    case C::SelectPlan: return TPlanEffect::DropPlanList;
    case C::Close: return TPlanEffect::CloseWindow;
    case C::SetTime: SetTime(); return TPlanEffect::Refresh;
  }
  return TPlanEffect::None;
}

}  // namespace kv
