/*
 * Answers filter, leech and tasklist requests by passing them on to the module's own functions,
 * filter records and tasklist class.
 */
#include "contents/contents_install.h"

#include "collection/database.h"
#include "contents/element_filter.h"
#include "contents/tasklist_store.h"

namespace kv {

bool TContentsServices::ElementMatchesFilter(const TItemInfo& info, const TFilterRecord& filter, bool oneMoreLapse) {
  // Without a database 10 stands in, so an element can still be tested while no collection is
  // there.
  const uint8_t defaultFI = Database != nullptr ? Database->DataRecord.DefaultForgettingIndex : 10;
  return kv::ElementMatchesFilter(info, filter, oneMoreLapse, defaultFI);
}

const TFilterRecord* TContentsServices::CurrentFilter() { return &kv::CurrentFilter; }

const TFilterRecord* TContentsServices::LeechFilter() { return &kv::LeechFilter; }

int TContentsServices::LeechThreshold() { return kv::LeechFilter.LapMin; }

std::unique_ptr<ITasklist> TContentsServices::OpenTasklist(const std::string& baseFileName) {
  return std::make_unique<TTasklist>(baseFileName);
}

}  // namespace kv
