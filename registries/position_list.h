#pragma once
// The in-memory list of one registry subset: member positions by 0-based
// place. The name index of a large registry takes a new member at a sorted
// place with every addition, so the list is kept in blocks of a few thousand
// positions with the start of each block: an insertion moves only the tail
// of one block, a lookup by place is a search over the block starts.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class TPositionList {
 public:
  int32_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  void Clear();

  int32_t At(int32_t place) const;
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
  // Takes every copy of position out; true when there was one.
  bool EraseAll(int32_t position);

  void Assign(const std::vector<int32_t>& positions);
  // Appends n positions at the end, in blocks as Assign makes them: a list
  // read from its file a run at a time needs no copy of the whole.
  void AppendRun(const int32_t* positions, size_t n);
  std::vector<int32_t> ToVector() const;
  // Calls visit(position) for every place in order.
  template <class F>
  void ForEach(F&& visit) const {
    for (const auto& block : blocks_)
      for (int32_t p : block) visit(p);
  }

 private:
  static constexpr size_t kBlock = 4096;  // a block splits in two at this size
  // Block of a place and the place within it.
  size_t Locate(int32_t place, size_t& offset) const;
  void Reindex(size_t fromBlock);

  std::vector<std::vector<int32_t>> blocks_;
  std::vector<int32_t> starts_;  // first place of each block
  int32_t size_ = 0;
};

}  // namespace kv
