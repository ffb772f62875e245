/*
 * Edits one tasklist record through a private copy of it. ShowTasklistMember fills the copy, the
 * text methods format it for the view, and a change takes one route: copy record_, alter one
 * field, pass the result to Store, which checks access, writes and only then adopts it. Position 0
 * means that no tasklist is shown. Picking a category is a round trip: Run sends the view a
 * request code, and SetCategory takes the answer under the same code.
 */
#include "registries/tasklist_editor.h"

#include <cstring>
#include <stdexcept>

#include "collection/database.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/number_format.h"

namespace kv {

namespace {

// Looks the registry up again at each call, so no pointer to it outlives a change of collection. A
// missing registry and one of another type end in the same throw, since dynamic_cast turns both
// into null.
ITasklistRegistry& Tasklists() {
  auto* registry = Database ? dynamic_cast<ITasklistRegistry*>(Database->Registries.TasklistRegistry.get()) : nullptr;
  if (!registry) throw std::runtime_error("The collection has no tasklist registry");
  return *registry;
}

std::optional<double> LimitedNumber(std::string_view text, double min, double max) {
  double value = 0;
  int code = 0;
  ValDecimal(TrimmedField(text), value, code);
  if (code != 0 || value != value) return std::nullopt;
  return value < min ? min : value > max ? max : value;
}

std::string CategoryName(int32_t category) {
  IRegistry* categories = Database ? Database->Registries.CategoryRegistry.get() : nullptr;
  if (category == 0 || !categories) return {};
  std::string name;
  categories->GetMemberName(category, name);
  return name;
}

}  // namespace

std::optional<double> TasklistTime(std::string_view text) { return LimitedNumber(text, 0.1, 1000); }
std::optional<double> TasklistValue(std::string_view text) { return LimitedNumber(text, 0, 10000); }

// Position and record are cleared before the read, so a read that throws leaves the editor empty
// instead of holding the former tasklist, and a later Store refuses to write. The negated
// comparison on Time catches NaN as well as small times.
void TTasklistEditor::ShowTasklistMember(int32_t position) {
  try {
    position_ = 0;
    std::memset(&record_, 0, sizeof record_);
    if (position != 0) {
      TTasklistRecord record{};
      Tasklists().GetTasklist(position, record);
      if (position != 0) {
        // A time of 0 would make the priority infinite: it is written as
        // 0.1 with the next change.
        if (!(record.Time >= 0.1)) record.Time = 0.1;
        position_ = position;
        record_ = record;
      }
    }
    view_.ShowTasklistFields();
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating tasklist fields", e);
  }
}

std::string TTasklistEditor::CategoryText() const { return position_ ? CategoryName(record_.Category) : std::string(); }
std::string TTasklistEditor::ArchiveText() const {
  return position_ ? CategoryName(record_.ArchiveCategory) : std::string();
}
std::string TTasklistEditor::TimeText() const { return position_ ? FormatFloat("0.##", record_.Time) : std::string(); }
std::string TTasklistEditor::ValueText() const { return position_ ? FormatFloat("0.##", record_.Value) : std::string(); }
// A value of 50 with a time of 20 gives 2.5. The divisor is at least 0.1 while a tasklist is
// shown: loading raises smaller times and TasklistTime limits typed ones.
std::string TTasklistEditor::PriorityText() const {
  return position_ ? FormatFloat("0.###", record_.Value / record_.Time) : std::string();
}

// record_ is assigned last because the steps before it may throw: after a failure it still holds
// what was last stored, and the Leave methods show that again.
void TTasklistEditor::Store(const TTasklistRecord& changed) {
  if (position_ == 0) throw std::runtime_error("No tasklist is shown");
  CollectionViewSeam->CheckWriteAccess(TWriteKind::Content);
  Tasklists().WriteTasklist(position_, changed);
  record_ = changed;
}

void TTasklistEditor::Run(TTasklistEditorCommand command) {
  switch (command) {
    case TTasklistEditorCommand::Category:
      if (position_ != 0) view_.RequestCategory(TaskCategoryRequest, record_.Category);
      return;
    case TTasklistEditorCommand::Archive:
      if (position_ != 0) view_.RequestCategory(ArchiveCategoryRequest, record_.ArchiveCategory);
      return;
    case TTasklistEditorCommand::Quit: view_.FocusMemberList(); return;
  }
}

// Typing 0.05 stores and shows 0.1. Text that is no number writes nothing, and a failed write is
// reported; in both cases the returned text comes from the unchanged record_.
std::string TTasklistEditor::LeaveTime(const std::string& text) {
  if (position_ == 0) return {};
  try {
    if (const std::optional<double> time = TasklistTime(text)) {
      TTasklistRecord changed = record_;
      changed.Time = *time;
      Store(changed);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting default time", e);
  }
  return FormatFloat("0.##", record_.Time);
}

std::string TTasklistEditor::LeaveValue(const std::string& text) {
  if (position_ == 0) return {};
  try {
    if (const std::optional<double> value = TasklistValue(text)) {
      TTasklistRecord changed = record_;
      changed.Value = *value;
      Store(changed);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting default value", e);
  }
  return FormatFloat("0.###", record_.Value);
}

// A state equal to the stored one returns early, so a control repeating what it was just given
// causes no write.
void TTasklistEditor::SetAutoEvaluate(bool on) {
  if (position_ == 0 || AutoEvaluate() == on) return;
  try {
    TTasklistRecord changed = record_;
    changed.AutoEvaluate = on ? 1 : 0;
    Store(changed);
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting Auto-Evaluate", e);
  }
}

// Unlike the Leave methods this one catches nothing: an unknown code, no shown tasklist or a
// refused write reaches the caller, and the view is then neither refreshed nor raised.
void TTasklistEditor::SetCategory(int32_t category, uint8_t code) {
  TTasklistRecord changed = record_;
  switch (code) {
    case TaskCategoryRequest: changed.Category = category; break;
    case ArchiveCategoryRequest: changed.ArchiveCategory = category; break;
    default: throw std::logic_error("Not a category request of the tasklist editor: " + std::to_string(code));
  }
  Store(changed);
  view_.ShowTasklistFields();
  view_.BringToFront();
}

}  // namespace kv
