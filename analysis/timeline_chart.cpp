/*
 * Turns pixel positions, clicks and commands into changes of a timeline and of the view on it, and
 * answers with a TChartEffect such as a repaint, a beep or closing the window. Layout sets the
 * sizes that the conversions between pixels and hours use. The selection is a day and an index
 * into that day's list, so it must be dropped when the lists are replaced or a block is deleted.
 * Run carries out the commands; New and Open first go through AskSaveTimeline, which can stop
 * them. The approximations in CircadianData belong to one timeline version and are cleared or
 * computed anew when the timeline changes to another.
 */
#include "analysis/timeline_chart.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "analysis/circadian_approximation.h"
#include "collection/contents_services.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/file_selection.h"
#include "foundation/mapi_mail.h"
#include "foundation/number_format.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

using CC = TChartCommand;

// The true in a row marks a command that can show a check, for which StateOf works out the state.
// A new command needs a row here, a case in StateOf and one in Run.
constexpr TChartCommandRow kChartRows[] = {
    {CC::New, "New", "", "", cpFileMenu},
    {CC::Open, "Open", "Ctrl+O", "Open a new timeline file", cpFileMenu | cpToolbar},
    {CC::Save, "Save", "Ctrl+S", "Save the current timeline file", cpFileMenu | cpToolbar},
    {CC::SaveAs, "Save As", "", "", cpFileMenu},
    {CC::GoToDay, "Go to day", "Ctrl+G", "Go to a given day in the log", cpEditMenu | cpToolbar | cpPopup, false,
     "Go to", "Go to"},
    {CC::EMail, "E-mail", "", "Mail file to Kelvandor R&D for research purposes", cpToolbar},
    {CC::Approximations, "Approximations", "", "Re-compute circadian approximations on current data", cpToolbar},
    {CC::Info, "Info", "", "Show time block data", cpToolbar, true},
    {CC::Trace, "Trace", "", "Trace mouse with block selections", cpToolbar, true},
    {CC::Delete, "Delete", "Del", "", cpPopup},
    {CC::Next, "Next", "Tab", "", cpPopup},
    {CC::Previous, "Previous", "Shift+Tab", "", cpPopup},
    {CC::ForcedAwakening, "Forced awakening", "", "", cpPopup, true},
    {CC::DelayedRetirement, "Delayed retirement", "", "", cpPopup, true},
    {CC::Close, "Close", "Esc", "", cpPopup},
};

std::string DateText(int32_t day) { return FormatDateTime("mmm d, yyyy, ddd", TimelineDateOf(day)); }

}  // namespace

std::span<const TChartCommandRow> ChartCommands() { return kChartRows; }

// With a height of 800 and text 14 high, H is 760, Rows is 760 / 18 = 42 and RowHeight is 760 / 42
// = 18, leaving 4 pixels unused at the bottom. The lower limits keep W, H and Rows above zero in a
// tiny window, and the conversions divide by W.
void TTimelineChart::Layout(int width, int height, int textHeight, int textWidth) {
  Th = std::max(1, textHeight);
  W = std::max(200, width - 20 - textWidth - 20);
  H = std::max(100, height - 40);
  Rows = std::clamp(H / (Th + 4), 1, 255);
  RowHeight = std::min(255, H / Rows);
}

int TTimelineChart::HourToX(double hour) const {
  // Drawn from the paint: an hour far outside the day goes to 0:00 without
  // a message.
  return static_cast<int>(std::lround(WrapHour(hour) / 24 * W)) + Left;
}

// The reverse of HourToX, but without wrapping: with W = 960, 240 pixels right of Left is 6, while
// a point left of the chart gives a negative hour and one beyond its right edge more than 24.
double TTimelineChart::XToHour(int x) const { return static_cast<double>(x - Left) / W * 24; }

int32_t TTimelineChart::ScrollMin() const { return t_.FirstDay; }

// An empty timeline has a DayCount of 0 while FirstDay is today, so the larger of the two keeps
// the range from turning upside down.
int32_t TTimelineChart::ScrollMax() const { return std::max(t_.DayCount(), t_.FirstDay); }

// Leaves three free rows below the last day: with 9000 days and 42 rows the top is 8962 and the
// bottom row 9003. A short timeline starts at FirstDay instead.
void TTimelineChart::ShowLastPage() { TopDay = std::max({t_.DayCount() - Rows + 4, 1, t_.FirstDay}); }

void TTimelineChart::SetTopDay(int32_t day) { TopDay = std::max(day, 1); }

void TTimelineChart::Select(int32_t day, size_t index) {
  SelectedDay = day;
  SelectedIndex = index;
}

