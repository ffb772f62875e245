#pragma once
// The switch of a repair step that rebuilds files others point into: the
// registry step puts a new component store, new registry files and the
// element records' new positions in place together, the history step a new
// repetition history and the element records' new heads. A kill between
// two of those writes would leave records pointing into a file they no
// longer fit (texts unreadable, histories of other elements).
//
// Write order:
// 1. BeginStaging writes info\repair.jnl (state "staging") naming every
//    file the step is about to make beside its target. A kill from here to
//    the commit leaves the old files in place: the next opening removes the
//    staged ones (undone).
// 2. The step makes its staged files and notes the records' new pointers.
// 3. Commit syncs the staged files, writes the pointers to info\repair.ptr
//    and rewrites the journal with the state "switching" (one atomic
//    replace: the commit point). From here a kill leaves a switch the next
//    opening finishes: every staged file still there is renamed over its
//    target and every pointer written again (both may be repeated).
// 4. The renames, the pointers, a sync of the element file; then the
//    pointer file and the journal go.
// A collection opened read-only is never written: the pending switch is
// reported and waits for an opening with write access.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "collection/item_info.h"
#include "platform/record_file.h"

namespace kv {

// Said of a collection opened read-only whose repair was cut off in its switch.
inline constexpr const char* InterruptedReadOnlyRepair =
    "A repair of it was interrupted while it put its rebuilt files in place. The repair is finished when the "
    "collection is opened with write access; until then texts and repetitions may not be readable";

enum class TPointerKind : uint8_t { Component = 1, HistoryHead = 2 };

// One element record's new pointer: into the component store (position and
// size) or into the repetition history (its head).
#pragma pack(push, 1)
struct TElementPointer {
  int32_t Element;
  uint8_t Kind;  // TPointerKind
  int32_t Value;
  uint16_t Size;
};
#pragma pack(pop)
static_assert(sizeof(TElementPointer) == 11);

// A staged file and the file it replaces, both as paths.
struct TFileSwitch {
  std::filesystem::path Staged;
  std::filesystem::path Target;
};

// Where a switch works: the collection folder, and its element file, beside
// which the switch's own files lie.
struct TSwitchPlace {
  std::filesystem::path Folder;
  std::filesystem::path Elements;
};

// The element records a switch writes its pointers into.
class IElementRecords {
 public:
  virtual ~IElementRecords() = default;
  virtual int64_t Count() = 0;
  // Records first (from 0) to first + n - 1.
  virtual void Read(int64_t first, int64_t n, TItemInfo* records) = 0;
  virtual void Write(int64_t first, int64_t n, const TItemInfo* records) = 0;
  // What was written reaches the medium.
  virtual void Sync() = 0;
};

// The element file itself, open for writing. A switch passes over every
// record: read through a mapping of the file, each page it passed would
// stay resident (tens of megabytes at a million elements), so the file is
// read and written through its handle, a block at a time, while this
// object lives, and mapped again after it.
class TElementRecordFile final : public IElementRecords {
 public:
  explicit TElementRecordFile(TRecordFile<TItemInfo>& file) : file_(file), remap_(file.RecordsMapped()) {
    if (remap_) file_.MapRecords(false);
  }
  ~TElementRecordFile() override {
    if (remap_) file_.MapRecords(true);
  }
  TElementRecordFile(const TElementRecordFile&) = delete;
  TElementRecordFile& operator=(const TElementRecordFile&) = delete;
  int64_t Count() override { return file_.RecordCount(); }
  void Read(int64_t first, int64_t n, TItemInfo* records) override { file_.ReadRange(first, n, records); }
  void Write(int64_t first, int64_t n, const TItemInfo* records) override { file_.WriteRange(first, n, records); }
  void Sync() override { file_.Sync(); }

 private:
  TRecordFile<TItemInfo>& file_;
  const bool remap_;
};

class TRepairSwitch {
 public:
  explicit TRepairSwitch(TSwitchPlace place);
  // A switch begun but not committed is undone: its staged files go.
  ~TRepairSwitch();
  TRepairSwitch(const TRepairSwitch&) = delete;
  TRepairSwitch& operator=(const TRepairSwitch&) = delete;

  // Both inside the collection folder.
  void Move(const std::filesystem::path& staged, const std::filesystem::path& target);
  void SetPointer(const TElementPointer& pointer) { pointers_.push_back(pointer); }
  bool Empty() const { return moves_.empty() && pointers_.empty(); }
  // Past the commit point: the switch is made, now or at the next opening.
  bool Committed() const { return committed_; }

  // Notes the moves given so far on disk before their files are made.
  // Throws TFileError.
  void BeginStaging();
  // The switch (steps 3 and 4 above), the pointers written into
  // `elements`. Throws; a failure before the commit point undoes the
  // switch, one after it leaves it for the next opening.
  void Commit(IElementRecords& elements);
  // Undoes the switch: the staged files and the journal go.
  void Abandon();

 private:
  void WriteJournal(const char* state);
  TSwitchPlace place_;
  std::vector<TFileSwitch> moves_;
  std::vector<TElementPointer> pointers_;
  bool begun_ = false;
  bool committed_ = false;
};

// What an opening finds of a switch cut off. Throws TRefusedJournal
// (refused_journals.h) when the journal names a file outside the collection
// folder, or it or the pointer file is a link leading out.
enum class TSwitchFound : uint8_t { None, Staging, Switching };
TSwitchFound PendingRepairSwitch(const TSwitchPlace& place);

// At an opening with write access: undoes a switch cut off while staging,
// finishes one cut off while switching. The line that says what was done;
// empty when no switch was pending. Throws when a switch cannot be finished
// (it stays pending); TRefusedJournal, before anything changed, for a
// journal refused as above or a pointer file of more pointers than the
// element records can take.
std::string FinishRepairSwitch(const TSwitchPlace& place);

}  // namespace kv
