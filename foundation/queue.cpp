#include "foundation/queue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "foundation/clock.h"
#include "foundation/collection_access.h"
#include "foundation/cursor.h"
#include "foundation/errors.h"
#include "foundation/heap_sort.h"
#include "foundation/stepwise_change.h"
#include "platform/file_changes.h"
#include "platform/kill_points.h"

namespace kv {

namespace {

// Size of a regular file, or -1 when there is none.
int64_t QueueFileSize(const std::string& fileName) {
  struct stat st {};
  if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

bool QueueFileExists(const std::string& fileName) { return QueueFileSize(fileName) >= 0; }

int32_t InitialCount(const std::string& fileName) {
  const int64_t size = QueueFileSize(fileName);
  return size <= 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(size / 4, INT32_MAX - HugeArrayStep));
}

}  // namespace

int32_t TQueue::StoredCount(const std::string& fileName) { return InitialCount(fileName); }

TQueue::TQueue(const std::string& fileName, bool autoSave)
    : autoSave_(autoSave), count_(InitialCount(fileName)), items_(count_ + HugeArrayStep), fileName_(fileName) {
  if (count_ > 0) Reload();
  if (!autoSave_) fileName_.clear();
}

TQueue::~TQueue() {
  if (autoSave_) {
    savesDeferred_ = false;
    SaveIfAuto();
  }
  CloseAppendFile();
}

int32_t TQueue::TakeFirst() {
  const int32_t value = PeekFirst();
  if (count_ > 0) RemoveAt(1);
  SaveIfAuto();
  return value;
}

int32_t TQueue::TakeLast() {
  const int32_t value = PeekLast();
  if (count_ > 0) RemoveAt(count_);
  return value;
}

int32_t TQueue::PeekFirst() const { return count_ > 0 ? items_.GetItem(1) : 0; }
int32_t TQueue::PeekLast() const { return count_ > 0 ? items_.GetItem(count_) : 0; }

int32_t TQueue::GetItem(int32_t position) const {
  if (position <= 0 || position > count_) return 0;
  return items_.GetItem(position);
}

void TQueue::SetItem(int32_t position, int32_t value) {
  if (position > count_) SetCount(position);
  items_.SetItem(position, value);
}

int32_t TQueue::IndexOf(int32_t value) const { return items_.Locate(value, count_); }

bool TQueue::Contains(int32_t value) const { return IndexOf(value) > 0; }

void TQueue::Add(int32_t value, bool allowDuplicates) {
  if (!allowDuplicates && IndexOf(value) > 0) return;
  const bool saved = !items_.Modified();
  InsertAt(count_ + 1, value);
  // A file that holds the queue as it was takes the new value at its end;
  // rewriting it would cost a copy of the whole queue for every addition.
  if (saved && !savesDeferred_ && AppendToFile(value)) return;
  SaveIfAuto();
}

namespace {
// Values held before they are written together, at most.
constexpr size_t HeldValuesAtMost = 1 << 16;
// The queue files the program wrote (appended, rewritten, deleted), and the
// points where another hand may have: a held handle whose queue wrote last
// names its file still, with the size it left.
std::atomic<uint64_t> QueueFileWrites{1};
}  // namespace

void TQueue::FilesMayHaveChanged() { ++QueueFileWrites; }

bool TQueue::AppendToFile(int32_t value) {
  if (!autoSave_ || !MayWrite(TWriteKind::Learning) || fileName_.empty()) return false;
  if (valueHolds_ == 0) {
    // A refused append leaves the file to be written whole, which says why.
    try {
      return AppendValues(&value, 1);
    } catch (const std::exception&) {
      return false;
    }
  }
  heldValues_.push_back(value);
  items_.SetModified(false);
  if (heldValues_.size() >= HeldValuesAtMost) WriteHeldValues();
  return true;
}

bool TQueue::CheckAppendFile() {
  struct stat st {};
  // A held handle whose file has gone (replaced or deleted) names no file.
  if (::fstat(appendFd_, &st) != 0 || st.st_nlink == 0) return false;
  appendFileBytes_ = st.st_size;
  appendChecked_ = QueueFileWrites;
  return true;
}

bool TQueue::AppendValues(const int32_t* values, size_t count) {
  if (appendFd_ >= 0 && appendChecked_ != QueueFileWrites && !CheckAppendFile()) CloseAppendFile();
  bool done = true;
  if (appendFd_ < 0) {
    PassFileChange(fileName_, TFileChange::Bytes);
    appendFd_ = ::open(fileName_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (appendFd_ < 0) return false;
    done = CheckAppendFile();
  }
  const auto bytes = static_cast<ssize_t>(count * 4);
  done = done && appendFileBytes_ == static_cast<int64_t>(count_) * 4 - bytes;
  // The values in one write: a crash leaves them whole or leaves at most a
  // torn tail, which reading drops.
  if (done) PassFileChange(fileName_, TFileChange::Bytes);
  if (done) PassKillPoint();
  if (done) done = ::write(appendFd_, values, static_cast<size_t>(bytes)) == bytes;
  // This queue wrote last: its handle needs no check before its next write.
  if (done) {
    appendFileBytes_ += bytes;
    appendChecked_ = ++QueueFileWrites;
  }
  if (!done || holds_ == 0) {
    const int fd = std::exchange(appendFd_, -1);
    if (::close(fd) != 0) done = false;
  }
  if (done) items_.SetModified(false);
  return done;
}

void TQueue::WriteHeldValues() {
  if (heldValues_.empty()) return;
  const std::vector<int32_t> values = std::move(heldValues_);
  heldValues_.clear();
  // A file that no longer holds the values before them, or that refused
  // them, is written whole.
  bool appended = false;
  try {
    appended = AppendValues(values.data(), values.size());
  } catch (const std::exception&) {
  }
  if (!appended) {
    items_.SetModified(true);
    SaveIfAuto();
  }
}

void TQueue::HoldFile() { ++holds_; }

void TQueue::ReleaseFile() {
  if (holds_ == 0 || --holds_ > 0 || appendFd_ < 0) return;
  // Additions since the last check may have gone to a file replaced behind
  // the queue's back: the queue is then written whole.
  const bool sound = CheckAppendFile() && appendFileBytes_ == static_cast<int64_t>(count_) * 4;
  CloseAppendFile();
  if (!sound) {
    items_.SetModified(true);
    SaveIfAuto();
  }
}

void TQueue::ReleaseValues() {
  if (valueHolds_ > 0 && --valueHolds_ == 0) WriteHeldValues();
}

void TQueue::CloseAppendFile() {
  if (appendFd_ >= 0) ::close(std::exchange(appendFd_, -1));
  // The next handle's file may be another queue's rewrite.
  ++QueueFileWrites;
}

void TQueue::Remove(int32_t value) {
  const int32_t position = IndexOf(value);
  if (position > 0) RemoveAt(position);
  SaveIfAuto();
}

void TQueue::PutFirst(int32_t value) {
  const int32_t position = IndexOf(value);
  if (position > 0) RemoveAt(position);
  InsertAt(1, value);
  SaveIfAuto();
}

void TQueue::MoveTo(int32_t value, int32_t position) {
  const int32_t at = IndexOf(value);
  if (at > 0) RemoveAt(at);
  InsertAt(std::clamp(position, 1, count_ + 1), value);
  SaveIfAuto();
}

void TQueue::RemoveAt(int32_t position) { items_.DeleteItem(position, count_); }

void TQueue::InsertAt(int32_t position, int32_t value) {
  const int32_t before = count_;
  if (position > count_ && items_.Size() > count_) {
    ++count_;  // room at the end: no block to move
  } else {
    items_.InsertBlock(position, 1, count_);
  }
  if (count_ > before) items_.SetItem(position, value);
}

void TQueue::Clear() { count_ = 0; }

void TQueue::SetCount(int32_t newCount) {
  newCount = std::max(newCount, 0);
  if (!items_.EnsureSize(newCount)) return;
  count_ = newCount;
  items_.SetModified(true);
}

void TQueue::Shuffle() {
  if (count_ < 2) return;
  TWaitCursor wait;
  int32_t* p = items_.Data() - 1;
  // Fisher-Yates: position i takes a value drawn from positions 1..i, so
  // that every order is equally likely (a swap with any position of the
  // whole queue at each step favours some orders).
  for (int32_t i = count_; i >= 2; --i) {
    const int32_t r = static_cast<int32_t>(Random(static_cast<uint32_t>(i))) + 1;
    if (r != i) std::swap(p[i], p[r]);
  }
  items_.SetModified(true);
}

void TQueue::Reverse() {
  if (count_ < 2) return;
  std::reverse(items_.Data(), items_.Data() + count_);
  items_.SetModified(true);
}

void TQueue::ZeroFill() {
  items_.Reset();
  items_.SetModified(true);
}

void TQueue::SortQueue(TQueue& keys) {
  if (keys.count_ != count_) {
    ShowError("Size mismatch at TQueue.SortQueue");
    return;
  }
  HeapSortPairs(items_.Data(), keys.items_.Data(), count_);
  if (count_ > 0) {
    items_.SetModified(true);
    keys.items_.SetModified(true);
  }
}

void TQueue::WritePendingSave() {
  if (!savePending_) return;
  const bool deferred = std::exchange(savesDeferred_, false);
  SaveIfAuto();
  savesDeferred_ = deferred;
}

void TQueue::SaveIfAuto() {
  if (!autoSave_ || !MayWrite(TWriteKind::Learning) || fileName_.empty()) return;
  if (savesDeferred_) {
    savePending_ = true;
    return;
  }
  savePending_ = false;
  CloseAppendFile();  // the file is replaced or deleted: a held handle would name the old one
  heldValues_.clear();  // written with the rest
  if (count_ > 0 || !QueueFileExists(fileName_)) {
    // Refused, the file stays as it was and the queue modified, so that
    // the queue in memory no longer is the file's: the change it belongs
    // to stops there as one half made, and the session writes nothing
    // more. Outside a change (a visit written by the upkeep) the save is a
    // change of its own. Before, the save was tried again at the next
    // change and at the closing, refused and told again each time.
    TStepwiseChange change;
    try {
      TStepwiseChange::Writing();
      if (!savesInPlace_ || !items_.SaveArrayInPage(fileName_, count_)) items_.SaveArray(fileName_, count_, saveSync_);
    } catch (const std::exception& e) {
      change.Failed("Cannot write to " + fileName_, e);
    }
  } else {
    DeleteQueueFile(fileName_);
  }
}

bool TQueue::SaveToFile(const std::string& fileName) {
  if (fileName.empty()) {
    ShowError("Empty filename in TQueue.SaveToFile");
    return false;
  }
  CloseAppendFile();
  if (fileName == fileName_) {
    heldValues_.clear();  // written with the rest
    savePending_ = false;
  }
  if (count_ > 0 || !QueueFileExists(fileName)) {
    items_.SetModified(true);
    try {
      items_.SaveArray(fileName, count_);
      return true;
    } catch (const std::exception& e) {
      StepFailed("Cannot write to " + fileName, e);
      return false;
    }
  }
  return DeleteQueueFile(fileName);
}

void TQueue::Reload() {
  WriteHeldValues();
  CloseAppendFile();
  items_.ReloadArray(fileName_);
}

bool TQueue::DeleteQueueFile(const std::string& fileName) {
  PassFileChange(fileName, TFileChange::Gone);
  PassKillPoint();
  if (::unlink(fileName.c_str()) != 0 && errno != ENOENT) {
    ShowError("Cannot delete " + fileName + "\r\n" + std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace kv
