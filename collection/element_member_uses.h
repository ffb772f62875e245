#pragma once
// The registry members the live elements and the templates of an open
// collection name, gathered for the recount of their users
// (member_use_recount.h): one pass over the element records (titles,
// comments, templates) and one over the component store, read in the order
// of its slots (components and element parameters, as the component data
// reads them; a template's as user 0).
#include <cstdint>
#include <functional>
#include <vector>

#include "collection/component_data.h"
#include "collection/member_use_recount.h"
#include "platform/file_handle.h"

namespace kv {

class TDatabase;
struct TItemInfo;

struct TCollectionUses {
  // By registry kind; the registry is none for kinds no element names and
  // for registries the collection lacks.
  std::vector<TRegistryUses> ByKind;
  // False when the component store could not be read: the uses it would
  // give are missing, and only the registries that records alone name
  // (comments, templates) can be recounted.
  bool ComponentsRead = true;
  // The fonts HTML components name, each with its element (0: a
  // template's): settings of their viewers, not uses of the fonts.
  std::vector<TMemberUse> HtmlFonts;
};

// records[e] is element e's record (records[0] is not used).
TCollectionUses GatherMemberUses(TDatabase& db, const std::vector<TItemInfo>& records);
// Element e's record (1..the element count).
using TRecordOf = std::function<TItemInfo(int32_t)>;
// The same for the live elements of `touched` alone (and the templates),
// their records asked of `record`.
TCollectionUses GatherTouchedUses(TDatabase& db, int32_t count, const TRecordOf& record,
                                  const std::vector<int32_t>& touched);
// The members the component slot at the position names (none when it
// cannot be read).
std::vector<TNamedMember> SlotMembers(TDatabase& db, int64_t position);
// The same read through the component store (info\compon.dat) held open by
// a caller that reads many slots.
std::vector<TNamedMember> SlotMembers(const TFileHandle& store, int64_t position);

}  // namespace kv
