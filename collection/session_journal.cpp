#include "collection/session_journal.h"

#include "collection/registry_services.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <unordered_set>
#include <utility>

#include "collection/database.h"
#include "collection/element_member_uses.h"
#include "collection/registry_services.h"
#include "foundation/errors.h"
#include "foundation/queue.h"

namespace kv {

namespace {

#pragma pack(push, 1)
struct TJournalHeader {
  char Magic[4];
  uint32_t Version;
  int32_t BaseCount;
  int32_t BasePending;
  int32_t BaseHistory;
  TDataRecord Base;
};
struct TEntryHead {
  int32_t Element;
  uint16_t Count;
  uint8_t Found;  // TFound
};
struct TEntryMember {
  uint8_t Kind;
  int32_t Member;
};
#pragma pack(pop)
static_assert(sizeof(TJournalHeader) == 20 + 790);
static_assert(offsetof(TJournalHeader, BaseCount) == 8);
static_assert(offsetof(TJournalHeader, BasePending) == 12);
static_assert(offsetof(TJournalHeader, BaseHistory) == 16);
static_assert(offsetof(TJournalHeader, Base) == 20);
static_assert(sizeof(TEntryHead) == 7);
static_assert(sizeof(TEntryMember) == 5);

// What an entry says of the element as the session found it; fdDay: the
// entry is a day of the schedule, its first element then follows.
enum TFound : uint8_t { fdSaid = 0, fdRecord = 1, fdNone = 2, fdDay = 3 };

constexpr char kMagic[4] = {'K', 'V', 'S', 'J'};
// Version 1 journals knew no days, version 2 not the pending queue, version
// 3 not the repetition history: read as damaged, they cost the whole pass.
constexpr uint32_t kVersion = 4;
constexpr int32_t kLastDay = 65535;
// More members than a slot of 100 components and its parameters can name
// is damage.
constexpr uint16_t kMaxMembers = 3 * (MaxComponents + 1) + 3;

// Every member is of a kind whose registry holds its additions (a bit per
// kind in `kinds`), and there is one.
bool UsesHeld(uint64_t kinds, std::span<const TNamedMember> members) {
  bool held = kinds != 0 && !members.empty();
  for (const TNamedMember& m : members) held = held && (kinds >> (m.Kind & 63) & 1) != 0;
  return held;
}

}  // namespace

std::optional<TTouchedElements> ParseSessionJournal(std::span<const uint8_t> bytes, std::string& fault) {
  TJournalHeader header{};
  if (bytes.size() < sizeof header) {
    fault = "the journal of the session has no header";
    return std::nullopt;
  }
  std::memcpy(&header, bytes.data(), sizeof header);
  if (std::memcmp(header.Magic, kMagic, 4) != 0 || header.Version != kVersion || header.BaseCount < 0 ||
      header.BasePending < 0 || header.BaseHistory < 0) {
    fault = "the journal of the session is damaged (header)";
    return std::nullopt;
  }
  TTouchedElements touched;
  touched.BaseCount = header.BaseCount;
  touched.BasePending = header.BasePending;
  touched.BaseHistory = header.BaseHistory;
  touched.Base = header.Base;
  // Element numbers are outside input: a set of those named, not a map
  // sized by the largest.
  std::unordered_set<int32_t> found;
  std::vector<bool> days(kLastDay + 1, false);
  size_t at = sizeof header;
  auto damaged = [&] {
    fault = "the journal of the session is damaged at byte " + std::to_string(at);
    return std::nullopt;
  };
  while (at < bytes.size()) {
    TEntryHead head{};
    if (bytes.size() - at < sizeof head) break;  // torn: never written
    std::memcpy(&head, bytes.data() + at, sizeof head);
    if (head.Element < 0 || head.Count > kMaxMembers || head.Found > fdDay) return damaged();
    if (head.Found == fdDay) {
      int32_t first = 0;
      if (bytes.size() - at < sizeof head + sizeof first) break;
      std::memcpy(&first, bytes.data() + at + sizeof head, sizeof first);
      // A day is noted once, the first time it is written.
      if (head.Element < 1 || head.Element > kLastDay || head.Count != 0 || first < 0 ||
          days[static_cast<size_t>(head.Element)])
        return damaged();
      days[static_cast<size_t>(head.Element)] = true;
      touched.Days.push_back({head.Element, first});
      at += sizeof head + sizeof first;
      continue;
    }
    const size_t record = head.Found == fdRecord ? sizeof(TItemInfo) : 0;
    const size_t size = sizeof head + record + size_t{head.Count} * sizeof(TEntryMember);
    if (bytes.size() - at < size) break;
    const int32_t e = head.Element;
    const bool first = e != 0 && !found.contains(e);
    // An element is found once, in its first entry; a template slot never.
    // A later entry that says it had no record is an addition taking over
    // the record the session deleted it with.
    const bool takenOver = e != 0 && !first && head.Found == fdNone;
    if ((head.Found != fdSaid) != first && !takenOver) return damaged();
    if (takenOver) touched.TakenOver.push_back(head.Element);
    if (first) {
      found.insert(e);
      TFoundElement f{head.Element, std::nullopt};
      if (head.Found == fdRecord) {
        TItemInfo r{};
        std::memcpy(&r, bytes.data() + at + sizeof head, sizeof r);
        f.Record = r;
      }
      touched.Found.push_back(f);
    }
    for (uint16_t i = 0; i < head.Count; ++i) {
      TEntryMember m{};
      std::memcpy(&m, bytes.data() + at + sizeof head + record + i * sizeof m, sizeof m);
      if (m.Kind == rkNone || m.Kind > rkTasklist || m.Member < 0) return damaged();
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

TSessionJournal::TSessionJournal(const std::string& path, int32_t elements, int32_t pending, int32_t history,
                                 const TDataRecord& base)
    : file_(TFileHandle::Open(path, TOpenMode::Create)),
      baseCount_(std::max(elements, 0)),
      days_(kLastDay + 1, false) {
  TJournalHeader header{};
  std::memcpy(header.Magic, kMagic, 4);
  header.Version = kVersion;
  header.BaseCount = elements;
  header.BasePending = std::max(pending, 0);
  header.BaseHistory = std::max(history, 0);
  header.Base = base;
  file_.WriteAt(0, &header, sizeof header);
  size_ = sizeof header;
}

void TSessionJournal::Append(int32_t element, const TItemInfo* found, bool first, std::span<const TNamedMember> members,
                             bool mayHold, bool takenOver) {
  const size_t count = std::min<size_t>(members.size(), kMaxMembers);
  const bool record = first && found;
  const size_t recordSize = record ? sizeof(TItemInfo) : 0;
  std::vector<uint8_t> entry(sizeof(TEntryHead) + recordSize + count * sizeof(TEntryMember));
  // An element's first entry says how the session found it; one touched
  // without a note (new) had no record.
  const auto e = static_cast<size_t>(element);
  const bool firstEntry = element > 0 && !filed_.Test(e);
  const TEntryHead head{element, static_cast<uint16_t>(count),
                        static_cast<uint8_t>(takenOver ? fdNone : !firstEntry ? fdSaid : record ? fdRecord : fdNone)};
  std::memcpy(entry.data(), &head, sizeof head);
  if (record) std::memcpy(entry.data() + sizeof head, found, sizeof *found);
  for (size_t i = 0; i < count; ++i) {
    const TEntryMember m{members[i].Kind, members[i].Member};
    std::memcpy(entry.data() + sizeof head + recordSize + i * sizeof m, &m, sizeof m);
  }
  Write(entry, mayHold);
  if (element == 0) {
    elementNoted_ = true;
    return;
  }
  Touch(element);
  filed_.Set(static_cast<size_t>(element));
}

void TSessionJournal::Touch(int32_t element) {
  elementNoted_ = true;
  touched_.Set(static_cast<size_t>(element));
}

void TSessionJournal::Write(const std::vector<uint8_t>& entry, bool mayHold) {
  if (holding_ > 0 && mayHold) {
    held_.insert(held_.end(), entry.begin(), entry.end());
    return;
  }
  if (held_.empty() && waitingDay_ == 0) {
    file_.WriteAt(size_, entry.data(), entry.size());
    size_ += static_cast<int64_t>(entry.size());
    return;
  }
  // One write, with the held notes before it and a waiting day after it:
  // entries are whole or torn at the end, never mixed.
  held_.insert(held_.end(), entry.begin(), entry.end());
  WriteHeldNotes();
}

std::vector<uint8_t> TSessionJournal::DayEntry(TDatabase& db, int32_t day) const {
  const int32_t first = day <= db.WorkloadFile.RecordCount() ? db.WorkloadFile.Read(day - 1).FirstScheduled : 0;
  std::vector<uint8_t> entry(sizeof(TEntryHead) + sizeof first);
  const TEntryHead head{day, 0, fdDay};
  std::memcpy(entry.data(), &head, sizeof head);
  std::memcpy(entry.data() + sizeof head, &first, sizeof first);
  return entry;
}

void TSessionJournal::WriteHeldNotes() {
  if (held_.empty() && waitingDay_ == 0) return;
  const size_t held = held_.size();
  if (waitingDay_ != 0) {
    // Read now: the day is not written before its note.
    const std::vector<uint8_t> day = DayEntry(*waitingDb_, waitingDay_);
    held_.insert(held_.end(), day.begin(), day.end());
  }
  // Whole entries in one write: a kill leaves them whole or a torn tail.
  // Refused, the held notes stay held and the day waits.
  try {
    file_.WriteAt(size_, held_.data(), held_.size());
  } catch (...) {
    held_.resize(held);
    throw;
  }
  size_ += static_cast<int64_t>(held_.size());
  held_.clear();
  if (waitingDay_ != 0) days_[static_cast<size_t>(std::exchange(waitingDay_, 0))] = true;
}

void TSessionJournal::ReleaseNotes() {
  if (holding_ > 0 && --holding_ == 0) WriteHeldNotes();
}

void TSessionJournal::NoteDayWrite(TDatabase& db, int32_t day) {
  if (day < 1 || day > kLastDay || days_[static_cast<size_t>(day)]) return;
  if (waitingDay_ == day) {
    WriteHeldNotes();  // the waiting note alone, with any held before it
    return;
  }
  Write(DayEntry(db, day), false);
  days_[static_cast<size_t>(day)] = true;
}

void TSessionJournal::NoteDayWriteWithNext(TDatabase& db, int32_t day) {
  if (day < 1 || day > kLastDay || days_[static_cast<size_t>(day)] || waitingDay_ == day) return;
  // Only one day waits: another one waiting goes out now.
  if (waitingDay_ != 0) WriteHeldNotes();
  waitingDay_ = day;
  waitingDb_ = &db;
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
  // While the records are held, a member the record begins to name counts
  // the element before the record reaches its file: it is noted at once,
  // as one the record stops naming is.
  if (holding_ > 0) {
    auto named = [&](TRegistryKind kind, int32_t now, int32_t was) {
      // A use noted just before it was counted is not noted again.
      const bool noted = lastUse_.first == element && lastUse_.second.Kind == static_cast<uint8_t>(kind) && lastUse_.second.Member == now;
      if (now > 0 && now != was && !noted) released.push_back({static_cast<uint8_t>(kind), now});
    };
    named(rkText, after.Title, before ? before->Title : 0);
    named(rkComment, after.Comment, before ? before->Comment : 0);
    named(rkTemplate, after.Template, before ? before->Template : 0);
  }
  const bool first = !Known(element);
  // An addition that takes over the record of an element this session
  // deleted: the first note tells the element as it was before its
  // deletion, so this one tells that it is new again, before the record
  // says so. Cut off before the tree took it, the addition is then undone
  // like any other.
  const bool takenOver = !first && before && before->Status == esDeleted && after.Status != esDeleted;
  if (takenOver) {
    Append(element, nullptr, false, released, released.empty(), true);
    return;
  }
  if (!first && released.empty()) return;
  // An element past the records the session began with is new: the opening
  // takes it as touched without a note.
  if (first && released.empty() && element > baseCount_) {
    Touch(element);
    return;
  }
  // Only a record write waits for the held records: a member it stops (or,
  // held, begins) naming may count the element apart from them, unless the
  // member's registry holds its additions too and writes these notes before
  // them (a new item's title in a batch).
  Append(element, before, first, released, released.empty() || UsesHeld(heldUseKinds_, released), false);
}

void TSessionJournal::Rebase(const TDataRecord& base) {
  // Days the opening set right change no total.
  if (elementNoted_) return;
  file_.WriteAt(offsetof(TJournalHeader, Base), &base, sizeof base);
}

void TSessionJournal::NoteMembers(TDatabase& db, int32_t element, std::span<const TNamedMember> members) {
  const bool first = element != 0 && !Known(element);
  std::optional<TItemInfo> found;
  if (first && element <= db.GetElementCount()) found = db.ReadItemInfo(element);
  // Uses of members whose registry holds its additions wait with them.
  const bool mayHold = element != 0 && UsesHeld(heldUseKinds_, members);
  Append(element, found ? &*found : nullptr, first, members, mayHold, false);
  lastUse_ = {element, members.size() == 1 ? members[0] : TNamedMember{}};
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
  // The repetition records there are now: those appended later that no
  // chain reaches are a cut-off change's.
  const int64_t history =
      std::max<int64_t>(FileSizeOf(std::filesystem::path(db.CollectionFile("info\\RepHist.dat"))), 0) /
      static_cast<int64_t>(sizeof(TRepetitionRecord));
  Journals()[&db] = std::make_unique<TSessionJournal>(
      db.CollectionFile(SessionJournalFile), db.GetElementCount(), db.PendingQueue ? db.PendingQueue->Count() : 0,
      static_cast<int32_t>(std::min<int64_t>(history, std::numeric_limits<int32_t>::max())), db.DataRecord);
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
  if (auto [journal, db] = JournalOfView(view); journal) journal->NoteMembers(*db, element, SlotMembers(*db, position));
}

void WriteHeldSessionNotes(ICollectionView* view) {
  if (auto [journal, db] = JournalOfView(view); journal) journal->WriteHeldNotes();
}

void NoteMemberUse(ICollectionView* view, int32_t element, TNamedMember member) {
  // While the repair's copies stand in for the registries, the uses counted
  // are the copies', which are installed whole or not at all: nothing a
  // cut-off session would have to recount.
  if (RegistriesSwapped) return;
  if (auto [journal, db] = JournalOfView(view); journal) journal->NoteMembers(*db, element, {&member, 1});
}

}  // namespace kv
