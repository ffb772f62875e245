// TEST-ONLY STAND-IN, to be deleted when the repair object's own definitions
// (repair_database.cpp, repair_collection.cpp) land: the few members of
// TRDatabase that the registry, filespace and lexicon steps and their tests
// need, in their simplest form.
#include "collection/repair_database.h"

#include "foundation/progress_box.h"

namespace kv {

TRepairOptions RepairOptions;

TRDatabase::TRDatabase() = default;
TRDatabase::~TRDatabase() = default;

void TRDatabase::ReportError(const std::string& text) {
  ++ErrorCount;
  if (Progress) Progress->AddMessage(text, true);
}

void TRDatabase::AddProgress(uint32_t units) {
  ProgressDone += units;
  if (Progress) Progress->ShowDone(ProgressDone);
}

bool TRDatabase::TestFlag(uint32_t element, uint32_t flags) {
  return element != 0 && element <= ElementFlags.size() && (ElementFlags[element - 1] & flags) != 0;
}

void TRDatabase::SetFlag(uint32_t element, uint32_t flags) {
  if (element != 0 && element <= ElementFlags.size()) ElementFlags[element - 1] |= flags;
}

}  // namespace kv
