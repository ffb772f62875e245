/*
 * Asks the element window for a new task and takes it back when its parameters were cancelled.
 * RemoveTaskElement moves the window off the element before deleting it, then looks at the
 * tasklist afresh.
 */
#include "contents/new_task.h"

#include "collection/database.h"
#include "contents/tasklist_store.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/queue.h"

namespace kv {

int32_t AddNewTask(TDatabase& db) {
  const TNewTask added = ElementWindowSeam->NewTask();
  if (added.Element == 0) return 0;
  if (added.Cancelled) {
    RemoveTaskElement(db, added.Task, {});
    return 0;
  }
  return added.Task;
}

void RemoveTaskElement(TDatabase& db, int32_t task, const std::string& description) {
  auto* list = dynamic_cast<TTasklist*>(db.Tasklist.get());
  if (!list) return;
  const int32_t element = list->GetTaskElement(task);
  if (ElementWindowSeam->ElementNo() == element) ElementWindowSeam->GoToElement(1);
  db.DeleteElement(element);
  // Fetched again, since the pointer taken before the deletion may no longer be the current
  // tasklist.
  list = dynamic_cast<TTasklist*>(db.Tasklist.get());
  if (list && list->PriorityQueue().Contains(task)) {
    ShowError("Deleted task is absent from the current tasklist: " + description);
    list->DeleteTask(task);
  }
}

}  // namespace kv
