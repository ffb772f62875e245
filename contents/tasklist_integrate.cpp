// A task named by element text as it is read (an imported or pasted
// element): its tasklist is found by name or added, and the element joins it.
#include <stdexcept>

#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/registry_services.h"
#include "collection/task_record.h"
#include "contents/contents_install.h"
#include "foundation/errors.h"

namespace kv {

int32_t TContentsServices::IntegrateTask(int32_t element, const std::string& tasklistName,
                                         const std::string& description, int32_t& tasklistMember, double time,
                                         double value) {
  tasklistMember = 0;
  if (tasklistName.empty()) return 0;
  try {
    if (!Database) throw std::runtime_error("No collection");
    TDatabase& db = *Database;
    auto* tasklists = dynamic_cast<ITasklistRegistry*>(db.Registries.TasklistRegistry.get());
    if (!tasklists) throw std::runtime_error("No tasklist registry");
    int32_t position = 0;
    if (!tasklists->FindMember(tasklistName, position) || position <= 0 || tasklists->IsMemberDeleted(position)) {
      TTasklistRecord record{};
      tasklists->InitTasklist(record);
      position = tasklists->AddTasklist(record, tasklistName, false);
      if (position == 0) throw std::runtime_error("The tasklist could not be added");
    }
    db.SetCurrentTasklist(position, true);
    if (!db.Tasklist) throw std::runtime_error("The tasklist " + tasklistName + " is not open");
    const int32_t task = db.Tasklist->AddTask(element, description, value, time);
    if (task == 0) return 0;  // reported by the tasklist
    tasklists->AddMemberUser(position, element);
    tasklistMember = position;
    return task;
  } catch (const std::exception& e) {
    ShowExceptionError("Error integrating task\r\n" + description, e);
    return 0;
  }
}

}  // namespace kv
