#pragma once
// Component data for every element of an open collection, written the quick
// way for the fixtures of benchmarks: one text component per element, the
// slots appended to info\compon.dat in one write and the element records
// rewritten in one.
#include <cstring>
#include <functional>
#include <vector>

#include "collection/component_data.h"
#include "collection/component_store.h"
#include "collection/database.h"
#include "collection/file_guard.h"

namespace kv::bench {

// The text component of element e (its record as read) comes from text.
inline void GiveEveryElementATextComponent(
    TDatabase& db, const TElementParameters& parameters,
    const std::function<TTextComponentRecord(int32_t, const TItemInfo&)>& text) {
  const int32_t elements = db.GetElementCount();
  TElementInfoGuard guard(db);
  std::vector<TItemInfo> info(static_cast<size_t>(elements));
  db.ElementInfoFile.ReadRange(0, elements, info.data());
  TFileHandle store = TFileHandle::Open(db.CollectionFile("info\\compon.dat"), TOpenMode::ReadWrite);
  const int64_t end = store.Size();
  std::vector<uint8_t> slots;
  for (int32_t e = 1; e <= elements; ++e) {
    TItemInfo& record = info[static_cast<size_t>(e) - 1];
    const TTextComponentRecord component = text(e, record);
    const uint16_t length = 4 + 1 + 2 + sizeof parameters + 1 + 2 + sizeof component;
    const size_t at = slots.size();
    slots.resize(at + 4 + length);
    uint8_t* p = slots.data() + at;
    auto put = [&p](const void* data, size_t n) {
      std::memcpy(p, data, n);
      p += n;
    };
    const uint16_t marker = ComponentSlotMarker, parametersSize = sizeof parameters, recordSize = sizeof component;
    const uint8_t count = 1, type = ctText;
    put(&marker, 2);
    put(&length, 2);
    put(&e, 4);
    put(&count, 1);
    put(&parametersSize, 2);
    put(&parameters, sizeof parameters);
    put(&type, 1);
    put(&recordSize, 2);
    put(&component, sizeof component);
    record.ComponentPosition = static_cast<int32_t>(end + static_cast<int64_t>(at));
    record.ComponentSize = length;
  }
  store.WriteAt(end, slots.data(), slots.size());
  db.ElementInfoFile.WriteRange(0, elements, info.data());
}

}  // namespace kv::bench
