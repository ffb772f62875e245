// The registry members against what the live elements and templates name:
// one gathering of the uses, one pass over each registry's members.
#include <filesystem>

#include "collection/consistency_check.h"
#include "collection/database.h"
#include "collection/element_member_uses.h"
#include "collection/file_guard.h"
#include "collection/font_links.h"
#include "collection/registry_services.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
// An HTML component's font is a live font member (or one merged into a
// live one): a damaged slot can name a font the registry never had.
void HtmlFontFaults(TDatabase& db, const std::vector<TMemberUse>& fonts, std::vector<TConsistencyFault>& faults) {
  IRegistry* registry = db.GetRegistry(rkFont);
  if (registry == nullptr || fonts.empty()) return;
  const TRegistryFiles files(registry);
  for (const TMemberUse& f : fonts)
    if (LiveLinkedFont(*registry, f.Member) == 0)
      faults.push_back({TFaultArea::FontLinks, "info\\compon.dat", 0, f.User,
                        std::string(f.User == 0 ? "A template's" : "An") + " HTML component names font #" +
                            Num(f.Member) + ", which the font registry does not have"});
}
}  // namespace

void CheckMemberUses(TDatabase& db, std::vector<TConsistencyFault>& faults) {
  TElementInfoGuard info(db);
  const int32_t count = db.GetElementCount();
  std::vector<TItemInfo> records(static_cast<size_t>(count) + 1);
  if (count > 0) db.ElementInfoFile.ReadRange(0, count, &records[1]);
  const TCollectionUses gathered = GatherMemberUses(db, records);
  HtmlFontFaults(db, gathered.HtmlFonts, faults);
  for (const TRegistryUses& uses : gathered.ByKind) {
    IRegistry* registry = uses.Registry;
    if (registry == nullptr) continue;
    const std::string file = "registry\\" + std::filesystem::path(registry->GetFileStem()).filename().string() + ".mem";
    const std::string kind = RegistryKindName(registry->Kind());
    // The files open once for the passes below: each read would otherwise
    // open, size and close the registry's files for a single record.
    const TRegistryFiles files(registry);
    const int32_t members = registry->CountMemberRecords();
    // Each live member's position after its merges; 0 for one deleted.
    std::vector<int32_t> landsOn(static_cast<size_t>(members) + 1, 0);
    for (int32_t p = 1; p <= members; ++p) {
      if (registry->IsMemberDeleted(p)) continue;
      int32_t at = p;
      registry->ResolveRedirection(at, 0);
      landsOn[static_cast<size_t>(p)] = at >= 1 && at <= members ? at : 0;
    }
    std::vector<int64_t> named(static_cast<size_t>(members) + 1, 0);
    for (const TMemberUse& u : uses.Uses) {
      const int32_t at = u.Member <= members ? landsOn[static_cast<size_t>(u.Member)] : 0;
      if (at > 0)
        ++named[static_cast<size_t>(at)];
      // A position the registry lost with its files is not known to be
      // deleted; one beyond its members otherwise is.
      else if (u.User != 0 && registry->IsMemberDeleted(u.Member))
        faults.push_back({TFaultArea::MemberUses, file, 0, u.User,
                          kind + " #" + Num(u.Member) + " is deleted, but the element names it"});
    }
    // A task's description is a text member its tasklist names: uses the
    // gathering does not see.
    if (!uses.Unseen.empty() || !gathered.ComponentsRead) continue;
    for (int32_t p = 1; p <= members; ++p)
      if (landsOn[static_cast<size_t>(p)] == p)
        if (const int32_t counted = registry->GetUseCount(p); counted != named[static_cast<size_t>(p)])
          faults.push_back({TFaultArea::MemberUses, file, 0, 0,
                            kind + " #" + Num(p) + " counts " + Num(counted) + " uses, named " +
                                Num(named[static_cast<size_t>(p)]) + " times"});
  }
}

}  // namespace kv
