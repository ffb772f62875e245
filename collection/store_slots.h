#pragma once
// The slots of the component store read in the order they lie in, each by
// its marker: what the repair finds an element's data by when the element's
// own pointer does not lead to it.
#include <cstdint>
#include <cstring>
#include <string>

#include "collection/component_store.h"
#include "platform/file_handle.h"

namespace kv {

// A slot of the component store: where, whose (0: a template's), how long.
struct TStoreSlot {
  int64_t Position;
  int32_t Element;
  uint16_t Size;
};

// Calls visit(slot) for every slot of the store in the order they lie in,
// read through one window (a million slots are never held at once); bytes
// between slots are passed over to the next marker.
template <class F>
void ForEachStoreSlot(const std::string& store, F&& visit) {
  const int64_t size = FileSizeOf(std::filesystem::path(store));
  if (size <= 0) return;
  TComponentStoreReadHold reader(store);
  for (int64_t at = 0; at + 8 <= size;) {
    uint8_t head[8];
    if (reader.ReadSome(at, head, sizeof head) != sizeof head) break;
    uint16_t marker = 0, length = 0;
    int32_t element = 0;
    std::memcpy(&marker, head, 2);
    std::memcpy(&length, head + 2, 2);
    std::memcpy(&element, head + 4, 4);
    if (marker != ComponentSlotMarker || length < 4 || length > ComponentBufferCapacity || at + 4 + length > size) {
      ++at;
      continue;
    }
    visit(TStoreSlot{at, element, length});
    at += 4 + length;
  }
}

}  // namespace kv
