#pragma once
// The contents module's side of ContentsSeam as far as it needs no window:
// the element filters that the collection's sets and the leech test use,
// and the tasklists on their files.
// The windows' services (contents/ui/contents_windows.h) build on it.
#include "collection/contents_services.h"

namespace kv {

class TContentsServices : public TNoContents {
 public:
  // With the open collection's default forgetting index.
  bool ElementMatchesFilter(const TItemInfo& info, const TFilterRecord& filter, bool oneMoreLapse) override;
  const TFilterRecord* CurrentFilter() override;
  const TFilterRecord* LeechFilter() override;
  // An item with the leech filter's lapse minimum is a leech.
  int LeechThreshold() override;
  // The tasklist on the files of that base (created when missing).
  std::unique_ptr<ITasklist> OpenTasklist(const std::string& baseFileName) override;
  // Element text that names a tasklist: the tasklist of that name (added
  // when missing) becomes current and gets the element as a task.
  int32_t IntegrateTask(int32_t element, const std::string& tasklistName, const std::string& description,
                        int32_t& tasklistMember, double time, double value) override;
};

}  // namespace kv
