#pragma once
// Tasklists held in memory for tests of the collection's task ties: the
// contents services open a tasklist per base file name, and its records and
// priority queue survive closing and opening it again. Descriptions are
// members of the open collection's text registry with the task's element as
// their user. It stands in ContentsSeam while it lives.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "collection/contents_services.h"
#include "collection/task_record.h"
#include "foundation/queue.h"

namespace kv::testing {

struct TMemoryTasklistStore {
  std::vector<TTaskRecord> Records;  // task p is Records[p-1]
  TQueue Queue{"", false};
};

class TMemoryContents final : public TNoContents {
 public:
  TMemoryContents();
  ~TMemoryContents() override;
  std::unique_ptr<ITasklist> OpenTasklist(const std::string& baseFileName) override;
  void MoveElementToCategory(int32_t element, int32_t category, bool, int32_t) override {
    Moved.push_back({element, category});
  }

  // The tasklists by base file name, and every base asked for.
  std::map<std::string, std::unique_ptr<TMemoryTasklistStore>> Stores;
  std::vector<std::string> Opened;
  std::vector<std::pair<int32_t, int32_t>> Moved;

 private:
  IContentsServices* previous_;
};

}  // namespace kv::testing