// A block is stored under the day it starts on, so the day before is searched too: a click on day
// 11 at 6:00 is 11.25 and finds a block running from 10.95 to 11.30 in the list of day 10. If
// nothing is hit, the selection stays as it was.
bool TTimelineChart::SelectAt(int32_t day, double hour) {
  const double moment = day + hour / 24;
  for (int32_t d : {day, day - 1}) {
    const auto& blocks = t_.Day(d);
    for (size_t i = 0; i < blocks.size(); ++i)
      if (blocks[i].Start <= moment && moment <= blocks[i].End) {
        Select(d, i);
        return true;
      }
  }
  return false;
}

void TTimelineChart::ScrollIntoView() {
  if (!HasSelection()) return;
  // Puts the selected day one row above the bottom: with 42 rows, day 100 gives a top of 60 and a
  // last row of 101.
  if (SelectedDay > TopDay + Rows - 1) TopDay = SelectedDay - Rows + 2;
  // Has to follow the line above: with a single row that one sets the top to the day after the
  // selected one, and this brings it back.
  if (SelectedDay < TopDay) TopDay = SelectedDay;
}

// Without a selection it takes the last block of the timeline, which Previous uses to wrap around.
// Past the last block it goes to the first block of FirstDay, or drops the selection if that day
// is empty.
void TTimelineChart::Next() {
  const int32_t last = t_.DayCount();
  auto lastBlock = [&] {
    for (int32_t d = last; d >= t_.FirstDay; --d)
      if (!t_.Day(d).empty()) return Select(d, t_.Day(d).size() - 1);
    ClearSelection();
  };
  if (!HasSelection()) {
    lastBlock();
  } else if (SelectedIndex + 1 < t_.Day(SelectedDay).size()) {
    ++SelectedIndex;
  } else {
    int32_t d = SelectedDay + 1;
    while (d <= last && t_.Day(d).empty()) ++d;
    if (d <= last)
      Select(d, 0);
    else if (!t_.Day(t_.FirstDay).empty())
      Select(t_.FirstDay, 0);
    else
      ClearSelection();
  }
  ScrollIntoView();
}

// Mirrors Next: without a selection it starts at the earliest block, otherwise it steps back
// through the day's list and then to the last block of the nearest earlier day that has one.
void TTimelineChart::Previous() {
  auto firstBlock = [&](int32_t from) {
    for (int32_t d = from; d <= t_.DayCount(); ++d)
      if (!t_.Day(d).empty()) return Select(d, 0);
    ClearSelection();
  };
  if (!HasSelection()) {
    firstBlock(t_.FirstDay);
  } else if (SelectedIndex > 0) {
    --SelectedIndex;
  } else {
    int32_t d = SelectedDay - 1;
    while (d >= t_.FirstDay && t_.Day(d).empty()) --d;
    if (d >= t_.FirstDay) {
      Select(d, t_.Day(d).size() - 1);
    } else {
      // Wrap to the timeline's last block.
      ClearSelection();
      // Next picks the last block only when nothing is selected, so the selection has to be
      // cleared before this call.
      Next();
    }
  }
  ScrollIntoView();
}

// The first click is only remembered; the second makes the block. Clicks on day 100 at 22:00 and
// day 101 at 6:00 give about 100.917 and 101.25, a block of 8 hours. AddBlock sorts the two, so
// the later moment may be clicked first.
TChartEffect TTimelineChart::AddPoint(int x, int y) {
  const int32_t day = DayAtY(y);
  const double hour = XToHour(x);
  if (!Adding) {
    Adding = true;
    AddDay = day;
    AddHour = hour;
    AddX = x;
    return TChartEffect::Repaint;
  }
  // Each refusal, whatever its reason, ends the adding with a beep. Adding must still be true
  // here, or CancelAdding would return None.
  if (t_.AddBlock(AddDay + AddHour / 24, day + hour / 24) != TAddBlockResult::Added) return CancelAdding();
  Adding = false;
  return TChartEffect::Repaint;
}

TChartEffect TTimelineChart::CancelAdding() {
  if (!Adding) return TChartEffect::None;
  Adding = false;
  return TChartEffect::Beep;
}

std::string TTimelineChart::Caption() const {
  // A sleep log is always shown with its file.
  if (!fileChosen_ && Mode == TChartMode::RepetitionTimeline) return "Repetition timeline";
  return "Sleep schedule [" + t_.FileName + "]";
}

std::string TTimelineChart::PageCaption() const {
  switch (Mode) {
    case TChartMode::RepetitionTimeline: return "Timeline";
    case TChartMode::SleepLog: return "Sleep log";
  }
  return {};
}

