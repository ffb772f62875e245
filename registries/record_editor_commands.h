#pragma once
// The commands of the editors embedded in the category and tasklist registry
// windows: one row each, from which the editor builds its link buttons and
// its menu, and one availability rule over the access.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/collection_access.h"

namespace kv {

enum class TCategoryEditorCommand : uint8_t { Root, Hook, Template, TopicTemplate, TaskTemplate, Quit };
enum class TTasklistEditorCommand : uint8_t { Category, Archive, Quit };

template <class TCommand>
struct TRecordEditorCommandRow {
  TCommand Id;
  const char* Caption;
  const char* Shortcut;  // QKeySequence text; empty for none
  const char* Hint;
  bool Button;  // a link button on the form; else an item of the menu
  bool Writes;  // changes the record: only with full access
};

std::span<const TRecordEditorCommandRow<TCategoryEditorCommand>> CategoryEditorCommands();
std::span<const TRecordEditorCommandRow<TTasklistEditorCommand>> TasklistEditorCommands();

// A command that changes the record needs full access; the others are
// always enabled.
template <class TCommand>
bool RecordEditorCommandEnabled(const TRecordEditorCommandRow<TCommand>& row, TAccessMode access) {
  return !row.Writes || access == amFullAccess;
}

// The text of an edit field without the blanks around it.
std::string TrimmedField(std::string_view text);

}  // namespace kv
