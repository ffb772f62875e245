/*
 * Turns a slot number into folder numbers by division; both path functions build on that result,
 * so a slot out of range is reported and its path has no folders.
 */
#include "collection/filespace_slots.h"

#include "foundation/errors.h"

namespace kv {

std::unordered_map<int32_t, int32_t> ImportElementMap;
std::unordered_map<int32_t, int32_t> ImportSlotMap;
std::vector<int32_t> ImportHtmlSlots;

TSlotLevels SlotToLevels(int32_t slot) {
  TSlotLevels levels;
  if (slot < 1 || slot > FilespaceCapacity) {
    ShowError("Error generating filespace levels\r\nSlot #" + std::to_string(slot) + " lies outside the filespace");
    return levels;
  }
  int l = 0;
  while (l < 4 && FilespaceLevelStart[l + 1] < slot) ++l;
  // Slot 310 has one level and is number 300 in it: (300 - 1) / 10 + 1 gives folder 30.
  // Subtracting 1 before dividing keeps the last slot of a folder out of the next one.
  int32_t o = slot - FilespaceLevelStart[l];
  for (int k = 1; k <= l; ++k) {
    const int32_t c = FilespaceLevelCapacity[l - k + 1];
    const int32_t d = (o - 1) / c + 1;
    levels.Folder[k - 1] = static_cast<uint8_t>(d);
    o -= c * (d - 1);
  }
  levels.Count = static_cast<uint8_t>(l);
  return levels;
}

std::string SlotRelativePath(int32_t slot) {
  const TSlotLevels levels = SlotToLevels(slot);
  std::string path;
  for (int k = 0; k < levels.Count; ++k) path += std::to_string(levels.Folder[k]) + "\\";
  return path + std::to_string(slot);
}

std::string SlotPathFromSlot(int32_t fromSlot, int32_t toSlot) {
  std::string path;
  for (int k = SlotToLevels(fromSlot).Count; k > 0; --k) path += "../";
  // Links in HTML take forward slashes only, on every system.
  for (char c : SlotRelativePath(toSlot)) path += c == '\\' ? '/' : c;
  return path;
}

}  // namespace kv
