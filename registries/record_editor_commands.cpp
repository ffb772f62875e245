/*
 * Holds the command rows of the category and tasklist editors and the trimming of typed text. The
 * rows are handed out as spans over static tables, so a span stays valid for the whole run.
 */
#include "registries/record_editor_commands.h"

namespace kv {

namespace {

using CC = TCategoryEditorCommand;
using TC = TTasklistEditorCommand;

// The last two values are Button and Writes: Quit is a menu item and stays enabled without full
// access, while the other rows are link buttons that need it.
constexpr TRecordEditorCommandRow<CC> CategoryRows[] = {
    {CC::Root, "Root", "", "Select the element at the base of the category's branch", true, true},
    {CC::Hook, "Hook", "", "Select the element under which new elements are added", true, true},
    {CC::Template, "Template", "", "Select the template for new items", true, true},
    {CC::TopicTemplate, "Topic template", "", "Select the template for new topics", true, true},
    {CC::TaskTemplate, "Task template", "", "Select the template for new tasks", true, true},
    {CC::Quit, "Quit", "Esc", "Back to the list of categories", false, false},
};

constexpr TRecordEditorCommandRow<TC> TasklistRows[] = {
    {TC::Category, "Category", "", "Select default category for storing tasks in the tasklist", true, true},
    {TC::Archive, "Archive", "", "Select a category to which archived tasks will be moved", true, true},
    {TC::Quit, "Quit", "Esc", "Back to the list of tasklists", false, false},
};

}  // namespace

std::string TrimmedField(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  // The text has a character other than a blank here, so the second search cannot fail. For "  ab
  // " the first is at 2 and the last at 3, which gives a length of 2; blanks inside the text stay.
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

std::span<const TRecordEditorCommandRow<CC>> CategoryEditorCommands() { return CategoryRows; }
std::span<const TRecordEditorCommandRow<TC>> TasklistEditorCommands() { return TasklistRows; }

}  // namespace kv
