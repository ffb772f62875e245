#pragma once
// The element records the opening after an interrupted session looks at.
//
// With the session's journal the opening needs the records of the elements
// the session touched, of the day chains they were or are on and of the
// queues' elements: a few thousand of a million, or a few tens of thousands
// scattered over the file where long day chains were written. Those are
// read from a mapping of the element file, each a copy from the file's
// cache: a read of each, or a read of the whole file into memory, cost
// hundreds of milliseconds at a million elements. The whole pass, or a
// part of it that meets every element, reads them all at once; so does the
// store where the file cannot be mapped.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "collection/item_info.h"
#include "platform/mapped_record.h"
#include "platform/record_file.h"

namespace kv {

class TRecoveryRecords {
 public:
  // Elements 1..count of the file; `whole`: read them all now.
  TRecoveryRecords(const TRecordFile<TItemInfo>& file, int32_t count, bool whole);

  int32_t Count() const { return count_; }
  // Element e's record (1..count): what was set for it, else what the
  // file holds.
  TItemInfo operator[](int32_t e);
  // What the caller wrote to the file for element e.
  void Set(int32_t e, const TItemInfo& r);
  // The file is read through its mapping.
  bool Mapped() const { return mapped_.IsMapped(); }
  // Every record, element n at n (records[0] is not used): read at once.
  const std::vector<TItemInfo>& All();
  bool Whole() const { return whole_; }

 private:
  const TRecordFile<TItemInfo>& file_;
  int32_t count_;
  bool whole_ = false;
  TMappedRecord mapped_;                        // elements 1..mappedCount_
  int32_t mappedCount_ = 0;
  std::unordered_map<int32_t, TItemInfo> set_;  // until whole
  std::vector<TItemInfo> all_;                  // when whole
};

}  // namespace kv
