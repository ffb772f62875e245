#pragma once
// The knowledge-tree record of info/contents.dat: 37 bytes, element N is
// record N-1. 0 means no element in every link.
#include <cstdint>

namespace kv {

inline constexpr int ContentsRecordSize = 37;

#pragma pack(push, 1)
struct TContentsRecord {
  uint8_t Deleted;          // 0  1 = removed from the tree
  int32_t Parent;           // 1
  int32_t FirstChild;       // 5
  int32_t LastChild;        // 9
  int32_t PrevSibling;      // 13
  int32_t NextSibling;      // 17
  int32_t DescendantCount;  // 21 subtree size, the element itself not counted
  int32_t ChildCount;       // 25
  int32_t Reserved1;        // 29
  int32_t Reserved2;        // 33
};
#pragma pack(pop)
static_assert(sizeof(TContentsRecord) == ContentsRecordSize);

}  // namespace kv