std::string TTimelineChart::DayLabel(int32_t day) const {
  double length = 7, shift = 0;
  // A day without circadian data keeps the defaults of 7 hours and no shift.
  if (const TCircadianDay* c = CircadianData.LabelOf(day)) length = c->SleepLength, shift = c->Shift;
  const long minutes = std::lround(shift * 60);
  // The sign comes from the shift and the digits from the absolute minutes, so a length of 7.5 and
  // a shift of -0.5 hours end the label with "7.5-30 min." and no second minus.
  return std::to_string(day) + ". " + FormatDateTime("mmm d, yy, ddd", TimelineDateOf(day)) + ": " +
         FormatFloat("0.#", length) + (shift >= 0 ? "+" : "-") + std::to_string(std::labs(minutes)) + " min.";
}

std::vector<std::string> TTimelineChart::InfoPanel() const {
  std::vector<std::string> lines{"BLOCK DATA"};
  const TTimelineBlock* b = Selected();
  if (!b) return lines;
  const int32_t day = SelectedDay;
  // Counted from the first day of the log, not from the base date: day 9000 in a log starting on
  // day 8990 shows as 11.
  lines.push_back("Day=" + std::to_string(day - t_.FirstDay + 1));
  lines.push_back("Date=" + DateText(day));
  lines.push_back("Block=[" + FormatHoursMinutes(HourOfValue(b->Start)) + " - " +
                  FormatHoursMinutes(HourOfValue(b->End)) + "]");
  lines.push_back("Length=" + FormatHoursMinutes((static_cast<double>(b->End) - b->Start) * 24));
  lines.push_back("");
  const auto [r0, a0] = OptimumHoursOfDay(day);
  const auto [r1, a1] = OptimumHoursOfDay(day + 1);
  // A negative hour on either day leaves out the whole section, because the comparison needs both
  // days.
  if (r0 >= 0 && a0 >= 0 && r1 >= 0 && a1 >= 0) {
    // The lambda works on copies, so aligning the pair for the subtraction does not alter the
    // hours printed below.
    auto length = [](double r, double a) {
      AlignHourPair(r, a);
      return a - r;
    };
    const double l0 = length(r0, a0), l1 = length(r1, a1);
    lines.push_back("OPTIMUM HOURS");
    lines.push_back("Today=[" + FormatHoursMinutes(r0) + " - " + FormatHoursMinutes(a0) + "]");
    lines.push_back("Tomorrow=[" + FormatHoursMinutes(r1) + " - " + FormatHoursMinutes(a1) + "]");
    std::string sleep = "Sleep length=" + FormatHoursMinutes(l0);
    // The limit is 1/720 of an hour, or 5 seconds; smaller differences between the two days are
    // not shown.
    if (std::fabs(l0 - l1) > 1.0 / 720) sleep += " -> " + FormatHoursMinutes(l1);
    lines.push_back(sleep);
  }
  // Entry day - 1 holds the day, so the upper test keeps the index inside the vector.
  if (day >= CircadianData.FirstDay && day <= static_cast<int32_t>(CircadianData.Days.size())) {
    const double shift = CircadianData.Days[day - 1].Shift;
    lines.push_back("Shift=" + std::string(shift < 0 ? "-" : "") + FormatHoursMinutes(std::fabs(shift)));
  }
  return lines;
}

// The hour and the date are tested apart, so a point beside the chart but level with a row still
// gives its date. Outside both, the answer is blanks, never an empty string.
std::string TTimelineChart::StatusLine(int x, int y) const {
  std::string s;
  if (x >= Left && x <= W + Left) s = FormatHoursMinutes(XToHour(x));
  if (y >= Top && y <= H + Top) {
    if (!s.empty()) s += " on ";
    s += DateText(DayAtY(y)) + std::string(30, ' ');
  }
  return s.empty() ? std::string(60, ' ') : s;
}

// Needs a selection, as the block is used without a null test; Mark and the Delete command check
// for one first.
std::string TTimelineChart::BlockQuestionTail() const {
  const TTimelineBlock* b = Selected();
  return "\r\nDate=" + DateText(SelectedDay) + "\r\nStart=" + FormatHoursMinutes(HourOfValue(b->Start));
}

