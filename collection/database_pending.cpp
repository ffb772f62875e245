// Operations of the collection object whose work belongs to parts of the
// collection that are not built yet: element type changes and tasks of
// tasklists, question and answer from component data, filespace slots and
// use statistics. Each says that its service is not available yet: those
// that report their own failures report it and give their neutral result
// (the tasks), the others throw it to their caller; the two steps of the
// opening leave the empty-slot list empty and record no use statistics. The
// parts that build them replace these bodies.
#include <stdexcept>

#include "collection/database.h"
#include "foundation/errors.h"

namespace kv {

namespace {
[[noreturn]] void NotAvailable(const std::string& service) {
  throw std::runtime_error(service + " not available yet");
}
std::string Num(int32_t n) { return std::to_string(n); }
}  // namespace

void TDatabase::ChangeElementType(int32_t element, TElementType, bool, bool) {
  try {
    NotAvailable("Changing element types is");
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot change element type for " + ElementCaption(element), e);
  }
}

void TDatabase::MergedQuestionAndAnswer(int32_t, std::string&, std::string&) {
  NotAvailable("Merging component data with its template is");
}

int32_t TDatabase::GetTaskDescriptionMember(int32_t tasklist, int32_t task) {
  if (tasklist == 0 || task == 0) return 0;
  ShowError("Cannot get task description\r\nTasklist=#" + Num(tasklist) + "\r\nTask=#" + Num(task) +
            "\r\nTasks of tasklists are not available yet");
  return 0;
}

int32_t TDatabase::AddElementTask(int32_t, int32_t tasklist) {
  ShowError("Error adding task\r\nTasklist=#" + Num(tasklist) + "\r\nTasks of tasklists are not available yet");
  return 0;
}

void TDatabase::RemoveTaskRecord(int32_t tasklist, int32_t task) {
  ShowError("Error deleting task\r\nTasklist=#" + Num(tasklist) + "\r\nTask=#" + Num(task) +
            "\r\nTasks of tasklists are not available yet");
}

std::string TDatabase::GetFilespacePath(int32_t, const std::string&, int) { NotAvailable("The filespace is"); }
int32_t TDatabase::AllocateSlot(bool) { NotAvailable("The filespace is"); }
void TDatabase::MakeSlotFolder(int32_t) { NotAvailable("The filespace is"); }
std::string TDatabase::GetSlotFileName(int32_t, int) { NotAvailable("The filespace is"); }
void TDatabase::CopyToFilespace(const std::string&, int32_t) { NotAvailable("The filespace is"); }

void TDatabase::BuildEmptySlots() {}
void TDatabase::UpdateUseStatistics() {}

}  // namespace kv
