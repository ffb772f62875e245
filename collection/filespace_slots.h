#pragma once
// Filespace slots: every file a collection keeps for its registry members and
// elements lies in the collection's `elements` folder under a numbered slot,
// and the number alone decides the folder and the name. Each folder holds at
// most 30 numbered subfolders and each lowest folder 10 slot numbers; slots
// 1-10 lie in `elements` itself.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/queue.h"

namespace kv {

// How a slot's path is composed.
enum TFilespaceMode : uint8_t {
  fmPrimary = 0,         // the collection's own filespace
  fmPrimaryForWrite = 1, // the same; callers make the folder when the file is missing
  fmExisting = 2,        // the file (or its ".lnk") found first in the primary, then the secondary filespace
  fmSecondary = 3,       // the secondary (linked) filespace
};

// Slot numbers a folder level can hold (index 0..5) and the last slot that
// needs at most L levels.
inline constexpr std::array<int32_t, 6> FilespaceLevelCapacity{0, 10, 300, 9000, 270000, 8100000};
inline constexpr std::array<int32_t, 6> FilespaceLevelStart{0, 10, 310, 9310, 279310, 8379310};
inline constexpr int32_t FilespaceCapacity = 8379310;

struct TSlotLevels {
  uint8_t Count = 0;                 // folder levels above the slot's file
  std::array<uint8_t, 4> Folder{};   // folder numbers 1..30, level 1 first
};

// A slot beyond the capacity has no folders (reported): its file lies in
// `elements` itself.
TSlotLevels SlotToLevels(int32_t slot);
// The folders and the number, with backslashes, no extension: 311 -> 1\1\311.
std::string SlotRelativePath(int32_t slot);
// The path of the second slot's file as seen from the folder of the first,
// for links between HTML slot files: "../" per level of the first, then the
// second's relative path, with forward slashes: 311 -> 5 gives ../../5.
std::string SlotPathFromSlot(int32_t fromSlot, int32_t toSlot);

// Filled while elements are transferred or merged into the collection, read
// when the internal links of the transferred HTML files are rewritten:
// old element -> new element; old slot -> new slot; the new slots that hold
// transferred .htm files (each once). The old numbers come from the text
// and its file names: they are only ever keys, never sizes.
extern std::unordered_map<int32_t, int32_t> ImportElementMap;
extern std::unordered_map<int32_t, int32_t> ImportSlotMap;
extern std::vector<int32_t> ImportHtmlSlots;

// The three tables, empty for one reading of element text and emptied
// however it ends.
class TImportTables {
 public:
  TImportTables() { Clear(); }
  ~TImportTables() { Clear(); }
  TImportTables(const TImportTables&) = delete;
  TImportTables& operator=(const TImportTables&) = delete;
  static void Clear() {
    ImportElementMap.clear();
    ImportSlotMap.clear();
    ImportHtmlSlots.clear();
  }
};

// The pieces of the internal links written into HTML slot files:
// <a href="KelvandorSlotFile=(17)">anchor</a>.
inline constexpr const char* SlotLinkOpening = "<a href=\"KelvandorSlotFile=(";
inline constexpr const char* ElementLinkOpening = "<a href=\"KelvandorElementNo=(";
inline constexpr const char* LinkClose = ")\">";

// The HTML with its slot and element links renumbered through the import
// maps: a slot link without a mapping loses its tag (the anchor stays); an
// element link without one leaves only its anchor, and an anchor that was
// the old number becomes the new one or "(unavailable)".
std::string RewriteImportedLinks(const std::string& html);

// Folders below which removable media are mounted, each medium in a folder of
// its own (possibly below a folder of the user).
extern std::vector<std::string> RemovableMountBases;

}  // namespace kv
