#pragma once
// An ordered list of 32-bit numbers (element numbers as a rule), optionally
// bound to a queue file that it keeps up to date. The file holds values
// 1..Count as raw little-endian 32-bit integers with no header; an empty
// queue has no file.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/huge_array.h"

namespace kv {

class TQueue {
 public:
  // Loads the file when it exists. Without autoSave the queue only reads its
  // file once and never writes or deletes it.
  TQueue(const std::string& fileName, bool autoSave);
  ~TQueue();
  TQueue(const TQueue&) = delete;
  TQueue& operator=(const TQueue&) = delete;

  int32_t Count() const { return count_; }
  // The count a queue loaded from the file would have, asked of its size
  // alone (0 when there is no file).
  static int32_t StoredCount(const std::string& fileName);
  bool AutoSave() const { return autoSave_; }
  const std::string& FileName() const { return fileName_; }
  THugeArray& Items() { return items_; }
  const THugeArray& Items() const { return items_; }

  // Removing at the front saves; at the back it does not. 0 when empty.
  int32_t TakeFirst();
  int32_t TakeLast();
  int32_t PeekFirst() const;
  int32_t PeekLast() const;
  // 0 beyond Count or at 0.
  int32_t GetItem(int32_t position) const;
  // Beyond Count the queue first grows to position. Does not save.
  void SetItem(int32_t position, int32_t value);
  int32_t IndexOf(int32_t value) const;
  bool Contains(int32_t value) const;

  // These save (SaveIfAuto) at the end.
  void Add(int32_t value, bool allowDuplicates);
  void Remove(int32_t value);
  void PutFirst(int32_t value);
  void MoveTo(int32_t value, int32_t position);

  // These stay in memory until the next saving operation.
  void Clear();
  void SetCount(int32_t newCount);
  void Shuffle();
  void Reverse();
  void ZeroFill();
  // Sorts by the values of keys (largest key first), keys permuted alongside.
  void SortQueue(TQueue& keys);

  // Writes (or deletes, when empty) the bound file unless the queue does not
  // auto-save or the collection is read-only.
  void SaveIfAuto();
  // When the saves of SaveIfAuto reach the disk (default: at once).
  void SetSaveSync(TReplaceSync sync) { saveSync_ = sync; }
  // Deferred: SaveIfAuto only notes that the file is behind, and
  // WritePendingSave (or the destruction) writes it, for a file that may lag
  // a moment behind without harm and whose rewrite should not hold up the
  // change that caused it. The file is still replaced whole.
  void DeferSaves() { savesDeferred_ = true; }
  bool SavePending() const { return savePending_; }
  void WritePendingSave();
  // Saves rewrite the file in place (RewriteInPage) while it fits in a
  // page, for a short queue rewritten at every step (the visit history):
  // a kill leaves the old or the new values, or the new ones followed by
  // the old file's last values where the queue got shorter.
  void SaveInPlace() { savesInPlace_ = true; }
  // Writes the queue to fileName whatever the access mode; empty: deletes it.
  // False when the file could not be replaced (reported).
  bool SaveToFile(const std::string& fileName);
  void Reload();

  // While the file is held (TQueueFileHold), additions that append to it
  // write through one handle kept open instead of opening the file each
  // time. A rewrite or deletion of the file by this queue lets the handle
  // go; nothing else may write the file while it is held. The handle is
  // checked against its file (gone, or of another size than this queue
  // left it) before an addition only when some queue of the program wrote
  // a file since this one last did, or after FilesMayHaveChanged, and once
  // more as the hold ends: a file replaced behind the queue's back is then
  // written whole.
  void HoldFile();
  void ReleaseFile();
  // Another hand may have replaced a held file (the collection calls it at
  // each periodic sync): the next addition to each queue checks its file.
  static void FilesMayHaveChanged();
  // While values are held (TQueueValueHold), the values additions append
  // are held in memory and reach the file together at WriteHeldValues, when
  // many are held and when the outermost hold ends, as a batch of additions
  // does. A crash loses the values held: a holder holds only what its
  // recovery can do without. A rewrite of the file by this queue takes the
  // held values with the rest.
  void HoldValues() { ++valueHolds_; }
  void ReleaseValues();
  void WriteHeldValues();

 private:
  // Appends the last value to a file that holds the values before it (or
  // holds it, while the file is held); false when the file is not in that
  // state (the caller rewrites it).
  bool AppendToFile(int32_t value);
  // Appends the last `count` values of the queue to a file that holds the
  // values before them; false as AppendToFile.
  bool AppendValues(const int32_t* values, size_t count);
  void RemoveAt(int32_t position);
  void InsertAt(int32_t position, int32_t value);
  bool DeleteQueueFile(const std::string& fileName);
  void CloseAppendFile();
  // The held handle still names the file, whose size it takes; false when
  // the file has gone.
  bool CheckAppendFile();

  bool autoSave_;
  int holds_ = 0;
  int valueHolds_ = 0;
  int appendFd_ = -1;
  int64_t appendFileBytes_ = 0;  // the held file's size as this queue left it
  uint64_t appendChecked_ = 0;   // the program's queue writes when it was checked
  std::vector<int32_t> heldValues_;  // the last values of the queue, not yet in the file
  TReplaceSync saveSync_ = TReplaceSync::Now;
  bool savesDeferred_ = false;
  bool savesInPlace_ = false;
  bool savePending_ = false;
  int32_t count_ = 0;
  THugeArray items_;
  std::string fileName_;
};

class TQueueFileHold {
 public:
  explicit TQueueFileHold(TQueue* queue) : queue_(queue) {
    if (queue_) queue_->HoldFile();
  }
  ~TQueueFileHold() {
    if (queue_) queue_->ReleaseFile();
  }
  TQueueFileHold(const TQueueFileHold&) = delete;
  TQueueFileHold& operator=(const TQueueFileHold&) = delete;

 private:
  TQueue* queue_;
};

class TQueueValueHold {
 public:
  explicit TQueueValueHold(TQueue* queue) : queue_(queue) {
    if (queue_) queue_->HoldValues();
  }
  ~TQueueValueHold() {
    if (queue_) queue_->ReleaseValues();
  }
  TQueueValueHold(const TQueueValueHold&) = delete;
  TQueueValueHold& operator=(const TQueueValueHold&) = delete;

 private:
  TQueue* queue_;
};

}  // namespace kv
