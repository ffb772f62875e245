#pragma once
// The element records the opening after an interrupted session looks at.
//
// With the session's journal the opening needs the records of the elements
// the session touched, of the day chains they were or are on and of the
// queues' elements: a few thousand of a million. Those are read one by one
// when first asked and kept. The whole pass, or a part of it that meets
// every element, reads them all at once; so does the store itself once it
// has read a share of the collection one by one, as past that one read of
// the whole file costs less.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "collection/item_info.h"
#include "platform/record_file.h"

namespace kv {

class TRecoveryRecords {
 public:
  // Elements 1..count of the file; `whole`: read them all now.
  TRecoveryRecords(const TRecordFile<TItemInfo>& file, int32_t count, bool whole);

  int32_t Count() const { return count_; }
  // Element e's record (1..count), read when first asked.
  TItemInfo operator[](int32_t e);
  // What the caller wrote to the file for element e.
  void Set(int32_t e, const TItemInfo& r);
  // Every record, element n at n (records[0] is not used): read at once.
  const std::vector<TItemInfo>& All();
  bool Whole() const { return whole_; }
  // Records read one by one so far.
  int64_t ReadOneByOne() const { return single_; }

 private:
  const TRecordFile<TItemInfo>& file_;
  int32_t count_;
  bool whole_ = false;
  int64_t single_ = 0;
  std::vector<TItemInfo> all_;                   // when whole
  std::unordered_map<int32_t, TItemInfo> some_;  // until then
};

}  // namespace kv
