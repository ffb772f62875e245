// The links registry members hold beyond their own registry: one pass over
// the member records of each registry that keeps files, and of the texts.
#include <algorithm>
#include <filesystem>
#include <optional>

#include "collection/component_data.h"
#include "collection/consistency_check.h"
#include "collection/database.h"
#include "collection/filespace_slots.h"
#include "collection/font_links.h"
#include "collection/registry_services.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

// The registries whose members may keep a file in a filespace slot.
constexpr TRegistryKind kFileKinds[] = {rkText, rkOLE, rkImage, rkSound, rkVideo, rkScript, rkProgram};

std::string MemberFileOf(IRegistry& registry) {
  return "registry\\" + std::filesystem::path(registry.GetFileStem()).filename().string() + ".mem";
}

}  // namespace

void CheckMemberLinks(TDatabase& db, std::vector<TConsistencyFault>& faults) {
  const int32_t recorded = db.DataRecord.LastSlot;  // the record is packed: read by value
  const int32_t last = std::min(recorded, FilespaceCapacity);
  IRegistry* fonts = db.GetRegistry(rkFont);
  std::optional<TRegistryFiles> fontFiles;
  if (fonts) fontFiles.emplace(fonts);
  if (fonts)
    if (std::string fault = DefaultTextFontFault(*fonts, db.Settings.TextFont); !fault.empty())
      faults.push_back({TFaultArea::FontLinks, "collection.ini", 0, 0, std::move(fault)});
  for (const TRegistryKind kind : kFileKinds) {
    IRegistry* registry = db.GetRegistry(kind);
    if (!registry) continue;
    const TRegistryFiles files(registry);
    const std::string file = MemberFileOf(*registry);
    const std::string name = RegistryKindName(kind);
    const int32_t members = registry->CountMemberRecords();
    for (int32_t p = 1; p <= members; ++p) {
      if (registry->IsMemberDeleted(p)) continue;
      const int32_t slot = registry->GetMemberSlot(p);
      if (slot == 0) continue;
      int32_t q = p;
      const uint8_t format = registry->GetMemberFormat(q);
      // A plain text's slot field names its font.
      if (kind == rkText && format == 0) {
        if (fonts && LiveLinkedFont(*fonts, slot) == 0)
          faults.push_back({TFaultArea::FontLinks, file, 0, 0,
                            "Text #" + Num(p) + " is linked to font #" + Num(slot) +
                                ", which the font registry does not have"});
        continue;
      }
      // Only pages have files of the texts; pictures and sounds of the older
      // layout number their files in a folder of their own.
      if (kind == rkText && format != 2) continue;
      if ((kind == rkImage || kind == rkSound) && format == 3) continue;
      if (slot < 1 || slot > last)
        faults.push_back({TFaultArea::Filespace, file, 0, 0,
                          name + " #" + Num(p) + " names the filespace slot #" + Num(slot) + ", beyond the filespace's " +
                              Num(last) + " slots"});
    }
  }
}

}  // namespace kv