TChartCommandState TTimelineChart::StateOf(TChartCommand id) const {
  switch (id) {
    case CC::Info: return {true, true, InfoMode};
    case CC::Trace: return {true, true, TraceMode};
    // A mark of 0 shows as checked. HasSelection stands before the access, so the block is not
    // touched when none is selected.
    case CC::ForcedAwakening: return {true, HasSelection(), HasSelection() && Selected()->Awakening == 0};
    case CC::DelayedRetirement: return {true, HasSelection(), HasSelection() && Selected()->Retirement == 0};
    // A sleep log's chart mails the log; a repetition timeline's explains
    // the refusal.
    case CC::EMail: return {true, true, false};
    case CC::New:
    case CC::Open:
    case CC::Save:
    case CC::SaveAs:
    case CC::GoToDay:
    case CC::Approximations:
    case CC::Delete:
    case CC::Next:
    case CC::Previous:
    case CC::Close: return {};
  }
  return {};
}

// Flips the mark after a Yes: 0 becomes 0xFF, and a nonzero byte becomes 0. Another answer changes
// nothing.
void TTimelineChart::Mark(bool awakening) {
  if (!HasSelection()) return;
  const uint8_t mark = awakening ? Selected()->Awakening : Selected()->Retirement;
  const bool checked = mark == 0;
  std::string question;
  if (awakening)
    question = checked ? "Mark the selected block as terminated naturally?" : "Mark the selected block as interrupted sleep?";
  else
    question = checked ? "Mark the selected block as initiated naturally?"
                       : "Mark the selected block as forcefully delayed sleep?";
  if (AskYesNoCancel(question + BlockQuestionTail()) != mrYes) return;
  const uint8_t next = checked ? NaturalMark : 0;
  if (awakening)
    t_.SetAwakening(SelectedDay, SelectedIndex, next);
  else
    t_.SetRetirement(SelectedDay, SelectedIndex, next);
}

// The "noname.tim" that New gives is a relative path, so such a log counts as unnamed until it is
// saved under a full path.
bool TTimelineChart::Named() const { return fs::path(t_.FileName).is_absolute(); }

// True means the caller may go on and replace the timeline, which includes a No that gives up the
// changes. False means it must stop with the blocks still in the chart.
bool TTimelineChart::AskSaveTimeline() {
  if (!t_.Modified) return true;
  const bool named = Named();
  if (named && t_.SaveSilently) return SaveOrLetGo();
  switch (AskYesNoCancel("Save sleep data\r\nFile=" + t_.FileName)) {
    case mrYes:
      if (!named) return SaveUnderNewName();
      return SaveOrLetGo();
    case mrNo: return true;
    default: return false;
  }
}

bool TTimelineChart::SaveOrLetGo() {
  if (t_.Save(t_.FileName)) return true;
  // A read-only collection's timeline cannot be kept, and the refusal said
  // so. A failed save keeps the blocks in the chart unless the user lets
  // them go: whatever turns the chart to another file would drop them.
  if (t_.ReadOnly(t_.FileName)) return true;
  return AskYesNo("The sleep data was not saved:\r\n" + t_.FileName +
                  "\r\n\r\nGo on without saving it? No keeps it in the chart.") == mrYes;
}

// The mail takes the log from disk, so the file has to hold what the chart shows: an unnamed log
// is saved under a new name, and a changed one or one whose file is missing is saved in place. If
// that fails, no mail is started.
TChartEffect TTimelineChart::MailSleepLog() {
  if (!Named()) {
    if (!SaveUnderNewName()) return TChartEffect::None;
  } else if ((t_.Modified || !FileExistsPlain(t_.FileName)) && !t_.Save(t_.FileName)) {
    return TChartEffect::None;
  }
  // No research address is built in: the user names the addressee in the
  // mail program's compose window.
  SendFilesByMail({"", "", "Sleep log " + fs::path(t_.FileName).filename().string(),
                   "The attached file is my sleep log (a Kelvandor timeline), for sleep research.\r\n",
                   {t_.FileName}});
  return TChartEffect::Repaint;
}

bool TTimelineChart::SaveUnderNewName() {
  TFileBrowserRequest request;
  request.MustExist = false;
  request.InitialFolder = SleepFolder().string();
  request.InitialName = fs::path(t_.FileName).filename().string();
  request.DefaultExt = "tim";
  request.Filter = "*.tim";
  const TFileBrowserResult chosen = FileDialogsSeam->BrowseFile(request);
  if (!chosen.Accepted || chosen.ResultFile.empty()) return false;
  // The extension is forced before the overwrite question, so the question is about the file
  // really written: a chosen nap.log becomes nap.tim.
  const std::string path = fs::path(chosen.ResultFile).replace_extension(".tim").string();
  if (!ConfirmOverwrite(path)) return false;
  // The file shown so far keeps what it holds before the chart turns to the
  // new one: the collection's timeline comes back from its file when the
  // chart closes on another.
  if (Named() && !SameButCase(path, t_.FileName) && !AskSaveTimeline()) return false;
  if (!t_.Save(path)) return false;
  fileChosen_ = true;
  return true;
}

