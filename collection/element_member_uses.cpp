#include "collection/element_member_uses.h"

#include <algorithm>
#include <cstring>

#include "collection/component_data.h"
#include "collection/component_store.h"
#include "collection/database.h"
#include "platform/file_handle.h"

namespace kv {

namespace {

// The kinds of registry elements name.
constexpr TRegistryKind kNamedKinds[] = {rkText,    rkComment, rkFont, rkImage, rkSound,    rkVideo,
                                         rkScript,  rkProgram, rkOLE,  rkTemplate, rkCategory, rkTasklist};

// A slot of the component store and whose it is (0: a template's).
struct TSlotOwner {
  int64_t Position;
  int32_t User;
};

// Reads the store through a window that moves forward with the slots.
class TStoreWindow {
 public:
  // window: the bytes read ahead at once (0: only those asked for, for
  // slots far apart).
  explicit TStoreWindow(const std::string& file, size_t window = size_t{1} << 20)
      : owned_(TFileHandle::Open(file, TOpenMode::Read)), store_(owned_), size_(store_.Size()), window_size_(window) {}
  // Through a store the caller holds open.
  TStoreWindow(const TFileHandle& store, size_t window) : store_(store), size_(store_.Size()), window_size_(window) {}

  // The n bytes at the position; nullptr when they lie beyond the file.
  const uint8_t* Bytes(int64_t position, size_t n) {
    if (position < 0 || position + static_cast<int64_t>(n) > size_) return nullptr;
    if (position < start_ || position + static_cast<int64_t>(n) > start_ + static_cast<int64_t>(held_)) {
      window_.resize(std::max(n, window_size_));
      start_ = position;
      held_ = store_.ReadSomeAt(position, window_.data(), window_.size());
      if (held_ < n) return nullptr;
    }
    return window_.data() + (position - start_);
  }

