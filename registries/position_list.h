#pragma once
// The in-memory list of one registry subset: member positions by 0-based
// place. The name index of a large registry takes a new member at a sorted
// place with every addition, so the list is kept in blocks of a few thousand
// positions with the start of each block: an insertion moves only the tail
// of one block, a lookup by place is a search over the block starts.
//
// A list may stand for a file of positions (ReadLazily): each block is read
// from the file when a place in it is first touched, so that a lookup by name
// in a million-member index reads the places it passes through (Peek) and
// the block it ends in, not the 4 MB file. The list keeps the file open while any block is unread; the
// file is expected to be replaced (renamed over), never changed in place. A
// read that fails throws TFileError from the call that touched the block.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/file_handle.h"

namespace kv {

class TPositionList {
 public:
  // Called with the positions of each block as it is read from the file.
  using TBlockCheck = std::function<void(const std::vector<int32_t>& positions)>;

  int32_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  void Clear();

  int32_t At(int32_t place) const;
  // The position at place as At gives it, but a place in a block not read
  // yet is read alone (four bytes) and its block stays unread and
  // unchecked (`fromFile` says so, for the caller to check the position):
  // a binary search over a million places, or a sample of them, touches a
  // place per block it passes and needs no more of the block. A block
  // peeked at more often than one search does (a run of lookups, a batch
  // of additions) is read whole at the next peek: one read instead of a
  // read per place for every lookup after it.
  static constexpr int32_t PeeksBeforeRead = 16;
  int32_t Peek(int32_t place, bool& fromFile) const;
  // The blocks, each with the place of its first position: a search by
  // name goes over the names the blocks begin with, then within one block.
  size_t BlockCount() const { return blocks_.size(); }
  int32_t BlockStart(size_t block) const { return starts_[block]; }
  // The positions at `count` places from place on, as Peeks give them (and
  // with each its `fromFile`), in one read when they lie in the same unread
  // block, which counts as two peeks of it: a check of neighbouring places
  // reads them together.
  struct TPeekedRun {
    std::vector<int32_t> Positions;
    std::vector<bool> FromFile;
  };
  TPeekedRun PeekRun(int32_t place, int32_t count) const;
  // The positions of the block that holds place, and the place of the
  // block's first position in `first`.
  const std::vector<int32_t>& BlockAt(int32_t place, int32_t& first) const;
  void Set(int32_t place, int32_t position);
  // 0 <= place <= Size.
  void Insert(int32_t place, int32_t position);
  void Erase(int32_t place);
  void PushBack(int32_t position) { Insert(size_, position); }
  // The first place holding position, -1 when absent.
  int32_t Find(int32_t position) const;
  // The places, in order, of the positions flagged in `flagged` (by
  // position). Blocks not read yet are looked through in the file and stay
  // unread.
  std::vector<int32_t> PlacesOf(const std::vector<bool>& flagged) const;
  // Takes every copy of position out; true when there was one.
  bool EraseAll(int32_t position);

  void Assign(const std::vector<int32_t>& positions);
  // Appends n positions at the end, in blocks as Assign makes them: a list
  // read from its file a run at a time needs no copy of the whole.
  void AppendRun(const int32_t* positions, size_t n);
  // The list becomes the file's whole positions (a cut last one left out),
  // read a block at a time as places are touched; check sees each block
  // as it is read.
  void ReadLazily(TFileHandle file, TBlockCheck check);
  // Blocks not read from the file yet.
  size_t UnreadBlocks() const { return unread_; }
  std::vector<int32_t> ToVector() const;
  // Calls visit(position) for every place in order.
  template <class F>
  void ForEach(F&& visit) const {
    ReadAll();
    for (const auto& block : blocks_)
      for (int32_t p : block.Items) visit(p);
  }

 private:
  static constexpr size_t kBlock = 4096;  // a block splits in two at this size
  struct TBlock {
    std::vector<int32_t> Items;
    int64_t FileFirst = -1;  // the place in the file of an unread block's first position
    int32_t FileCount = 0;   // the positions of an unread block
    int32_t Peeks = 0;       // places of an unread block peeked at alone
    bool Unread() const { return FileFirst >= 0; }
    size_t Count() const { return Unread() ? static_cast<size_t>(FileCount) : Items.size(); }
  };
  // Block of a place and the place within it.
  size_t Locate(int32_t place, size_t& offset) const;
  void Reindex(size_t fromBlock);
  // The block's positions, read from the file when unread.
  std::vector<int32_t>& Need(size_t b) const;
  void ReadAll() const;
  void ReadRun(size_t first, size_t last, std::vector<int32_t>& run) const;
  void Checked(TBlock& block) const;

  mutable std::vector<TBlock> blocks_;
  std::vector<int32_t> starts_;  // first place of each block
  int32_t size_ = 0;
  mutable TFileHandle file_;
  TBlockCheck check_;
  mutable size_t unread_ = 0;
};

}  // namespace kv
