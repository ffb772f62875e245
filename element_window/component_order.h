#pragma once
// The component order editor's engine: one row of facts per component, and
// the new order applied to the component slots (each record travels with
// its slot).
#include <cstdint>
#include <string>
#include <vector>

#include "collection/component_data.h"

namespace kv {

struct TOrderRow {
  int Number = 0;  // the component's number before any move
  std::string Type;
  std::string TestRole;  // "-", "W" or "C"
  std::string Answer;    // "T" or "-"
  std::string SourceExtra;
  std::string TemplateExtra;
  std::string Name;  // one line; "-" when empty
};

std::vector<TOrderRow> ComponentOrderRows(const TComponentData& data);

// order[k - 1] is the former number of the component that becomes number
// k. Throws std::invalid_argument unless order names every component once.
// The element's read-point follows its component.
void ReorderComponents(TComponentData& data, const std::vector<int>& order);

// Whether a component is an extra of the source or the template, which
// makes the new order the element's own data.
bool HasExtraComponents(const TComponentData& data);

}  // namespace kv
