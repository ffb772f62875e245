#pragma once
// Tasks an interrupted session may leave behind. An element's component
// data names its task (tasklist and position), and that decides: a task
// is made before the element names it and deleted only after the element
// stopped naming it (a deletion, a move to another tasklist, a new task),
// so a kill between leaves a task record whose element does not name it.
// The opening after the kill deletes such tasks, and takes out of a
// tasklist's order a position whose record is deleted; an element keeps
// every task it names.
#include <cstdint>
#include <vector>

namespace kv {

class TDatabase;

// Looks at the tasklists given (members of the tasklist registry); a
// tasklist whose files cannot be opened is passed over. The number of tasks
// deleted.
int RemoveTasksNotNamed(TDatabase& db, const std::vector<int32_t>& tasklists);
// Every live member of the tasklist registry.
std::vector<int32_t> LiveTasklists(TDatabase& db);

}  // namespace kv
