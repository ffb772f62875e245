#include "collection/session_journal.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "collection/database.h"
#include "collection/element_member_uses.h"
#include "foundation/errors.h"

namespace kv {

namespace {

#pragma pack(push, 1)
struct TJournalHeader {
  char Magic[4];
  uint32_t Version;
  int32_t BaseCount;
  int32_t Reserved;
};
struct TEntryHead {
  int32_t Element;
  uint16_t Count;
};
struct TEntryMember {
  uint8_t Kind;
  int32_t Member;
};
#pragma pack(pop)
static_assert(sizeof(TJournalHeader) == 16);
static_assert(offsetof(TJournalHeader, BaseCount) == 8);
static_assert(sizeof(TEntryHead) == 6);
static_assert(sizeof(TEntryMember) == 5);

constexpr char kMagic[4] = {'K', 'V', 'S', 'J'};
constexpr uint32_t kVersion = 1;
// More members than a slot of 100 components and its parameters can name
// is damage.
constexpr uint16_t kMaxMembers = 3 * (MaxComponents + 1) + 3;

}  // namespace

std::optional<TTouchedElements> ParseSessionJournal(std::span<const uint8_t> bytes, std::string& fault) {
  TJournalHeader header{};
  if (bytes.size() < sizeof header) {
    fault = "the journal of the session has no header";
    return std::nullopt;
  }
  std::memcpy(&header, bytes.data(), sizeof header);
  if (std::memcmp(header.Magic, kMagic, 4) != 0 || header.Version != kVersion || header.BaseCount < 0) {
    fault = "the journal of the session is damaged (header)";
    return std::nullopt;
  }
  TTouchedElements touched;
  touched.BaseCount = header.BaseCount;
  size_t at = sizeof header;
  while (at < bytes.size()) {
    TEntryHead head{};
    if (bytes.size() - at < sizeof head) break;  // torn: never written
    std::memcpy(&head, bytes.data() + at, sizeof head);
    if (head.Element < 0 || head.Count > kMaxMembers) {
      fault = "the journal of the session is damaged at byte " + std::to_string(at);
      return std::nullopt;
    }
    const size_t size = sizeof head + size_t{head.Count} * sizeof(TEntryMember);
    if (bytes.size() - at < size) break;
    for (uint16_t i = 0; i < head.Count; ++i) {
      TEntryMember m{};
      std::memcpy(&m, bytes.data() + at + sizeof head + i * sizeof m, sizeof m);
      if (m.Kind == rkNone || m.Kind > rkTasklist || m.Member < 0) {
        fault = "the journal of the session is damaged at byte " + std::to_string(at);
        return std::nullopt;
      }
      touched.Released.push_back({head.Element, {m.Kind, m.Member}});
    }
    touched.Elements.push_back(head.Element);
    at += size;
  }
  std::sort(touched.Elements.begin(), touched.Elements.end());
  touched.Elements.erase(std::unique(touched.Elements.begin(), touched.Elements.end()), touched.Elements.end());
  return touched;
}

std::optional<TTouchedElements> ReadSessionJournal(TDatabase& db, std::string& fault) {
  const std::string path = db.CollectionFile(SessionJournalFile);
  try {
    if (!std::filesystem::exists(path)) {
      fault = "the journal of the session is missing";
      return std::nullopt;
    }
    TFileHandle file = TFileHandle::Open(path, TOpenMode::Read);
    std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
    if (!bytes.empty()) file.ReadAt(0, bytes.data(), bytes.size());
    return ParseSessionJournal(bytes, fault);
  } catch (const std::exception& e) {
    fault = "the journal of the session cannot be read (" + std::string(e.what()) + ")";
    return std::nullopt;
  }
}

TSessionJournal::TSessionJournal(const std::string& path, int32_t elements)
    : file_(TFileHandle::Open(path, TOpenMode::Create)), touched_(static_cast<size_t>(std::max(elements, 0)) + 1) {
  TJournalHeader header{};
  std::memcpy(header.Magic, kMagic, 4);
  header.Version = kVersion;
  header.BaseCount = elements;
  file_.WriteAt(0, &header, sizeof header);
  size_ = sizeof header;
}

void TSessionJournal::Append(int32_t element, std::span<const TNamedMember> members) {
  const size_t count = std::min<size_t>(members.size(), kMaxMembers);
  std::vector<uint8_t> entry(sizeof(TEntryHead) + count * sizeof(TEntryMember));
  const TEntryHead head{element, static_cast<uint16_t>(count)};
  std::memcpy(entry.data(), &head, sizeof head);
  for (size_t i = 0; i < count; ++i) {
    const TEntryMember m{members[i].Kind, members[i].Member};
    std::memcpy(entry.data() + sizeof head + i * sizeof m, &m, sizeof m);
  }
  // One write: an entry is whole or torn at the end, never mixed.
  file_.WriteAt(size_, entry.data(), entry.size());
  size_ += static_cast<int64_t>(entry.size());
  if (static_cast<size_t>(element) >= touched_.size()) touched_.resize(static_cast<size_t>(element) + 1);
  touched_[static_cast<size_t>(element)] = true;
}

void TSessionJournal::NoteRecordWrite(TDatabase& db, int32_t element, const TItemInfo* before, const TItemInfo& after) {
  std::vector<TNamedMember> released;
  if (before) {
    if (before->Title > 0 && before->Title != after.Title) released.push_back({rkText, before->Title});
    if (before->Comment > 0 && before->Comment != after.Comment) released.push_back({rkComment, before->Comment});
    if (before->Template > 0 && before->Template != after.Template) released.push_back({rkTemplate, before->Template});
    // A slot given up is read now: it may be taken by another element later.
    if (before->ComponentPosition >= 0 && before->ComponentPosition != after.ComponentPosition)
      for (const TNamedMember& m : SlotMembers(db, before->ComponentPosition)) released.push_back(m);
  }
  const bool known = static_cast<size_t>(element) < touched_.size() && touched_[static_cast<size_t>(element)];
  if (known && released.empty()) return;
  Append(element, released);
}

void TSessionJournal::NoteMembers(int32_t element, std::span<const TNamedMember> members) {
  Append(element, members);
}

namespace {
// One journal per collection object with a session open.
std::map<const TDatabase*, std::unique_ptr<TSessionJournal>>& Journals() {
  static std::map<const TDatabase*, std::unique_ptr<TSessionJournal>> journals;
  return journals;
}
}  // namespace

TSessionJournal* SessionJournalOf(const TDatabase& db) {
  auto& journals = Journals();
  if (journals.empty()) return nullptr;
  const auto it = journals.find(&db);
  return it == journals.end() ? nullptr : it->second.get();
}

void BeginSessionJournal(TDatabase& db) {
  EndSessionJournal(db);
  Journals()[&db] = std::make_unique<TSessionJournal>(db.CollectionFile(SessionJournalFile), db.GetElementCount());
}

void EndSessionJournal(const TDatabase& db) { Journals().erase(&db); }

namespace {
// The journal and collection object of the collection a view shows.
std::pair<TSessionJournal*, TDatabase*> JournalOfView(ICollectionView* view) {
  if (!view) return {nullptr, nullptr};
  for (auto& [db, journal] : Journals()) {
    auto& open = const_cast<TDatabase&>(*db);
    if (&open.View() == view) return {journal.get(), &open};
  }
  return {nullptr, nullptr};
}
}  // namespace

void NoteSlotRewrite(ICollectionView* view, int32_t element, int64_t position) {
  if (auto [journal, db] = JournalOfView(view); journal) journal->NoteMembers(element, SlotMembers(*db, position));
}

void NoteMemberUse(ICollectionView* view, int32_t element, TNamedMember member) {
  if (auto [journal, db] = JournalOfView(view); journal) journal->NoteMembers(element, {&member, 1});
}

}  // namespace kv