 private:
  TFileHandle owned_;
  const TFileHandle& store_;
  int64_t size_;
  size_t window_size_;
  std::vector<uint8_t> window_;
  int64_t start_ = 0;
  size_t held_ = 0;
};

// The parameters and the members of a slot, as the component data loads
// them: a slot the loader refuses names nothing; a payload cut short names
// what it held before the cut.
struct TSlotMembers {
  TElementParameters Parameters{};
  std::vector<TNamedMember> Members;
  // The fonts its HTML components name (no uses).
  std::vector<int32_t> HtmlFonts;
};

bool ReadSlot(TStoreWindow& store, int64_t position, TSlotMembers& slot) {
  slot.Parameters = TElementParameters{};
  slot.Members.clear();
  slot.HtmlFonts.clear();
  const uint8_t* head = store.Bytes(position, 4);
  if (!head) return false;
  uint16_t marker = 0, length = 0;
  std::memcpy(&marker, head, 2);
  std::memcpy(&length, head + 2, 2);
  if (marker != ComponentSlotMarker || length > ComponentBufferCapacity) return false;
  const uint8_t* payload = store.Bytes(position + 4, length);
  if (!payload) return false;
  size_t at = 0;
  auto take = [&](void* data, size_t n) {
    if (n > length - at) return false;
    std::memcpy(data, payload + at, n);
    at += n;
    return true;
  };
  int32_t element = 0;
  uint8_t count = 0;
  uint16_t parametersSize = 0;
  if (!take(&element, 4) || !take(&count, 1) || !take(&parametersSize, 2)) return true;
  count = std::min<uint8_t>(count, MaxComponents);
  const size_t surplus = parametersSize > ElementParametersSize ? parametersSize - ElementParametersSize : 0;
  uint8_t block[ElementParametersSize] = {};
  if (!take(block, std::min<size_t>(parametersSize, ElementParametersSize))) return true;
  std::memcpy(&slot.Parameters, block, sizeof block);
  for (const TNamedMember& m : ParameterMembers(slot.Parameters)) slot.Members.push_back(m);
  if (surplus > length - at) return true;
  at += surplus;
  for (int i = 1; i <= count; ++i) {
    uint8_t type = 0;
    uint16_t size = 0;
    if (!take(&type, 1) || type > ctNone || !take(&size, 2) || size > ComponentRecordSize(type)) break;
    if (size > length - at) break;  // the loader keeps the component without its record
    for (const TNamedMember& m : ComponentRecordMembers(type, payload + at, size)) slot.Members.push_back(m);
    if (type == ctHTML)
      if (const int32_t font = HtmlRecordFont(payload + at, size); font > 0) slot.HtmlFonts.push_back(font);
    at += size;
  }
  return true;
}

}  // namespace

namespace {

// The uses of the given live elements (all 1..count when `users` is none)
// and of the templates' component data; the slots read through a window of
// that size.
template <class RecordOf>
TCollectionUses Gather(TDatabase& db, int32_t count, const RecordOf& record, const std::vector<int32_t>* users,
                       size_t window) {
  TCollectionUses gathered;
  std::vector<TRegistryUses>& uses = gathered.ByKind;
  uses.resize(rkTasklist + 1);
  for (TRegistryKind kind : kNamedKinds) uses[kind].Registry = db.GetRegistry(kind);
  auto add = [&](uint8_t kind, int32_t member, int32_t user, bool inRecord) {
    if (member > 0 && kind < uses.size() && uses[kind].Registry) uses[kind].Uses.push_back({member, user, inRecord});
  };

  std::vector<TSlotOwner> slots;
  auto visit = [&](int32_t e) {
    if (e < 1 || e > count) return;
    const TItemInfo& r = record(e);
    if (r.Status == esDeleted) return;
    const int32_t user = e;
    add(rkText, r.Title, user, true);
    add(rkComment, r.Comment, user, true);
    add(rkTemplate, r.Template, user, true);
    if (r.ComponentPosition >= 0) slots.push_back({r.ComponentPosition, user});
  };
  if (users)
    for (int32_t e : *users) visit(e);
  else
    for (int32_t e = 1; e <= count; ++e) visit(e);
  if (IRegistry* templates = uses[rkTemplate].Registry)
    for (int32_t p = 1; p <= templates->CountMemberRecords(); ++p)
      if (!templates->IsMemberDeleted(p))
        if (const int32_t slot = templates->GetMemberSlot(p); slot >= 0) slots.push_back({slot, 0});
  std::sort(slots.begin(), slots.end(), [](const TSlotOwner& a, const TSlotOwner& b) { return a.Position < b.Position; });

  if (!slots.empty()) try {
    TStoreWindow store(db.CollectionFile("info\\compon.dat"), window);
    TSlotMembers slot;
    for (const TSlotOwner& owner : slots) {
      if (!ReadSlot(store, owner.Position, slot)) continue;
      for (const TNamedMember& m : slot.Members) add(m.Kind, m.Member, owner.User, false);
      for (const int32_t font : slot.HtmlFonts) gathered.HtmlFonts.push_back({font, owner.User, false});
      if (owner.User != 0 && slot.Parameters.Task != 0 && uses[rkText].Registry) uses[rkText].Unseen.push_back(owner.User);
    }
  } catch (const std::exception&) {
    gathered.ComponentsRead = false;
  }
  std::vector<int32_t>& unseen = uses[rkText].Unseen;
  std::sort(unseen.begin(), unseen.end());
  unseen.erase(std::unique(unseen.begin(), unseen.end()), unseen.end());
  return gathered;
}

}  // namespace

TCollectionUses GatherMemberUses(TDatabase& db, const std::vector<TItemInfo>& records) {
  const auto record = [&records](int32_t e) -> const TItemInfo& { return records[static_cast<size_t>(e)]; };
  return Gather(db, static_cast<int32_t>(records.size()) - 1, record, nullptr, size_t{1} << 20);
}

TCollectionUses GatherTouchedUses(TDatabase& db, int32_t count, const TRecordOf& record,
                                  const std::vector<int32_t>& touched) {
  // A few pages a read: the slots of a run of additions lie together, and
  // a slot alone comes with its head and payload in one read.
  return Gather(db, count, record, &touched, size_t{8} << 10);
}

namespace {
std::vector<TNamedMember> MembersOfSlot(TStoreWindow&& store, int64_t position) {
  TSlotMembers slot;
  ReadSlot(store, position, slot);
  return slot.Members;
}
}  // namespace

std::vector<TNamedMember> SlotMembers(TDatabase& db, int64_t position) {
  try {
    return MembersOfSlot(TStoreWindow(db.CollectionFile("info\\compon.dat"), 0), position);
  } catch (const std::exception&) {
    // A slot that cannot be read names nothing the opening could recount.
    return {};
  }
}

std::vector<TNamedMember> SlotMembers(const TFileHandle& store, int64_t position) {
  try {
    return MembersOfSlot(TStoreWindow(store, 0), position);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace kv
