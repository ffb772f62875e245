/*
 * Moves tasks between a tasklist and the outside: import from text lines, export as text or as an
 * HTML page, and transfer of a whole tasklist into another. Import parses each line into a
 * TTaskLine, then updates the task that has the same description or adds a new element for it. The
 * text export writes the columns that the parser reads back, so TaskTextLine and ParseTaskLine
 * have to change together. Import and transfer work on the global Database and do nothing unless a
 * collection is open.
 */
#include "contents/tasklist_exchange.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "collection/database.h"
#include "collection/element_links.h"
#include "contents/tasklist_store.h"
#include "foundation/choice_dialogs.h"
#include "foundation/clock.h"
#include "foundation/conversions.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/program_build.h"
#include "foundation/shell_open.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"
#include "platform/file_handle.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

// Fixed decimals with a point whatever the locale; right-aligned in width.
std::string Fixed(double x, int decimals, size_t width = 0) {
  // Large enough for the longest double: 309 digits before the point, a sign, the point and the
  // few decimals asked for here.
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
  std::string s = ec == std::errc() ? std::string(buffer, end) : std::string("0");
  // Pads but never cuts: 12.5 with 3 decimals and width 14 becomes "12.500" behind 8 spaces, while
  // a longer number pushes the later columns to the right.
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// The whole token must be a finite number. ParseTaskLine uses this to tell a rated line from free
// text.
bool ReadTokenNumber(const std::string& token, double& value) {
  if (token.empty()) return false;
  int code = 0;
  ValDecimal(token, value, code);
  return code == 0 && std::isfinite(value);
}

std::string TrimmedToken(std::string s) {
  TrimCharSet(s, MakeCharSet(" \t\r\n"), true, true);
  return s;
}

// Text written into the page: the page is UTF-8 and a stored text cannot
// change its markup.
std::string HtmlText(const std::string& ansi) {
  std::string out;
  // Converting first is harmless to the switch: the bytes of a multi-byte UTF-8 character are all
  // above the ASCII range, so none of them matches a case.
  for (char c : Cp1252ToUtf8(ansi)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Angle brackets become square ones before the escaping, so "a<b>" appears as "a[b]" on the page.
// Ampersands and quotes are still escaped by HtmlText.
std::string Description(std::string text) {
  for (char& c : text) {
    if (c == '<') c = '[';
    if (c == '>') c = ']';
  }
  return HtmlText(text);
}

// Whether a number read back from the text is the one the export wrote for
// the stored one: then the stored number stays, so that a round trip keeps
// every value and time exactly.
bool SameAsWritten(double read, double shown, int decimals) { return Fixed(read, decimals) == Fixed(shown, decimals); }

// Applies the parsed lines to one tasklist. The index maps a description's text member to the
// task's position p, and Add extends it, so a description repeated within the same file updates
// the task just added and makes no second one. Database must be set before construction, since it
// is dereferenced there.
class TImport {
 public:
  explicit TImport(TTasklist& list) : list_(list), db_(*Database) {
    // Existing tasks by their description member, built once.
    for (int32_t i = 1; i <= list_.PriorityQueue().Count(); ++i) {
      const int32_t p = list_.PriorityQueue().GetItem(i);
      // A member of 0 is left out. When several tasks share a description, emplace keeps the first
      // in queue order, and that is the one later updated.
      if (const int32_t member = list_.GetDescriptionMember(p); member != 0) index_.emplace(member, p);
    }
  }
  // True when a new task was added.
  bool Line(const std::string& text) {
    const TTaskLine line = ParseTaskLine(text);
    if (line.Description.empty()) return false;
    int32_t member = 0;
    IRegistry& texts = *db_.Registries.TextRegistry;
    // The text may be in the registry without belonging to a task of this list. It is then missing
    // from the index and the line is added as a new task.
    if (texts.FindMember(line.Description, member))
      if (auto it = index_.find(member); it != index_.end()) {
        Update(it->second, line);
        return false;
      }
    return Add(line);
  }

 private:
  void Update(int32_t p, const TTaskLine& line) {
    // Free text carries no figures, so an existing task with that description stays as it is.
    if (!line.Rated) return;
    TTaskRecord r{};
    list_.ReadTask(p, r);
    const TTaskFigures shown = TaskFigures(r);
    // With a shown value of 33.347 the export wrote 33.3. Reading 33.3 back gives the same
    // one-decimal text, so the stored value is kept; 33.4 would replace it. Time is compared the
    // same way with two decimals, and both counts must match those in TaskTextLine.
    const double value = SameAsWritten(line.Value, shown.Value, 1) ? r.Value : line.Value;
    const double time = SameAsWritten(line.Time, shown.Time, 2) ? r.Time : line.Time;
    // Exact comparison works because an unchanged figure was copied from the record itself. An
    // untouched task is not written at all.
    if (value == r.Value && time == r.Time) return;
    // The text carries no deadline: the task keeps its own.
    list_.ModifyTask(p, {TTaskChange::KeepType, value, time});
  }
  bool Add(const TTaskLine& line) {
    const int32_t hook = TasklistCategoryRecord.Hook;
    // New elements go under the hook of the tasklist category, or under element 1 when the hook is
    // unset or no longer valid.
    const int32_t parent = hook > 0 && db_.IsValidElement(hook) ? hook : 1;
    const int32_t e = db_.AddNewElement(TasklistCategory, parent, etTopic, lmLastChild);
    if (e == 0) return false;
    // A task is dismissed, as the element window's new task is: left pending
    // it would stand outside the pending queue, never to be introduced.
    if (!db_.DismissElement(e)) return false;
    db_.SetTitleText(e, line.Description);
    db_.ChangeElementType(e, etTask, false, true);
    int32_t p = 0, tasklist = 0;
    // Asked for only after the change to etTask, as the element needs a task before it has a
    // position p. A p of 0 means that it got none.
    db_.GetTaskData(e, p, tasklist);
    if (p == 0) return false;
    list_.ModifyTask(p, {TTaskChange::KeepType, line.Value, line.Time});
    if (const int32_t member = list_.GetDescriptionMember(p); member != 0) index_.emplace(member, p);
    return true;
  }

  TTasklist& list_;
  TDatabase& db_;
  std::unordered_map<int32_t, int32_t> index_;
};

}  // namespace

TTaskLine ParseTaskLine(const std::string& text) {
  TTaskLine line;
  std::string rest = text;
  std::string tokens[3];
  for (std::string& token : tokens) CutFirstToken(rest, ' ', token);
  double value = 0, time = 0;
  if (ReadTokenNumber(tokens[1], value) && ReadTokenNumber(tokens[2], time)) {
    line.Rated = true;
    line.Value = value;
    line.Time = time;
    line.Description = TrimmedToken(rest);
    if (line.Description.empty()) {
      // With nothing after the numbers, the longest token serves as the description, the earliest
      // one on a tie: "Chapter 12 30" is rated 12 and 30 and described as "Chapter".
      for (const std::string& token : tokens)
        if (token.size() > line.Description.size()) line.Description = token;
      line.Description = TrimmedToken(line.Description);
    }
    return line;
  }
  // Free text: the whole line is one task.
  line.Description = TrimmedToken(text);
  return line;
}

std::string TaskTextLine(double priority, double value, double time, const std::string& description) {
  return Fixed(priority, 3, 14) + " " + Fixed(value, 1, 10) + " " + Fixed(time, 2, 10) + "    " + description;
}

// Returns false when the file is missing, no collection is open or the import as a whole fails. A
// cancelled run returns true, with the counts reached so far and the tasks already added left in
// place.
bool ImportTaskText(TTasklist& list, const std::string& given, TImportCounts& counts) {
  counts = {};
  std::error_code ec;
  std::string file = given;
  // The name is tried as given first, then with ".txt" appended, so "tasks" finds "tasks.txt".
  if (!fs::is_regular_file(file, ec)) file += ".txt";
  if (!fs::is_regular_file(file, ec)) {
    ShowError("File not found: \r\n" + given);
    return false;
  }
  if (!Database || !Database->CollectionOpen) return false;
  try {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw TFileError("open", file, errno);
    TProgressBox box;
    box.Start("Importing tasklist", static_cast<int64_t>(fs::file_size(file)) + 2);
    bool opened = false;
    list.OpenFile(opened);
    TImport import(list);
    std::string text;
    int64_t bytes = 0;
    bool cancelled = false;
    while (!cancelled && std::getline(in, text)) {
      ++counts.Processed;
      bytes += static_cast<int64_t>(text.size()) + 2;
      // The stream is binary, so the carriage return of a Windows line end is still there and
      // would otherwise become part of the description.
      if (!text.empty() && text.back() == '\r') text.pop_back();
      bool added = false;
      if (!TrimmedToken(text).empty()) {
        // Caught for each line, so one bad line is reported and the rest still get imported.
        try {
          added = import.Line(text);
        } catch (const std::exception& e) {
          ShowExceptionError("Error processing task string: " + text, e);
        }
      }
      if (added) ++counts.NewTasks;
      // The box is refreshed, and a cancel noticed, after each new task and on every 50th line,
      // which keeps long runs of mere updates responsive.
      if (added || counts.Processed % 50 == 0) {
        box.ShowDone(bytes);
        box.SetCounter("Tasks", counts.NewTasks);
        cancelled = box.Break();
      }
    }
    list.CloseFile(opened);
    box.Finish();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error importing task text file: " + file, e);
    return false;
  }
}

// The choice is stored in the list's ExportOption as 0, 1 or 2, each level adding to the one
// before. An empty key means no choice: the option keeps its value and the result is false.
bool AskExportOption(TTasklist& list) {
  const std::string key = SelectChoice("Export options", {"D", "P", "F"},
                                       {"&Descriptions only", "&Priorities and description", "&Full priority information"});
  if (key.empty()) return false;
  list.ExportOption = key == "D" ? 0 : key == "P" ? 1 : 2;
  return true;
}

bool ExportTasklist(TTasklist& list, const std::string& file, bool html) {
  try {
    TFileHandle out = TFileHandle::Open(file, TOpenMode::Create);
    if (html && !AskExportOption(list)) return false;
    // The output is collected in memory and written in one go after the last task.
    std::string text;
    const auto line = [&](const std::string& s) { text += s + "\r\n"; };
    // The registry's name of the tasklist; the files carry a safe form of it.
    const std::string registryName = GetCurrentTasklistName();
    const std::string name = registryName.empty() ? list.FileName() : registryName;
    TQueue& order = list.PriorityQueue();
    if (html) {
      const std::string build = ProgramBuild;
      line("<html>");
      line("<head>");
      line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
      line("<meta name=\"GENERATOR\" content=\"Kelvandor for Windows (Build " + build + ")\">");
      line("<title>Kelvandor Tasklist: " + HtmlText(name) + "</title>");
      line("</head>");
      line("<body>");
      line("<p><font size=\"6\"><b>Tasklist: " + HtmlText(name) + "</b></font> <b><font size=\"5\"> (" +
           std::to_string(order.Count()) + " tasks)</font></b><br>");
      line("Generated with: Kelvandor 2004 " + std::string(ProgramEdition) + " Build: " + build + " of " +
           ProgramBuildDate + "<br>");
      line("Date: " + HtmlText(FormatDateTime("c", Now())) + "<br>");
      line("Source path: " + HtmlText(list.FileName()) + "<br>");
      line("</a></p>");
      line("<ol>");
    }
    bool opened = false;
    list.OpenFile(opened);
    for (int32_t i = 1; i <= order.Count(); ++i) {
      const int32_t p = order.GetItem(i);
      TTaskRecord r{};
      list.ReadTask(p, r);
      const TTaskFigures f = TaskFigures(r);
      const std::string description = list.GetTaskDescription(p);
      if (!html) {
        // Text lines carry all the figures whatever ExportOption says, and the description goes
        // out in its stored encoding, unlike the UTF-8 page.
        line(TaskTextLine(f.Priority, f.Value, f.Time, description));
        continue;
      }
      std::string item = "<li>";
      // Level 2 puts value and time before the priority: value 30, time 2.5 and priority 12 read
      // "30.0/2.50=12.00 - " and then the description. Level 1 starts at the priority, level 0 at
      // the description.
      if (list.ExportOption >= 2)
        item += "<b><font size=\"4\" color=\"#FF00FF\">" + Fixed(f.Value, 1) + "</font>/" +
                "<font size=\"4\" color=\"#0000FF\">" + Fixed(f.Time, 2) + "</font>=</b>";
      if (list.ExportOption >= 1) item += "<b><font size=\"4\" color=\"#FF0000\">" + Fixed(f.Priority, 2) + "</b></font> - ";
      line(item + Description(description) + "</li>");
    }
    list.CloseFile(opened);
    if (html) {
      line("</ol>");
      line("</body>");
      line("</html>");
    }
    out.Write(text.data(), text.size());
    out.Close();
    ShowFinishedFile(file);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot export tasklist to " + file, e);
    return false;
  }
}

// Takes the first task of the source again and again until the queue is empty. Every pass either
// removes that entry or leaves the loop, which is what makes it end. The source must be the
// current tasklist at the start and is checked again on each pass. After a cancel or a failed
// move, the tasks already moved stay in the target.
void TransferAllTasks(int32_t source, int32_t target) {
  if (!Database || !Database->CollectionOpen) return;
  TDatabase& db = *Database;
  // Each move reopens the current tasklist: it is looked up afresh.
  const auto current = [&db] { return dynamic_cast<TTasklist*>(db.Tasklist.get()); };
  if (CurrentTasklist != source || !current()) return;
  const bool reporting = OpenReportFile("Merging tasklists", false);
  try {
    TProgressBox box;
    box.Start("Transfering tasklist", current()->TaskCount());
    int64_t done = 0;
    while (TTasklist* list = current()) {
      TQueue& order = list->PriorityQueue();
      if (order.Count() == 0 || CurrentTasklist != source) break;
      box.ShowDone(++done);
      if (box.Break()) break;
      const int32_t p = order.GetItem(1);
      const int32_t e = list->GetTaskElement(p);
      // An entry whose element is out of range or deleted cannot be moved. It is taken out of the
      // queue, or the next pass would meet it again.
      if (e <= 0 || e > db.GetElementCount() || db.IsDeleted(e)) {
        ShowError("Warning! Skipping deleted element #" + std::to_string(e));
        order.Remove(p);
        continue;
      }
      int32_t q = 0, tasklist = 0;
      db.GetTaskData(e, q, tasklist);
      // The element must point back to this very task in this tasklist. Otherwise the entry is
      // reported and only dropped from the queue, and the element is not moved.
      if (q == p && tasklist == source) {
        // The move deletes the task here, which takes p out of the order.
        if (!db.ChangeTasklist(e, source, q, target)) break;
        continue;
      }
      ShowError("Error! Wrong element associated with the task!\r\nTask=#" + std::to_string(p) +
                "\r\nDescription=" + list->GetTaskDescription(p) + "\r\nElement=" + db.ElementCaption(e));
      order.Remove(p);
    }
    box.Finish();
  } catch (const std::exception& e) {
    ShowExceptionError("Error merging tasklists", e);
  }
  // Placed after the catch, so the report is closed after an error too, but only if it was opened
  // here.
  if (reporting) CloseReportFile(true);
}

}  // namespace kv
