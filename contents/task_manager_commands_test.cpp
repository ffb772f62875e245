/*
 * Checks the availability rule against a table of contexts and expected answers, then checks that
 * the command table and the enumeration match one to one with no shortcut used twice.
 */
#include "contents/task_manager_commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kv {
namespace {

using C = TTaskCommand;

TEST(TaskManagerCommands, AvailabilityByAccessAndRows) {
  const TTaskCommandContext full{amFullAccess, 5, 2, false, false, false};
  // Each context starts as a copy of the full one (5 tasks, row 2, no transfer target, parameters
  // not editable) and differs in one respect, so a failing case points at the condition behind it.
  TTaskCommandContext readOnly = full, empty = full, two = full, lastRowGone = full, target = full, params = full;
  readOnly.Access = amReadOnly;
  empty.Tasks = 0;
  empty.Row = 0;
  two.Tasks = 2;
  lastRowGone.Row = 6;
  target.HasTransferTarget = true;
  params.ParametersEditable = true;
  struct Case {
    C id;
    // Held by reference, so the contexts above must outlive the table.
    const TTaskCommandContext& context;
    bool enabled;
  };
  const Case cases[] = {
      {C::View, full, true},           {C::View, empty, false},          {C::View, lastRowGone, false},
      {C::View, readOnly, true},       {C::DeleteTask, readOnly, false}, {C::DeleteTask, full, true},
      {C::Sort, two, true},            {C::Sort, empty, false},          {C::RandomJump, two, false},
      {C::RandomJump, full, true},     {C::AddTask, empty, true},        {C::AddTask, readOnly, false},
      {C::ExportHtml, readOnly, true}, {C::ExportText, empty, false},    {C::ImportText, readOnly, false},
      {C::TransferTask, full, false},  {C::TransferTask, target, true},  {C::TransferTask, params, true},
      {C::EditParameters, full, false}, {C::EditParameters, params, true}, {C::TransferTasklist, full, true},
      {C::TransferTasklist, readOnly, false},
      {C::Close, empty, true},         {C::SelectTasklist, readOnly, true}, {C::OpenInBrowser, readOnly, false},
      {C::OpenInBrowser, full, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TaskCommandEnabled(c.id, c.context), c.enabled) << TaskCommandRow(c.id).Caption;
}

TEST(TaskManagerCommands, EveryCommandHasOneRowAndShortcutsDoNotClash) {
  std::set<std::string> shortcuts;
  for (const TTaskCommandRow& row : TaskCommands()) {
    // Compares addresses: the lookup returns the first match, so a second row with the same Id
    // fails here.
    EXPECT_EQ(&TaskCommandRow(row.Id), &row);
    if (*row.Shortcut != '\0') {
      EXPECT_TRUE(shortcuts.insert(row.Shortcut).second) << row.Shortcut;
    }
  }
  // Relies on Close staying the last enumerator: its value 21 plus 1 gives the 22 rows expected.
  EXPECT_EQ(TaskCommands().size(), static_cast<size_t>(C::Close) + 1);
}

}  // namespace
}  // namespace kv
