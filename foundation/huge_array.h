#pragma once
// A growable 1-based array of 32-bit values in one block, dumped to and
// reloaded from a raw file (little-endian values, no header). The array does
// not know how many items are in use: its owner keeps the count.
//
// A block of some pages is mapped straight from the system, whose new pages
// read as zero until written, rather than zeroed by hand: a new queue's room
// of 10,000 items then costs no page until it is used, which an opening that
// makes a dozen queues feels.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/atomic_replace.h"

namespace kv {

class THugeArray {
 public:
  // Size items, all 0; a size below 1 is taken as 1.
  explicit THugeArray(int32_t size);
  ~THugeArray();

  THugeArray(const THugeArray&) = delete;
  THugeArray& operator=(const THugeArray&) = delete;

  int32_t Size() const { return size_; }
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

  // 0 for index 0 (and below); beyond Size a fatal error and 0.
  int32_t GetItem(int32_t index) const;
  void SetItem(int32_t index, int32_t value);

  // When modified: replaces the file with items 1..count as a raw dump.
  // Throws (the file layer's error, with its cause) when that failed; the
  // file is then as it was, and the array stays modified.
  void SaveArray(const std::string& fileName, int32_t count, TReplaceSync sync = TReplaceSync::Now);
  // As SaveArray, the file rewritten in place (RewriteInPage) where the
  // values and the file fit in a page. False, nothing written, where they
  // do not; throws as SaveArray when the write failed.
  bool SaveArrayInPage(const std::string& fileName, int32_t count);
  // Reads the raw dump into the block from its start; a missing file is
  // created empty unless the collection is read-only.
  void ReloadArray(const std::string& fileName);

  void Reset();
  void DeleteItem(int32_t index, int32_t& count);
  // Position of the first item equal to value among 1..count (-1: all).
  // A value above every item (a new element's number, as the queue of new
  // elements checks each for a duplicate) is answered without a pass.
  int32_t Locate(int32_t value, int32_t count) const;
  void Grow(uint16_t extra, bool markModified);
  void InsertBlock(int32_t index, uint16_t blockSize, int32_t& count);
  void Clear(int32_t& count);

  // Grows in steps of 10000 items until Size >= size (never shrinks).
  bool EnsureSize(int64_t size);

  // The block for whole-array work; item i is Data()[i - 1].
  int32_t* Data() {
    ceilingKnown_ = false;  // what is written through it is not seen
    return items_;
  }
  const int32_t* Data() const { return items_; }

 private:
  // Makes the block a zeroed one of n items (n >= 1); the old one goes. Throws
  // std::bad_alloc, the block then as it was.
  void NewBlock(int64_t n);
  bool Resize(int64_t newSize);

  int32_t* items_ = nullptr;
  int32_t size_ = 0;
  bool modified_ = false;
  // No item among the first ceilingCount_ is above ceiling_ while it is
  // known; found by a pass over the items in use at the first Locate after
  // a change it cannot follow, or that looks further. Only the items in use
  // are passed over: the untouched rest of the block stays unpaged.
  mutable int32_t ceiling_ = 0;
  mutable int32_t ceilingCount_ = 0;
  mutable bool ceilingKnown_ = false;
};

// The step by which queues and arrays grow.
inline constexpr int32_t HugeArrayStep = 10000;

}  // namespace kv
