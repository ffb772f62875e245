// A new task for the task manager: an element of the current tasklist's
// category, added to the current tasklist, its parameters edited at once.
#include "collection/database.h"
#include "element_window/el_wind.h"
#include "foundation/collection_access.h"
#include "foundation/errors.h"

namespace kv {

TNewTask TElWind::NewTask() {
  TNewTask added;
  if (Access() != amFullAccess || !CollectionOpen()) return added;
  try {
    added.Element = AppendElement(nkTask, 1, true, false);
    if (added.Element == 0) return added;
    added.Task = AddCurrentTask(added.Element, {db_.GetTitleText(added.Element), 0, 0.1});
    added.Cancelled = !EditElementParameters();
    // The parameters may have moved the task to another tasklist.
    int32_t tasklist = 0;
    db_.GetTaskData(added.Element, added.Task, tasklist);
    if (added.Cancelled) return added;
    GoToElement(added.Element);
    const uint8_t first = GetComponentNo() > 0 ? GetType(1) : ctNone;
    if (first != ctText && first != ctRTF && first != ctHTML) {
      DeleteAllComponents();
      AddComponent(ctHTML, emEditing, 1.0);
    }
    SetComponentText(1, db_.GetTaskDescription(tasklist, added.Task));
    SaveComponents();
    SetComponentState(1, emPresentation);
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding new task", e);
    // A task element that could not join its tasklist does not stay behind.
    if (added.Element != 0 && added.Task == 0 && DeleteElementByNumber(added.Element, false)) added = {};
  }
  return added;
}

}  // namespace kv