// Starts the chart afresh but keeps a TopDay already set; only 0 leads to the last page.
void TTimelineChart::Prepare() {
  ClearSelection();
  InfoMode = TraceMode = Adding = false;
  if (TopDay == 0) ShowLastPage();
  // An approximation of another log (opened here before, or of another
  // collection) would be drawn over this one, extrapolated across the years
  // between them.
  if (CircadianData.TimelineVersion != t_.Version()) CircadianData.Clear();
}

TChartEffect TTimelineChart::Run(TChartCommand id) {
  switch (id) {
    case CC::New:
      // Asked before Clear, since afterwards the old blocks are gone. A refusal leaves the chart
      // unchanged.
      if (!AskSaveTimeline()) return TChartEffect::None;
      t_.Clear();
      // A new log is named by Save As; until then it has no folder.
      t_.FileName = "noname.tim";
      CircadianData.Clear();
      // Marks the new log as changed although it is empty, so AskSaveTimeline will ask about it
      // before it is replaced.
      t_.Modified = true;
      fileChosen_ = true;
      ClearSelection();
      TopDay = t_.FirstDay;
      return TChartEffect::Repaint;
    case CC::Open: {
      if (!AskSaveTimeline()) return TChartEffect::None;
      TFileBrowserRequest request;
      request.InitialFolder = SleepFolder().string();
      request.InitialName = fs::path(t_.FileName).filename().string();
      request.DefaultExt = "tim";
      request.Filter = "Time block file|*.tim";
      const TFileBrowserResult chosen = FileDialogsSeam->BrowseFile(request);
      if (chosen.Accepted && !chosen.ResultFile.empty()) {
        // The selected index refers to the lists that Load is about to throw away.
        ClearSelection();
        InfoMode = TraceMode = false;
        CancelAdding();
        t_.Load(chosen.ResultFile);
        fileChosen_ = true;
        // Computed right after loading, so the curves match the new log; a returned value is an
        // hour that could not be used and is shown to the user.
        if (const auto wrong = ComputeCircadianApproximations(t_)) ShowWrongHour(*wrong);
      }
      ShowLastPage();
      return TChartEffect::Repaint;
    }
    case CC::Save:
      if (!Named()) return Run(CC::SaveAs);
      // The result can be ignored because Save reports its own failures and leaves Modified set.
      t_.Save(t_.FileName);
      return TChartEffect::Repaint;
    case CC::SaveAs: return SaveUnderNewName() ? TChartEffect::Repaint : TChartEffect::None;
    case CC::GoToDay: {
      // TopDay can still be 0, which would offer the day before the base date.
      TDateTime date = TimelineDateOf(std::max(TopDay, 1));
      if (!ContentsSeam->AskForDate(date)) return TChartEffect::None;
      TopDay = std::max(TimelineDayOf(date), t_.FirstDay);
      return TChartEffect::Repaint;
    }
    case CC::EMail:
      if (Mode == TChartMode::SleepLog) return MailSleepLog();
      ShowInformation("This is not a sleep timeline. We are only interested in sleep research data");
      return TChartEffect::None;
    case CC::Approximations:
      if (const auto wrong = ComputeCircadianApproximations(t_)) ShowWrongHour(*wrong);
      return TChartEffect::Repaint;
    case CC::Info: InfoMode = !InfoMode; return TChartEffect::Repaint;
    case CC::Trace: TraceMode = !TraceMode; return TChartEffect::None;
    case CC::Delete:
      // The selection is tested first, because building the question reads the selected block.
      if (!HasSelection() || AskYesNoCancel("Delete selected block?" + BlockQuestionTail()) != mrYes)
        return TChartEffect::None;
      t_.DeleteBlock(SelectedDay, SelectedIndex);
      // After the deletion the old index would mean the next block or none at all.
      ClearSelection();
      return TChartEffect::Repaint;
    case CC::Next: Next(); return TChartEffect::Repaint;
    case CC::Previous: Previous(); return TChartEffect::Repaint;
    case CC::ForcedAwakening: Mark(true); return TChartEffect::Repaint;
    case CC::DelayedRetirement: Mark(false); return TChartEffect::Repaint;
    // While a block is half added, Close only cancels it with a beep; the window closes at the
    // next call.
    case CC::Close: return Adding ? CancelAdding() : TChartEffect::CloseWindow;
  }
  return TChartEffect::None;
}

}  // namespace kv
