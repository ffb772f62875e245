// A registry built member by member in position order (the repair's
// copies): each member appended at the end, found by its name through a
// table hashed by name, and the name index put in order once at the end.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "foundation/errors.h"
#include "platform/codepage.h"
#include "registries/name_order.h"
#include "registries/registry.h"
#include "registries/registry_detail.h"

namespace kv {

using namespace registry_detail;

std::string_view TRegistry::KeptEntryName(int32_t position) {
  TRegistryMemberRecord r;
  const std::string_view record = memFile_.KeptBytes(int64_t{position - 1} * kRecordSize, kRecordSize);
  std::memcpy(&r, record.data(), kRecordSize);
  // The entry as AppendEntry wrote it: the name, then its terminator of six
  // bytes (an empty name has no more than that).
  if (r.TextOffset <= 0 || r.TextLength <= 6) return {};
  return regFile_.KeptBytes(int64_t{r.TextOffset} - 1, static_cast<size_t>(r.TextLength - 6));
}

void TRegistry::BeginAppending(IRegistry& source) {
  if (appended_) return;
  HoldFilesInMemory();
  if (!regFile_.InMemory() || !memFile_.InMemory())
    throw std::runtime_error("Cannot build the " + stem_ + " registry: its files are not held in memory");
  const int32_t expected = std::max(source.CountMemberRecords(), 0);
  // Room for about what the source holds, taken once: a file kept in memory
  // that doubles its room holds its old bytes and its new at a time.
  memFile_.ReserveInMemory(int64_t{expected} * kRecordSize);
  if (auto* from = dynamic_cast<TRegistry*>(&source)) {
    regFile_.ReserveInMemory(from->regFile_.Size());
    lstFile_.ReserveInMemory(from->lstFile_.Size());
  }
  appended_ = std::make_unique<TAppendedNames>([this](int32_t p) { return KeptEntryName(p); },
                                               static_cast<size_t>(expected));
  // Members the index lists already keep their places among the new ones.
  SetSubset(0);
  appendedPositions_ = NameIndex().ToVector();
  appendedPositions_.reserve(appendedPositions_.size() + static_cast<size_t>(expected));
  for (int32_t p : appendedPositions_) appended_->Add(p);
}

int32_t TRegistry::AppendedMemberNamed(const std::string& stored) {
  if (!appended_) return IRegistry::AppendedMemberNamed(stored);
  return appended_->Find(TrimMemberName(stored));
}

int32_t TRegistry::AppendNamedMember(const std::string& name) {
  if (!appended_) return IRegistry::AppendNamedMember(name);
  if (!FullAccess()) {
    TellRefused("Cannot add a member to the " + RegistryKindName(kind_) + " registry", std::string(kCrlf) + "Member=" + MemberTitleLine(name));
    return 0;
  }
  try {
    TFilesBracket files(*this);
    const int32_t position = static_cast<int32_t>(memFile_.Size() / kRecordSize) + 1;
    TRegistryMemberRecord r{};
    // As an insertion notes it (a repair's copy keeps no journal).
    NoteIndexChange(position);
    MarkSubsetChanged(0);
    AppendEntry(position, TrimMemberName(Utf8ToStored(name)), r);
    WriteRecord(position, r);
    appended_->Add(position);
    appendedPositions_.push_back(position);
    return position;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot add new registry member", e);
    return 0;
  }
}

void TRegistry::FinishAppending() {
  if (!appended_) return IRegistry::FinishAppending();
  appended_.reset();
  {
    TFilesBracket files(*this);
    // In name order; members of one name (translations may repeat) by position.
    std::sort(appendedPositions_.begin(), appendedPositions_.end(), [&](int32_t a, int32_t b) {
      const std::string_view x = KeptEntryName(a), y = KeptEntryName(b);
      if (x == y) return a < b;
      return NameIndexLess(x, y);
    });
    SetSubset(0);
    NameIndex().Assign(appendedPositions_);
    appendedPositions_ = {};
    wholeIndexDue_ = true;
    MarkSubsetChanged(0);
  }
  StoreHeldNames();
}

}  // namespace kv
