#pragma once
// A new task of the current tasklist, made where a person asks for one (the
// task manager's Add task, the main window's Add a new task): the element
// window makes the task element, puts it into the current tasklist and asks
// its parameters. A task whose parameters were cancelled leaves nothing
// behind: neither its element nor its place in the tasklist.
#include <cstdint>
#include <string>

namespace kv {

class TDatabase;

// The new task's position in the current tasklist; 0 when none was added.
int32_t AddNewTask(TDatabase& db);

// Deletes the task's element and, should it still stand there, the task in
// the current tasklist.
void RemoveTaskElement(TDatabase& db, int32_t task, const std::string& description);

}  // namespace kv
