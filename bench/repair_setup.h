#pragma once
// What the repair benchmarks add to the collection of 1,000,000 memorized
// items with real registries before the repair runs, so that the registry
// and filespace steps have their full work: a text component naming its
// title for every element, and image members with a file in a slot each.
#include <string>
#include <vector>

#include "bench/component_slots.h"
#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/file_guard.h"
#include "platform/file_handle.h"

namespace kv::bench {

// A text component naming the element's title, in one font, for every
// element: the slots appended to the store in one write, the records in one.
inline void AddTitleComponents(TDatabase& db) {
  TFontRecord fontRecord{};
  const int32_t font = dynamic_cast<IFontRegistry&>(*db.GetRegistry(rkFont)).AddFont(fontRecord, "Bench font", false);
  GiveEveryElementATextComponent(db, TElementParameters{}, [font](int32_t, const TItemInfo& record) {
    TTextComponentRecord text{};
    text.Font = font;
    text.Text = record.Title;
    return text;
  });
  const int32_t elements = db.GetElementCount();
  std::vector<TItemInfo> info(static_cast<size_t>(elements));
  {
    TElementInfoGuard guard(db);
    db.ElementInfoFile.ReadRange(0, elements, info.data());
  }
  // Each title member is used twice now: by its element's title and its component.
  IRegistry& texts = *db.GetRegistry(rkText);
  TRegistryFiles files(&texts);
  for (int32_t e = 1; e <= elements; ++e) {
    int32_t title = info[static_cast<size_t>(e) - 1].Title;
    texts.AddMemberUser(title, e);
  }
  std::vector<int32_t> listed;
  for (int32_t e = 1; e < IRegistry::MaxListedUsers; ++e) listed.push_back(e);
  db.GetRegistry(rkFont)->SetMemberUsers(font, elements, listed, TLeftWithoutUsers::GoesAsItsKindLets);
}

// `members` image members with a file each in a slot of their own.
inline void AddImageMembers(TDatabase& db, int32_t members) {
  IRegistry& images = *db.GetRegistry(rkImage);
  TRegistryFiles files(&images);
  for (int32_t i = 1; i <= members; ++i) {
    const int32_t slot = db.AllocateSlot(false);
    const int32_t p = images.AddMember("Picture " + std::to_string(i));
    images.SetMemberSlot(p, slot);
    images.SetMemberFormat(p, 2);
    TFileHandle f = TFileHandle::Open(db.GetFilespacePath(slot, "jpg", fmPrimary), TOpenMode::Create);
    f.Write("jpeg", 4);
  }
  db.WriteKnoFile(false);
}

}  // namespace kv::bench
