#pragma once
// Component data for tests: an element given a text component naming a
// member of the text registry, saved as the element window saves it.
#include <cstdint>

#include "collection/component_data.h"
#include "collection/database.h"

namespace kv::testing {

inline void AddTextComponent(TDatabase& db, int32_t element, int32_t text, uint8_t type = ctText) {
  TComponentData data(&db.View());
  data.LoadElement(element);
  data.ParentElement = element;
  const int i = data.ComponentNo + 1;
  data.AddComponent(i, type);
  data.SetComponentText(i, text, false);
  data.Save(element);
}

}  // namespace kv::testing
