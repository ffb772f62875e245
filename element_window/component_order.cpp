/*
 * Turns a component set into display rows and rewrites its slots in a new order. Both work on
 * numbers 1 to ComponentNo, which index Slots directly. Reordering checks the whole order before
 * it touches a slot, then moves the slots and last renumbers the read-point.
 */
#include "element_window/component_order.h"

#include <algorithm>
#include <stdexcept>

namespace kv {

namespace {

const char* Flag(bool on) { return on ? "T" : "-"; }

std::string OneLine(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return text.empty() ? "-" : text;
}

}  // namespace

std::vector<TOrderRow> ComponentOrderRows(const TComponentData& data) {
  std::vector<TOrderRow> rows;
  for (int k = 1; k <= data.ComponentNo; ++k) {
    const uint8_t role = data.GetTestElement(k);
    rows.push_back({k, ComponentTypeName(data.Slots[k].Type), role == 1 ? "W" : role == 2 ? "C" : "-",
                    Flag(TComponentData::IsAnswerComponent(data.GetDisplayAt(k))), Flag(data.IsSourceExtra(k)),
                    Flag(data.IsTemplateExtra(k)), OneLine(data.GetRegisteredName(k, false))});
  }
  return rows;
}

void ReorderComponents(TComponentData& data, const std::vector<int>& order) {
  const int n = data.ComponentNo;
  std::vector<bool> seen(n + 1, false);
  if (static_cast<int>(order.size()) != n) throw std::invalid_argument("The new order misses components");
  for (int former : order) {
    if (former < 1 || former > n || seen[former]) throw std::invalid_argument("The new order repeats a component");
    seen[former] = true;
  }
  // The slots go out to a separate vector first, because writing straight into Slots would
  // overwrite entries still to be read: with order {3, 1, 2}, slot 1 would be lost before it
  // reached place 2.
  std::vector<TComponentSlot> moved;
  moved.reserve(n);
  for (int former : order) moved.push_back(std::move(data.Slots[former]));
  for (int k = 1; k <= n; ++k) data.Slots[k] = std::move(moved[k - 1]);
  // A read-point outside 1 to n, such as 0, stays as it is. Otherwise its new number is its index
  // in order plus one: with {3, 1, 2}, read-point 3 is found at index 0 and becomes 1.
  if (uint8_t& readPoint = data.Parameters.ReadPointComponent; readPoint >= 1 && readPoint <= n)
    readPoint = static_cast<uint8_t>(std::find(order.begin(), order.end(), readPoint) - order.begin() + 1);
}

bool HasExtraComponents(const TComponentData& data) {
  for (int k = 1; k <= data.ComponentNo; ++k)
    if (data.IsSourceExtra(k) || data.IsTemplateExtra(k)) return true;
  return false;
}

}  // namespace kv
