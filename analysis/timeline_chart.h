#pragma once
// The sleep chart's state and rules, without widgets: the command table of
// the chart window, its layout (one day per row, the hours across), the
// selected block, walking through the blocks, adding a block with two
// clicks, the day labels and the block data panel, and the file commands.
// The window paints what this holds and routes its input here.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/timeline.h"

namespace kv {

enum class TChartCommand : uint8_t {
  New,
  Open,
  Save,
  SaveAs,
  GoToDay,
  EMail,
  Approximations,
  Info,
  Trace,
  Delete,
  Next,
  Previous,
  ForcedAwakening,
  DelayedRetirement,
  Close,
};

// Where a command shows; a row may show in several places.
enum TChartPlacement : uint8_t {
  cpFileMenu = 1,
  cpEditMenu = 2,
  cpToolbar = 4,
  cpPopup = 8,
};

struct TChartCommandRow {
  TChartCommand Id;
  const char* Caption;       // menu caption
  const char* Shortcut;      // QKeySequence text; empty for none
  const char* Hint;
  uint8_t Placement;
  bool Checkable = false;
  const char* ToolText = "";   // the tool button's caption where it differs
  const char* PopupText = "";  // the pop-up menu's caption where it differs
};

std::span<const TChartCommandRow> ChartCommands();

struct TChartCommandState {
  bool Visible = true;
  bool Enabled = true;
  bool Checked = false;
};

// What the chart shows: the open collection's repetition timeline (the
// Timeline command), or a sleep log of the chart run on its own.
enum class TChartMode : uint8_t { RepetitionTimeline, SleepLog };

// What the window is to do after a command or a click.
enum class TChartEffect : uint8_t { None, Repaint, Beep, CloseWindow };

class TTimelineChart {
 public:
  TTimelineChart(TTimeline& timeline, TChartMode mode) : Mode(mode), t_(timeline) {}
  const TChartMode Mode;

  // --- layout ---
  // From the paint box's size and the height and width of the sample label.
  void Layout(int width, int height, int textHeight, int textWidth);
  int W = 200, H = 100, Th = 10, Rows = 1, RowHeight = 10;
  static constexpr int Left = 20, Top = 15;
  int HourToX(double hour) const;
  double XToHour(int x) const;
  int RowY(int32_t day) const { return (day - TopDay) * RowHeight + Top; }
  bool InChart(int x, int y) const { return x >= Left && x <= W + Left && y >= Top && y <= H + Top; }
  int32_t DayAtY(int y) const { return TopDay + (y - Top) / RowHeight; }

  // --- rows shown ---
  int32_t TopDay = 0;
  int32_t ScrollMin() const;
  int32_t ScrollMax() const;
  // The last days with three empty rows below them.
  void ShowLastPage();
  void SetTopDay(int32_t day);

  // --- selection (day 0: none) ---
  int32_t SelectedDay = 0;
  size_t SelectedIndex = 0;  // 0-based in the day's list
  bool HasSelection() const { return SelectedDay != 0 && SelectedIndex < t_.Day(SelectedDay).size(); }
  const TTimelineBlock* Selected() const { return HasSelection() ? &t_.Day(SelectedDay)[SelectedIndex] : nullptr; }
  void ClearSelection() { SelectedDay = 0; }
  // The block holding the moment day + hour/24 (of that day, else one of
  // the day before that crosses midnight); false when none.
  bool SelectAt(int32_t day, double hour);
  void Next();
  void Previous();

  // --- modes ---
  bool InfoMode = false;
  bool TraceMode = false;

  // --- adding a block ---
  bool Adding = false;
  int32_t AddDay = 0;
  double AddHour = 0;
  int AddX = 0;
  // A press on the chart at (x, y) that found no block.
  TChartEffect AddPoint(int x, int y);
  TChartEffect CancelAdding();

  // --- texts ---
  std::string Caption() const;
  // The caption of the chart's page.
  std::string PageCaption() const;
  std::string DayLabel(int32_t day) const;
  std::vector<std::string> InfoPanel() const;
  std::string StatusLine(int x, int y) const;

  // --- commands ---
  TChartCommandState StateOf(TChartCommand id) const;
  TChartEffect Run(TChartCommand id);
  // True unless the user cancels; saves a changed timeline to its file. A
  // new log has no file yet: the user is asked, and Yes asks for a name.
  bool AskSaveTimeline();
  // Saves the shown file; false when that failed and the user keeps it.
  bool SaveOrLetGo();
  // At the window's showing: no selection, no modes, the last page when no
  // day is shown yet, and no approximation left from another timeline.
  void Prepare();

 private:
  void ScrollIntoView();
  void Select(int32_t day, size_t index);
  void Mark(bool awakening);
  // The timeline has a file of its own (a new log has none until Save As).
  bool Named() const;
  // Save As: asks a name and saves the timeline under it; false when no
  // name was given or the save failed.
  bool SaveUnderNewName();
  // E-mail of a sleep log: the log saved as the chart shows it (under a
  // name asked when it has none), then handed to the mail program as an
  // attachment.
  TChartEffect MailSleepLog();
  std::string BlockQuestionTail() const;

  TTimeline& t_;
  // The caption names the file once one was made, opened or saved here.
  bool fileChosen_ = false;
};

}  // namespace kv
