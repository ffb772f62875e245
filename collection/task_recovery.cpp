/*
 * Deletes task records that no element claims, by comparing each tasklist's order with the
 * component data of the elements. LiveTasklists supplies registry positions in the form
 * RemoveTasksNotNamed takes, and NamesTask decides each case.
 */
#include "collection/task_recovery.h"

#include <memory>

#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/registry_services.h"
#include "collection/task_record.h"
#include "foundation/queue.h"

namespace kv {

namespace {
// The task the element's component data names, as (position, tasklist).
bool NamesTask(TDatabase& db, int32_t element, int32_t task, int32_t tasklist) {
  // The range is tested first, so the 0 of a deleted task never reaches the database calls.
  if (element <= 0 || element > db.GetElementCount() || db.IsDeleted(element)) return false;
  int32_t named = 0, list = 0;
  db.GetTaskData(element, named, list);
  return named == task && list == tasklist;
}
}  // namespace

int RemoveTasksNotNamed(TDatabase& db, const std::vector<int32_t>& tasklists) {
  int removed = 0;
  for (const int32_t tasklist : tasklists) {
    // The tasklist's own files, not the current one's object: nothing is
    // chosen or refreshed by the opening.
    const std::unique_ptr<ITasklist> tasks = db.OpenTasklistFiles(db.GetTasklistName(tasklist));
    if (!tasks) continue;
    // Positions are gathered first and deleted afterwards, so no deletion can shift the order
    // while it is being walked.
    TQueue& order = tasks->PriorityQueue();
    std::vector<int32_t> stale;
    for (int32_t i = 1; i <= order.Count(); ++i) {
      const int32_t p = order.GetItem(i);
      // A position without a task leaves the record zeroed; element 0 names nothing, so the
      // position counts as stale.
      TTaskRecord record{};
      if (tasks->TaskExists(p)) tasks->ReadTask(p, record);
      if (!NamesTask(db, record.Element, p, tasklist)) stale.push_back(p);
    }
    for (const int32_t p : stale) tasks->DeleteTask(p);
    // Includes order entries whose record was already deleted.
    removed += static_cast<int>(stale.size());
  }
  return removed;
}

std::vector<int32_t> LiveTasklists(TDatabase& db) {
  std::vector<int32_t> lists;
  // Without a registry the list is empty.
  IRegistry* registry = db.GetRegistry(rkTasklist);
  if (!registry) return lists;
  for (int32_t p = 1; p <= registry->CountMemberRecords(); ++p)
    if (!registry->IsMemberDeleted(p)) lists.push_back(p);
  return lists;
}

}  // namespace kv
