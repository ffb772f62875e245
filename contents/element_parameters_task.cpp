// The task page of the element parameters dialog: the task's description,
// value, time, deadline function and dates, the priority they give and where
// it stands in the tasklist, read from and written to the task's tasklist.
#include <algorithm>
#include <cmath>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/task_record.h"
#include "contents/element_parameters.h"
#include "contents/tasklist_store.h"
#include "foundation/clock.h"
#include "foundation/collection_access.h"
#include "foundation/conversions.h"
#include "foundation/day_numbers.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/number_format.h"
#include "foundation/text_utils.h"
#include "platform/ini_file.h"
#include "scheduling/task_priority.h"

namespace kv {

namespace {

// A number of the task page (a comma counts as the decimal point); an
// unreadable one counts as 0.
double TaskNumber(const std::string& text) {
  int code = 0;
  double value = 0;
  ValDecimal(text, value, code);
  return code == 0 && std::isfinite(value) ? value : 0;
}

// Zero or less stands for an unset date.
std::string DateText(TDateTime date) { return date > 0 ? FormatDateTime("c", date) : "None"; }

// Gives null when the opened list is not a TTasklist; both callers turn that into an error they
// report.
TTasklist* Store(const TDatabase::TOpenTasklist& open) { return dynamic_cast<TTasklist*>(open.List); }

void Trim(std::string& text) { TrimCharSet(text, MakeCharSet("\r\n "), true, true); }

}  // namespace

void TElementPars::FillTaskData() {
  try {
    TaskPageEnabled = true;
    // A task already in a tasklist is read from its record. Otherwise the page gets starting
    // values, which ApplyTaskData writes once the type change has given the element a task
    // position.
    if (TaskPosition != 0) {
      TTaskRecord record{};
      {
        const TDatabase::TOpenTasklist open = db_.OpenTasklist(Tasklist);
        TTasklist* list = Store(open);
        if (!list) throw std::runtime_error("The tasklist is not open");
        list->ReadTask(TaskPosition, record);
        Description.Text = list->GetTaskDescription(TaskPosition);
      }
      Deadline = record.Deadline;
      HalfTime = record.HalfTime;
      DeadlineFunction = record.DeadlineType;
      Value.Text = FormatFloat("0.###", record.Value);
      Time.Text = FormatFloat("0.###", record.Time);
      Introduced = FormatDateTime("c", record.DateAdded);
      IntroducedHint = FormatDateTime("mmm d, yyyy, h:mm", record.DateAdded);
    } else {
      // Just made a task: it will join the current tasklist.
      Description.Text = Title.Text;
      Deadline = HalfTime = 0;
      DeadlineFunction = dtNone;
      Value.Text = FormatFloat("0.###", 10);
      Time.Text = FormatFloat("0.###", 0.1);
      Introduced = FormatDateTime("c", Now());
      IntroducedHint = FormatDateTime("mmm d, yyyy, h:mm", Now());
      Tasklist = CurrentTasklist;
    }
    // Taken before the dash is blanked, because ApplyTaskData compares the element's first text
    // with the description as stored.
    oldDescription_ = Description.Text;
    // A dash is stored in place of an empty description; ApplyTaskData puts it back when the field
    // is left empty.
    if (Description.Text == "-") Description.Text.clear();
    ShowTaskValues();
    Tasklists = RegistryBoxEntries(db_.Registries.TasklistRegistry.get(), Tasklist, TasklistIndex);
    // Starting from the selected entry's name, or from an empty text, keeps TasklistChosen false
    // until the user changes the box.
    TasklistText = TasklistIndex >= 0 ? Tasklists[static_cast<size_t>(TasklistIndex)].Name : std::string();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot fill out task parameters", e);
  }
}

void TElementPars::ShowTaskValues() {
  // The texts are parsed and written back in one form, so 2,50 becomes 2.5 and an unreadable entry
  // becomes 0.
  double value = TaskNumber(Value.Text), time = TaskNumber(Time.Text);
  Value.Text = FormatFloat("0.###", value);
  Time.Text = FormatFloat("0.###", time);
  double v = value, t = time;
  const double priority = ComputeTaskPriority(v, t, DeadlineFunction, Deadline, HalfTime);
  // The priority function is given variables, so both are reset to make the second call start from
  // the same numbers whatever the first did to them.
  v = value, t = time;
  Priority.Text = FormatFloat("0.######", priority);
  // The same value and time with no deadline function and no dates.
  MaxPriority = FormatFloat("0.######", ComputeTaskPriority(v, t, dtNone, 0, 0));
  auto* list = dynamic_cast<TTasklist*>(db_.Tasklist.get());
  // The position is looked up in the current tasklist, which Fill has made the task's own. With no
  // list open, it is shown as 1.
  PriorityPos = std::to_string(list ? list->PriorityPosition(priority) : 1);
  DeadlineText = DateText(Deadline);
  HalfTimeText = DateText(HalfTime);
}

bool TElementPars::Recalculate() {
  const bool done = Value.Modified || Time.Modified || Priority.Modified || DatesModified;
  // A typed priority counts only when value and time were left alone; the value is then solved
  // from it, so priority 50 with time 0.1 gives value 5. In the other cases the typed priority is
  // overwritten by the computed one.
  if (!Value.Modified && !Time.Modified && Priority.Modified)
    Value.Text = FormatFloat("0.###", TaskNumber(Priority.Text) * TaskNumber(Time.Text));
  if (done) ShowTaskValues();
  // The flags go; that the task's numbers changed stays for Apply.
  taskEdited_ = taskEdited_ || done;
  // Without new edits a second call does nothing and returns false. Description.Modified is left
  // set, since ApplyTaskData still needs it.
  Value.Modified = Time.Modified = Priority.Modified = DatesModified = false;
  return done;
}

void TElementPars::ChooseDeadlineFunction(uint8_t function) {
  if (function > dtPostDecline) return;
  DeadlineFunction = function;
  // The dates are brought in line with the function before Recalculate, which computes the
  // priority from them.
  AdjustDeadlineAndHalfTime(Deadline, HalfTime, DeadlineFunction);
  DatesModified = true;
  Recalculate();
}

int32_t TElementPars::DeadlineDays(bool halfTime) const {
  const TDateTime date = halfTime ? HalfTime : Deadline;
  // With no date set, the dialog starts on tomorrow.
  if (date <= 0) return 1;
  // Dates carry a time of day, so the difference is rounded: a deadline at 18:00 today is 0.75
  // days ahead and gives 1, one at 06:00 gives 0.
  return static_cast<int32_t>(std::llround(date - Date()));
}

void TElementPars::ChooseDeadline(bool halfTime, int32_t days) {
  days = std::clamp(days, MinDeadlineDays, MaxDeadlineDays);
  if (!halfTime) {
    Deadline = Date() + days;
    // A date chosen while the function is None also selects a function: Standard for a deadline,
    // Decline for a half-time.
    if (DeadlineFunction == dtNone) DeadlineFunction = dtStandard;
    DefaultHalfTime(HalfTime, DeadlineFunction, Deadline);
  } else {
    if (DeadlineFunction == dtNone) DeadlineFunction = dtDecline;
    HalfTime = Date() + days;
  }
  // Runs after the function and the chosen date are both set, as it works on all three together.
  AdjustDeadlineAndHalfTime(Deadline, HalfTime, DeadlineFunction);
  DatesModified = true;
  Recalculate();
}

void TElementPars::Revalue() {
  IElementWindowServices& window = *ElementWindowSeam;
  double characters = 0;
  // The text is reached through the element window, so the count stays 0 when the window shows
  // another element, or when there is no component or text to measure.
  if (window.ElementNo() == Element) {
    if (TComponentData* data = window.ComponentData(); data && data->ComponentNo > 0) {
      // Without a recorded read-point component, the first component is measured.
      const int component = data->Parameters.ReadPointComponent != 0 ? data->Parameters.ReadPointComponent : 1;
      if (int32_t member = data->GetTextMember(component); member > 0 && db_.Registries.TextRegistry) {
        std::string text;
        db_.Registries.TextRegistry->GetMemberName(member, text);
        // The size counts bytes. A text of 12500 with the read-point at 2500 leaves 10000, a time
        // of 10; a read-point past the end gives 0 instead of a negative time.
        characters = std::max<double>(0, static_cast<double>(text.size()) - data->Parameters.ReadPointStart);
      }
    }
  }
  Time.Text = FormatFloat("0.000", characters / 1000);
  // Marked as a typed time, so Recalculate keeps the value and works out a new priority.
  Time.Modified = true;
  Recalculate();
}

bool TElementPars::TaskEdited() const {
  // taskEdited_ stands for edits whose flags Recalculate has already cleared. Description and
  // tasklist are not part of that and are tested directly.
  return taskEdited_ || Value.Modified || Time.Modified || Priority.Modified || DatesModified || Description.Modified ||
         TasklistChosen();
}

bool TElementPars::TasklistChosen() const {
  // With no entry selected, any text counts as a choice; testing the index first also keeps -1
  // from being used as a subscript.
  return !TasklistText.empty() && (TasklistIndex < 0 || Tasklists[static_cast<size_t>(TasklistIndex)].Name != TasklistText);
}

bool TElementPars::ApplyTaskData() {
  try {
    // A number typed without Enter counts as well.
    Recalculate();
    {
    const TDatabase::TOpenTasklist open = db_.OpenTasklist(Tasklist);
    TTasklist* list = Store(open);
    if (!list) throw std::runtime_error("The tasklist is not open");
    // One opening of the task file for the writes below.
    bool opened = false;
    list->OpenFile(opened);
    // Closes the file on every way out of the block, exceptions included, handing back the flag
    // that OpenFile set. Being declared after the opened tasklist, it is destroyed before it.
    struct TClose {
      TTasklist* List;
      bool Opened;
      ~TClose() { List->CloseFile(Opened); }
    } close{list, opened};

    if (Description.Text.empty()) {
      Description.Text = "-";
      Description.Modified = true;
    }
    if (Description.Modified) {
      std::string text = Description.Text;
      Trim(text);
      const int32_t member = list->WriteDescription(TaskPosition, text);
      // The element's first text still saying the old description says the
      // new one.
      IElementWindowServices& window = *ElementWindowSeam;
      // Component data is used only if the window is showing this very element; otherwise just the
      // description is written.
      TComponentData* data = window.ElementNo() == Element ? window.ComponentData() : nullptr;
      if (member != 0 && data && data->ComponentNo > 0) {
        const int32_t shown = data->GetTextMember(1);
        std::string first;
        if (int32_t m = shown; m > 0 && db_.Registries.TextRegistry) db_.Registries.TextRegistry->GetMemberName(m, first);
        // The first component is pointed at the new description's text only if it still reads like
        // the old one and is not that member already. A text that has since come to differ is left
        // alone.
        if (shown > 0 && shown != member && first == oldDescription_) {
          data->SetComponentText(1, member, false);
          window.MarkElementModified();
        }
      }
    }
    // The numbers are read from the texts Recalculate has just formatted, so they carry at most
    // three decimals: 0.1234 is stored as 0.123.
    list->ModifyTask(TaskPosition, {DeadlineFunction, TaskNumber(Value.Text), TaskNumber(Time.Text), Deadline, HalfTime});
    }
    // Moving the task replaces the tasklist objects: after the files above
    // are closed.
    if (FullAccess() && TasklistChosen()) ChangeTasklist();
    // ChangeTasklist reports its own failures, so the result is true even when the task stayed
    // where it was.
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error processing task information", e);
    return false;
  }
}

void TElementPars::ChangeTasklist() {
  try {
    const TRegistryBoxEntry* target = BoxEntryNamed(Tasklists, TasklistText);
    if (!target) {
      ShowInformation("Cannot find target category: " + TasklistText);
      return;
    }
    // The text may be a prefix or differ in case and still name the task's own list; then there is
    // nothing to move.
    if (target->Position == Tasklist) return;
    const std::string source = db_.GetTasklistName(Tasklist);
    // Copied so that the steps after the move do not depend on a pointer into Tasklists.
    const TRegistryBoxEntry chosen = *target;
    // If the move is not made, Tasklist keeps its value and no transfer default is recorded.
    if (!db_.ChangeTasklist(Element, Tasklist, TaskPosition, chosen.Position)) return;
    Tasklist = chosen.Position;
    RememberTransferTarget(source, chosen.Name);
  } catch (const std::exception& e) {
    ShowExceptionError("Error changing tasklist affiliation", e);
  }
}

void TElementPars::RememberTransferTarget(const std::string& source, const std::string& target) {
  if (!db_.CollectionIni) return;
  TIniFile& ini = *db_.CollectionIni;
  const std::string known = ini.ReadString("Tasklist Transfers", source, "");
  // The same default, letter case aside, needs neither a question nor a write.
  if (UpperCaseAscii(known) == UpperCaseAscii(target)) return;
  // The first transfer from a source is recorded without asking. If Home is the default for Work
  // and a task goes to Archive, the user is asked, and any answer but yes keeps Home.
  if (!known.empty() &&
      AskYesNoCancelDefaultNo("Do you want to use the target tasklist as the transfer default?\r\n\r\nSource tasklist: " +
                              source + "\r\nTarget tasklist: " + target) != mrYes)
    return;
  ini.WriteString("Tasklist Transfers", source, target);
}

}  // namespace kv
