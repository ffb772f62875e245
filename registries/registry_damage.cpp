// Damaged registry files found as the registry opens: each is reported once,
// and nothing is rebuilt from a file that lost what another still holds. A
// member file shorter than its names file is rebuilt from the names (each
// entry carries its member's position); lost user links and lost records of
// the kind's data file are padded so that no new link or record takes a
// number an old member still names.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>
#include <unordered_map>

#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/message_box.h"
#include "platform/file_handle.h"
#include "registries/registry.h"
#include "registries/registry_detail.h"

namespace kv {

namespace fs = std::filesystem;
using namespace registry_detail;

namespace {

// Ends of the fields of a member record, in order: a record cut inside one
// keeps the fields before it.
constexpr int kFieldEnds[] = {4, 5, 6, 10, 14, 18, 22, 26, 30};

// Positions a names file can name: every position ever given had its entry
// appended (six bytes at least), and the translation and comment registries
// fill up to positions of their own; beyond that an entry is damage.
constexpr int32_t kPositionSlack = 65536;

// Links padded beyond the user file's end at the least (8 MB).
constexpr int64_t kMaxLinkFill = int64_t{1} << 20;

}  // namespace

bool TRegistry::WritesFiles() const {
  return CollectionAccess != amReadOnly && !WritesStopped() && !withoutFiles_ && !readOnlyDamage_;
}

bool TRegistry::FullAccess() const { return kv::FullAccess() && WritesFiles(); }

std::string TRegistry::NoFullAccessReason() const {
  if (WritesStopped()) return HalfChangeStopped;
  if (kv::FullAccess())
    return "the " + RegistryKindName(kind_) + " registry is damaged and can only be read until it is rebuilt";
  return "the collection is not open with full access";
}

void TRegistry::TellRefused(const std::string& what, const std::string& detail) const {
  if (WritesStopped()) return;
  ShowError(what + ": " + NoFullAccessReason() + detail);
}

bool TRegistry::ReportDamage(TRegistryDamage damage, const std::string& text) {
  if (DamageReported(damage)) return false;
  reportedDamage_ |= DamageBit(damage);
  ShowError(text);
  return true;
}

void TRegistry::ForEachMemberRecord(const std::function<void(int32_t, const TRegistryMemberRecord&)>& f) {
  if (!OwnFileExists(FileWithExtension(".mem"))) return;
  TRegistryFile mem;
  mem.Open(FileWithExtension(".mem"), false, false);
  ForEachRecordOf(mem, f);
}

void TRegistry::CheckFilesAtOpening() {
  if (recoveryCopy_) return;  // the repair builds it afresh
  try {
    if (!CheckMemberFile(false)) {
      if (RepairRunning) RestoreClearedRecords();
      CheckNamesFile();
      CheckUserLists();
      CheckIndexedRecords();
      // A name index file lost or cut is read now, so that its check
      // reports it as the registry opens rather than at some later lookup.
      // A journal of the index (or the mark of an unsaved one) left by the
      // session before is replayed next, which checks the index itself.
      const int64_t ptrSize = SizeOfOwnFile(GetSubsetFileName(0));
      if (!IndexJournalLeft() && (ptrSize < 0 || ptrSize % 4 != 0 || (ptrSize == 0 && highest_ > 0 && HasLiveMemberRecords())))
        NameIndex();
    }
    if (!withoutFiles_) CheckKindFiles();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot check the files of the " + RegistryKindName(kind_) + " registry", e);
  }
}

// ---------------------------------------------------------------- member file

bool TRegistry::IndexJournalLeft() {
  if (replayOnLoad_) return false;
  return SizeOfOwnFile(journal_->Path()) >= 0 || OwnFileExists(FileWithExtension(kUnsavedIndexExtension));
}

int32_t TRegistry::LastEntryPosition(int64_t regSize) {
  if (regSize < 6) return regSize == 0 ? 0 : -1;
  // The opening asks twice (member file, names file) of the same file.
  if (lastEntry_ && lastEntry_->first == regSize) return lastEntry_->second;
  const int32_t position = ReadLastEntryPosition(regSize);
  lastEntry_.emplace(regSize, position);
  return position;
}

int32_t TRegistry::ReadLastEntryPosition(int64_t regSize) {
  TRegistryFile reg;
  reg.Open(FileWithExtension(".reg"), false, false);
  unsigned char tail[6];
  reg.Read(regSize - 6, tail, 6);
  if (tail[5] == 2) return 0;  // a blanked entry
  if (tail[0] != 0 || tail[5] != 1) return -1;
  int32_t position;
  std::memcpy(&position, tail + 1, 4);
  return position;
}

std::vector<TNamesEntry> TRegistry::ScanNamesFile(int32_t limit) {
  TRegistryFile reg;
  reg.Open(FileWithExtension(".reg"), false, false);
  std::string bytes(static_cast<size_t>(reg.Size()), '\0');
  if (!bytes.empty()) reg.Read(0, bytes.data(), bytes.size());
  // An entry is its text (no byte 0 in it), 0, the position, 1. A blanked
  // entry is bytes of value 2 without a terminator; a text starts after the
  // last of them, so that a cut entry before a new one stays apart.
  std::vector<TNamesEntry> entries;
  size_t from = 0;
  while (from < bytes.size()) {
    const size_t zero = bytes.find('\0', from);
    if (zero == std::string::npos || zero + 6 > bytes.size()) break;
    if (bytes[zero + 5] != 1) {
      from = zero + 1;  // not a terminator: damage, the next one is looked for
      continue;
    }
    int32_t position;
    std::memcpy(&position, bytes.data() + zero + 1, 4);
    size_t start = zero;
    while (start > from && bytes[start - 1] != '\2') --start;
    if (position >= 1 && position <= limit && zero + 6 - start <= static_cast<size_t>(INT32_MAX))
      entries.push_back({position, static_cast<int32_t>(start + 1), static_cast<int32_t>(zero + 6 - start)});
    from = zero + 6;
  }
  return entries;
}

bool TRegistry::CheckMemberFile(bool confirmed) {
  if (DamageReported(TRegistryDamage::MemberFile)) return readOnlyDamage_;
  const int64_t memSize = SizeOfOwnFile(FileWithExtension(".mem"));
  const int64_t regSize = SizeOfOwnFile(FileWithExtension(".reg"));
  if (regSize <= 0) return false;  // no names to count members by
  const int32_t records = memSize <= 0 ? 0 : static_cast<int32_t>(memSize / kRecordSize);
  const bool cut = memSize > 0 && memSize % kRecordSize != 0;
  // An addition cut off between its name and its record leaves its name
  // last, naming the position after the last record: that member never was.
  // A batch of additions cut off between its names and its records (they
  // reach the files a chunk at a time, registry.h) leaves the names of the
  // positions after the last record, after the name index's journal that
  // names them: the names file is read to see that they are just those.
  // An addition is cut off in a member file that exists: one that is
  // missing lost its records.
  // The name index is written only after the records it lists: one that
  // lists more members than the file holds, with no journal of changes
  // since it was written, tells of records lost (a file emptied or cut at a
  // record's end), not of an addition cut off.
  const int32_t indexed = subsets_[0].Loaded ? SubsetCount(0)
                                             : static_cast<int32_t>(std::max<int64_t>(SizeOfOwnFile(GetSubsetFileName(0)), 0) / 4);
  const bool indexAhead = indexed > records && !IndexJournalLeft();
  const int32_t last = LastEntryPosition(regSize);
  const bool additionCutOff = last == records + 1 && !cut && memSize >= 0 && !indexAhead;
  const bool batchCutOff = last > records + 1 && !cut && memSize >= 0 && SizeOfOwnFile(journal_->Path()) > 0;
  // Signs that cost no reading: a member file missing, empty or cut inside a
  // record, a name index or a last entry naming positions beyond it.
  const bool sign = confirmed || memSize <= 0 || cut || indexed > records || (last > records && !additionCutOff);
  if (!sign) return false;
  ForgetSurvey();  // what follows may change the files
  const int32_t limit =
      static_cast<int32_t>(std::min<int64_t>(INT32_MAX - kPositionSlack, std::max<int64_t>(records, regSize / 6)) +
                           kPositionSlack);
  std::vector<TNamesEntry> entries = ScanNamesFile(limit);
  if (additionCutOff && !entries.empty() && entries.back().Position == last &&
      int64_t{entries.back().Offset} - 1 + entries.back().Length == regSize)
    entries.pop_back();
  if (batchCutOff) DropBatchCutOff(entries, records);
  int32_t named = 0;
  for (const TNamesEntry& e : entries) named = std::max(named, e.Position);
  if (!cut && memSize >= 0 && named <= records) return false;
  reportedDamage_ |= DamageBit(TRegistryDamage::MemberFile);
  // Every listed member has its whole record: what follows the last one is
  // no member's (bytes appended to the file), and nothing is missing.
  const bool strayTail = cut && named <= records;
  const std::string head = "The member file of the " + RegistryKindName(kind_) + " registry is damaged" + kCrlf +
                           FileWithExtension(".mem").string() + kCrlf;
  const std::string text =
      strayTail ? head + "It ends in " + std::to_string(memSize % kRecordSize) + " bytes after its " +
                      std::to_string(records) + " member records that no name of its names file lists"
                : head + "It holds " + std::to_string(records) + (cut ? " whole" : "") + " of the " +
                      std::to_string(std::max(named, records)) + " member records that its names file lists";
  // The repair's own opening mends at once what an opening offers to: a
  // question would stop the repair, and its log says what was done.
  if (kv::FullAccess() && (RepairRunning || !UnattendedRegistryAdd)) {
    if (strayTail) {
      if (RepairRunning) ShowError(text + kCrlf + "The bytes were cut off; the member records stay as they are");
      if (RepairRunning ||
          AskYesNo(text + kCrlf + "Cut these bytes off now? (The member records stay as they are)" + kCrlf +
                   "(Otherwise the registry can only be read until it is repaired)") == mrYes) {
        CutMemberFileTail(records);
        return false;  // the files are sound again: the other checks follow
      }
    } else {
      if (RepairRunning) ShowError(text + kCrlf + "The missing members were rebuilt from the names file");
      if (RepairRunning || AskYesNo(text + kCrlf + "Rebuild the missing members from the names file now?" + kCrlf +
                                    "(Otherwise the registry can only be read until it is rebuilt)") == mrYes) {
        RebuildMemberRecords(entries, std::max(named, records + (cut ? 1 : 0)));
        return true;
      }
    }
  } else {
    ShowError(text + kCrlf + "The registry can only be read" + kCrlf + "Run File > Repair collection (Ctrl+F12)");
  }
  readOnlyDamage_ = true;
  namedHighest_ = std::max(named, records);
  // Without its member file the registry reads as empty.
  if (memSize < 0) withoutFiles_ = true;
  return true;
}

void DropBatchCutOff(std::vector<TNamesEntry>& entries, int32_t records) {
  // The positions beyond the records that entries name (an earlier cut may
  // have named some of them before) are a run from the first one after the
  // records on, without a gap: members of additions that never were.
  std::vector<bool> beyond;
  for (const TNamesEntry& e : entries)
    if (e.Position > records) {
      const auto at = static_cast<size_t>(e.Position - records - 1);
      if (at >= beyond.size()) beyond.resize(at + 1, false);
      beyond[at] = true;
    }
  if (std::find(beyond.begin(), beyond.end(), false) != beyond.end()) return;  // a gap: damage
  std::erase_if(entries, [records](const TNamesEntry& e) { return e.Position > records; });
}

void TRegistry::CutMemberFileTail(int32_t records) {
  CheckInsideFolder(FileWithExtension(".mem"));
  // In place: a handle on the file held elsewhere keeps naming it.
  TFileHandle mem = TFileHandle::Open(FileWithExtension(".mem"), TOpenMode::ReadWrite);
  mem.Truncate(int64_t{records} * kRecordSize);
  mem.Sync();
  mem.Close();
  ForgetSurvey();
}

void TRegistry::RebuildMemberRecords(const std::vector<TNamesEntry>& entries, int32_t count) {
  {
    TRegistryFile mem;
    CheckInsideFolder(FileWithExtension(".mem"));
    mem.Open(FileWithExtension(".mem"), true, true);
    const auto whole = static_cast<int32_t>(mem.Size() / kRecordSize);
    std::string cut(static_cast<size_t>(mem.Size() % kRecordSize), '\0');
    if (!cut.empty()) mem.Read(int64_t{whole} * kRecordSize, cut.data(), cut.size());
    // The whole records stand; the others come from the names file, the
    // newest entry of a position (the last in the file) winning.
    std::unordered_map<int32_t, const TNamesEntry*> named;
    for (const TNamesEntry& e : entries)
      if (e.Position > whole) named[e.Position] = &e;
    std::vector<char> records(static_cast<size_t>(count - whole) * kRecordSize, 0);
    for (int32_t p = whole + 1; p <= count; ++p) {
      char* at = records.data() + static_cast<size_t>(p - whole - 1) * kRecordSize;
      int kept = 0;
      if (p == whole + 1)
        for (int end : kFieldEnds)
          if (end <= static_cast<int>(cut.size())) kept = end;
      std::memcpy(at, cut.data(), static_cast<size_t>(kept));
      TRegistryMemberRecord r;
      std::memcpy(&r, at, kRecordSize);
      const auto it = named.find(p);
      if (it == named.end()) continue;
      r.TextOffset = it->second->Offset;
      r.TextLength = it->second->Length;
      // Whom the member served is not in the names: a count beyond the
      // listed users keeps it from being taken as unused.
      if (kept < 4) r.UseCount = MaxListedUsers;
      std::memcpy(at, &r, kRecordSize);
    }
    if (!records.empty()) mem.Write(int64_t{whole} * kRecordSize, records.data(), records.size());
  }
  highest_ = count;
  freeKnown_ = false;
  recent_.Clear();
  names_.Clear();
  Reindex(true);
  SaveMembers(0);
}

void TRegistry::RestoreClearedRecords() {
  // A deletion or a rename blanks the entry its member had, so a member
  // record that holds no text while an entry of the names file still names
  // its position was zeroed or overwritten: the entry gives its name back.
  // The member records are read first, in order, a chunk at a time (a read
  // for each entry cost a system call per member of a large registry). Only
  // when some hold no text, or the member file is short, is the whole names
  // file read, and only the entries of those positions kept of it: a sound
  // registry (every one the repair has just rebuilt) costs no more memory
  // than a chunk, however many members it has.
  if (highest_ < 1 || !FullAccess() || SizeOfOwnFile(FileWithExtension(".reg")) <= 0) return;
  const auto isCleared = [](const TRegistryMemberRecord& r) {
    return r.TextOffset == 0 && r.Redirected == 0 && r.RedirectTo == 0;
  };
  std::vector<int32_t> positions;  // of the records that hold no text, ascending
  std::vector<TRegistryMemberRecord> records;
  int64_t inFile = 0;
  ForEachMemberRecord([&](int32_t p, const TRegistryMemberRecord& r) {
    inFile = p;
    if (p <= highest_ && isCleared(r)) {
      positions.push_back(p);
      records.push_back(r);
    }
  });
  if (positions.empty() && inFile >= highest_) return;
  std::unordered_map<int32_t, TNamesEntry> newest;  // the last entry of a position wins
  for (const TNamesEntry& e : ScanNamesFile(highest_))
    if (e.Position < 1 || e.Position > inFile || std::binary_search(positions.begin(), positions.end(), e.Position))
      newest[e.Position] = e;
  if (newest.empty()) return;
  std::vector<int32_t> restored;
  {
    TFilesBracket files(*this);
    std::vector<std::pair<int32_t, TRegistryMemberRecord>> found;
    for (size_t i = 0; i < positions.size(); ++i)
      if (newest.contains(positions[i])) found.emplace_back(positions[i], records[i]);
    // An entry beyond the member file is read alone, which reports it.
    for (const auto& [p, e] : newest) {
      if (p >= 1 && p <= inFile) continue;
      TRegistryMemberRecord r;
      ReadRecord(p, r);
      if (isCleared(r)) found.emplace_back(p, r);
    }
    for (auto& [p, r] : found) {
      const TNamesEntry& e = newest.at(p);
      r.TextOffset = e.Offset;
      r.TextLength = e.Length;
      // Whom it served is not in the entry: a count beyond any list keeps it
      // from being taken as unused until its uses are counted again.
      if (r.UseCount <= 0) r.UseCount = MaxListedUsers;
      WriteRecord(p, r);
      restored.push_back(p);
    }
  }
  if (restored.empty()) return;
  std::sort(restored.begin(), restored.end());
  ShowError("The member records of " + std::to_string(restored.size()) + " members of the " + RegistryKindName(kind_) +
            " registry held no name, the first #" + std::to_string(restored.front()) + kCrlf +
            FileWithExtension(".mem").string() + kCrlf + "Their names were read back from the names file");
  freeKnown_ = false;
  recent_.Clear();
  names_.Clear();
  Reindex(true);
  SaveMembers(0);
}

void TRegistry::CheckIndexedRecords() {
  // An index file with a journal beside it lacks the changes since it was
  // written (members deleted among them): the journal's replay sets it right.
  if (withoutFiles_ || highest_ < 1 || IndexJournalLeft() || (replayOnLoad_ && !ownNotes_)) return;
  // A member its own journal names may have gone since the file was written.
  const auto noted = [this](int32_t p) {
    return ownNotes_ && (p >= ownNotes_->From || std::binary_search(ownNotes_->Single.begin(), ownNotes_->Single.end(), p));
  };
  const fs::path file = GetSubsetFileName(0);
  const int64_t places = std::max<int64_t>(SizeOfOwnFile(file), 0) / 4;
  if (places < 1) return;
  TFileHandle index = TFileHandle::Open(file, TOpenMode::Read);
  // The member file alone: the registry's bracket would open its kind's
  // files too, and their own check comes after this one.
  TRegistryFile mem;
  mem.Open(FileWithExtension(".mem"), false, false);
  constexpr int64_t kSamples = 16;
  const int64_t looked = std::min(places, kSamples);
  int32_t nameless = 0, first = 0;
  for (int64_t k = 0; k < looked; ++k) {
    const int64_t place = looked == 1 ? 0 : (places - 1) * k / (looked - 1);
    int32_t p = 0;
    if (index.ReadSomeAt(place * 4, &p, 4) != 4) break;
    // A place beyond the member file is the index's own check's to tell.
    TRegistryMemberRecord r;
    if (p < 1 || p > highest_ || noted(p)) continue;
    mem.Read(int64_t{p - 1} * kRecordSize, &r, kRecordSize);
    if (r.TextOffset != 0) continue;
    if (nameless++ == 0) first = p;
  }
  if (nameless)
    ReportDamage(TRegistryDamage::MemberFile, "The member records of the " + RegistryKindName(kind_) +
                                                  " registry hold no name for " + std::to_string(nameless) +
                                                  " members its name index lists, the first #" +
                                                  std::to_string(first) + kCrlf +
                                                  FileWithExtension(".mem").string() + kCrlf +
                                                  "Run File > Repair collection (Ctrl+F12)");
}

// ---------------------------------------------------------------- names file

void TRegistry::CheckNamesFile() {
  const int64_t regSize = SizeOfOwnFile(FileWithExtension(".reg"));
  if (regSize < 0) return;
  bool lost = false;
  if (regSize == 0) {
    lost = HasLiveMemberRecords();
  } else if (LastEntryPosition(regSize) < 0) {
    lost = true;
    // A name cut off is closed with a blank: entries added after it stay
    // apart from it for a later rebuild of the member file.
    if (WritesFiles()) {
      ForgetSurvey();
      lastEntry_.reset();
      TRegistryFile reg;
      reg.Open(FileWithExtension(".reg"), true, false);
      const char blank = 2;
      reg.Append(&blank, 1);
    }
  }
  if (lost)
    ReportDamage(TRegistryDamage::NamesFile, "The names file of the " + RegistryKindName(kind_) +
                                                 " registry is damaged" + kCrlf +
                                                 FileWithExtension(".reg").string() + kCrlf +
                                                 "Names that it lost read as empty" + kCrlf +
                                                 "Run File > Repair collection (Ctrl+F12)");
}

// ---------------------------------------------------------------- user lists

void TRegistry::CheckUserLists() {
  const int64_t lstSize = SizeOfOwnFile(FileWithExtension(".lst"));
  bool damaged = lstSize > 0 && lstSize % sizeof(TRegistryUserRecord) != 0;
  // Translations list their texts' users, none of their own.
  if (!damaged && lstSize <= 0 && kind_ != rkTranslation && SizeOfOwnFile(FileWithExtension(".mem")) > 0) {
    // Without links no member may name one.
    ForEachMemberRecord([&](int32_t, const TRegistryMemberRecord& r) { damaged |= r.FirstUser > 0; });
  }
  if (!damaged) return;
  ForgetSurvey();
  ReportDamage(TRegistryDamage::UserLists, "The user lists of the " + RegistryKindName(kind_) +
                                               " registry are damaged" + kCrlf +
                                               FileWithExtension(".lst").string() + kCrlf +
                                               "Users that they lost are no longer listed; the use counts are kept" +
                                               kCrlf + "Run File > Repair collection (Ctrl+F12)");
  MendUserLists();
}

void TRegistry::MendUserLists() {
  if (!WritesFiles()) return;
  int32_t farthest = 0;
  int64_t listed = 0;
  ForEachMemberRecord([&](int32_t, const TRegistryMemberRecord& r) {
    const int32_t head = r.FirstUser;  // packed: copied, never bound
    farthest = std::max(farthest, head);
    listed += std::clamp<int32_t>(r.UseCount, 0, MaxListedUsers - 1);
  });
  TFilesBracket files(*this);
  const int64_t size = lstFile_.Size();
  // The chains hold about as many links as the counts list, and a few
  // removed ones: a head far beyond that is damage of its record, and is
  // not padded to.
  if (farthest > size / 8 + std::max<int64_t>(kMaxLinkFill, 2 * listed)) farthest = 0;
  int64_t links = size / 8;
  if (size % 8 != 0) {
    // A link cut off keeps its user when that is whole; its chain ends there.
    int32_t cut[2] = {0, 0};
    if (size % 8 >= 4) lstFile_.Read(links * 8, &cut[0], 4);
    lstFile_.Write(links * 8, cut, 8);
    ++links;
  }
  if (farthest > links) WriteFill(lstFile_, links * 8, (farthest - links) * 8, '\0');
}

bool TRegistry::ReadUserLink(int32_t link, TRegistryUserRecord& user) {
  char buf[8];
  if (!lstFile_.IsOpen() || lstFile_.ReadSome(static_cast<int64_t>(link - 1) * 8, buf, 8) != 8) {
    if (ReportDamage(TRegistryDamage::UserLists,
                     "The user lists of the " + RegistryKindName(kind_) + " registry are damaged" + kCrlf +
                         FileWithExtension(".lst").string() + kCrlf + "Link " + std::to_string(link) +
                         " lies beyond the end of the file; the users listed from there on are lost" + kCrlf +
                         "Run File > Repair collection (Ctrl+F12)"))
      MendUserLists();
    return false;
  }
  std::memcpy(&user, buf, 8);
  return true;
}

}  // namespace kv
