// Operations of the collection object whose work belongs to parts of the
// collection that are not built yet: element type changes and tasks of
// tasklists, question and answer from component data, filespace slots and
// use statistics. Each says that its service is not available yet (the
// callers report it at the edge of their operation), except the two steps of
// the opening, which leave the empty-slot list empty and record no use
// statistics. The parts that build them replace these bodies.
#include <stdexcept>

#include "collection/database.h"
#include "foundation/errors.h"

namespace kv {

namespace {
[[noreturn]] void NotAvailable(const std::string& service) {
  throw std::runtime_error(service + " is not available yet");
}
}  // namespace

void TDatabase::ChangeElementType(int32_t element, TElementType, bool, bool) {
  try {
    NotAvailable("Changing element types");
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot change element type for " + ElementCaption(element), e);
  }
}

void TDatabase::MergedQuestionAndAnswer(int32_t, std::string&, std::string&) {
  NotAvailable("Merging component data with its template");
}

int32_t TDatabase::GetTaskDescriptionMember(int32_t, int32_t) { NotAvailable("Tasks of tasklists"); }
int32_t TDatabase::AddElementTask(int32_t, int32_t) { NotAvailable("Tasks of tasklists"); }
void TDatabase::RemoveTaskRecord(int32_t, int32_t) { NotAvailable("Tasks of tasklists"); }

std::string TDatabase::GetFilespacePath(int32_t, const std::string&, int) { NotAvailable("The filespace"); }
int32_t TDatabase::AllocateSlot(bool) { NotAvailable("The filespace"); }
void TDatabase::MakeSlotFolder(int32_t) { NotAvailable("The filespace"); }
std::string TDatabase::GetSlotFileName(int32_t, int) { NotAvailable("The filespace"); }
void TDatabase::CopyToFilespace(const std::string&, int32_t) { NotAvailable("The filespace"); }

void TDatabase::BuildEmptySlots() {}
void TDatabase::UpdateUseStatistics() {}

}  // namespace kv
