#pragma once
// The tasklist editor: the record of the tasklist that is current in the
// tasklist registry window (its categories, the default value and time of a
// task, the automatic time of reading tasks), shown as field texts and
// changed field by field. Every change is written at once. The categories
// are picked in the category registry window (a link request made by the
// form, registries/ui/tasklist_editor_form.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "collection/registry_services.h"
#include "registries/record_editor_commands.h"

namespace kv {

// A default time typed (a point or a comma as the decimal separator),
// limited to 0.1..1000; none when it is not a number.
std::optional<double> TasklistTime(std::string_view text);
// A default value typed, limited to 0..10000; none when it is not a number.
std::optional<double> TasklistValue(std::string_view text);

// The request codes of the category links (the category registry window).
inline constexpr uint8_t TaskCategoryRequest = 17, ArchiveCategoryRequest = 18;

class ITasklistEditorView {
 public:
  // The record changed: show its fields again (the priority too).
  virtual void ShowTasklistFields() = 0;
  // Opens the category registry window asking for a category with the
  // request code, the present one shown first.
  virtual void RequestCategory(uint8_t code, int32_t preset) = 0;
  virtual void BringToFront() = 0;
  virtual void FocusMemberList() = 0;

 protected:
  ~ITasklistEditorView() = default;
};

class TTasklistEditor {
 public:
  explicit TTasklistEditor(ITasklistEditorView& view) : view_(view) {}

  // Reads the tasklist at position and shows it; 0 shows nothing. A time
  // below 0.1 read from the file is raised to 0.1 in the edited record.
  void ShowTasklistMember(int32_t position);
  int32_t Position() const { return position_; }
  const TTasklistRecord& Record() const { return record_; }

  std::string CategoryText() const;
  std::string ArchiveText() const;
  std::string TimeText() const;      // "0.##"
  std::string ValueText() const;     // "0.##"
  std::string PriorityText() const;  // value / time, "0.###"
  bool AutoEvaluate() const { return record_.AutoEvaluate != 0; }

  void Run(TTasklistEditorCommand command);
  // Leaving the fields: the text each field shows afterwards (the stored
  // value again when the text was not a number).
  std::string LeaveTime(const std::string& text);
  std::string LeaveValue(const std::string& text);
  void SetAutoEvaluate(bool on);
  // The category registry's answer to a request (codes 17 and 18).
  void SetCategory(int32_t category, uint8_t code);

 private:
  // Checks the access, writes the changed record and keeps it.
  void Store(const TTasklistRecord& changed);

  ITasklistEditorView& view_;
  int32_t position_ = 0;
  TTasklistRecord record_{};
};

}  // namespace kv
