// The filespace step of the repair: the slot map, shared slots, missing and
// stray files, and the list of empty slots.
#include "collection/repair_filespace.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "collection/file_formats.h"
#include "collection/filespace_slots.h"
#include "collection/repair_registries.h"
#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/file_entries.h"
#include "foundation/file_ops.h"
#include "foundation/path_texts.h"
#include "foundation/progress_box.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "platform/inside_folder.h"
#include "platform/file_changes.h"

namespace kv {

namespace fs = std::filesystem;
using file_entries::ListFolder;
using file_entries::TEntry;

namespace {

// The same file, by the file system's identity; paths that cannot be looked
// at are compared by name, without case.
bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat sa {}, sb {};
  // stat follows links, so a link and its target, or two spellings that lead to one file, count as
  // the same file.
  if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return UpperCaseAscii(a) == UpperCaseAscii(b);
}

// Tells whether a file also belongs to the member that keeps a shared slot; MoveToNewSlot then
// copies it and leaves the original in place.
bool SharesFile(const std::string& file, const std::vector<std::string>& others) {
  return std::any_of(others.begin(), others.end(), [&](const std::string& o) { return SameFile(file, o); });
}

}  // namespace

// The repair object is a temporary, so its destructor clears away the map when Run returns,
// including after an early return.
void TRDatabase::VerifyFilespace() { TFilespaceRepair(*this).Run(); }

TFilespaceRepair::TFilespaceRepair(TRDatabase& db) : db_(db) {}

TFilespaceRepair::~TFilespaceRepair() {
  // The map lives only for the step.
  std::error_code ec;
  // Matters when Run ended before its own cleanup; after a full run the map's name is empty and
  // nothing is left to remove. A failing close is swallowed because an exception must not leave a
  // destructor.
  if (map_.IsOpen()) {
    try {
      map_.Close();
    } catch (const std::exception&) {
    }
  }
  if (!mapFile_.empty()) fs::remove(mapFile_, ec);
}

// First the members of seven registries are walked, filling a map of which member names which
// slot. Then, only if that walk was complete, slots the map does not name are searched for stray
// files and the list of empty slots is put right. The map file is removed at the end.
void TFilespaceRepair::Run() {
  db_.RtfStripped = 0;
  db_.HtmlStripped = 0;
  try {
    db_.CheckWriteAccess(TWriteKind::Content);
    mapFile_ = db_.CollectionFile("info\\slots.dat");
    map_.Create(mapFile_);
    std::error_code ec;
    // On failure this yields an empty path, which makes InspectSlots stop at once and
    // DeleteInsideFilespace refuse each file.
    filespaceRoot_ = fs::weakly_canonical(db_.CollectionFile("elements"), ec).string();
  } catch (const std::exception& e) {
    ShowExceptionError("Error verifying slots", e);
    return;
  }
  // The stored list is mirrored as one bit per slot, so that asking whether a slot is listed needs
  // no search through the queue.
  if (db_.EmptySlots)
    for (int32_t i = 1; i <= db_.EmptySlots->Count(); ++i) SetListedEmpty(db_.EmptySlots->GetItem(i), true);
  // The order decides ties over a shared slot: the member registered first keeps it, so an OLE
  // object prevails over a text whose files are in as many places.
  static const struct {
    TRegistryKind Kind;
    const char* Line;
  } registries[] = {{rkOLE, "Verifying OLE filespace"},         {rkImage, "Verifying image filespace"},
                    {rkSound, "Verifying sound filespace"},     {rkVideo, "Verifying video filespace"},
                    {rkScript, "Verifying script filespace"},   {rkProgram, "Verifying binary filespace"},
                    {rkText, "Verifying text filespace"}};
  bool complete = true;
  try {
    for (const auto& r : registries) {
      if (db_.Cancelled) {
        complete = false;
        break;
      }
      IRegistry* registry = db_.GetRegistry(r.Kind);
      if (!registry) continue;
      AddRepairLine(db_, r.Line);
      if (!VerifyRegistryFilespace(*registry)) complete = false;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error verifying slots", e);
    complete = false;
  }
  // Both take a slot the map does not name as unused: never on a map cut short.
  if (!db_.Cancelled && complete) {
    // The inspection comes first because it appends the unused slots it finds to the list; the
    // reconciliation then drops duplicates and entries that are wrong.
    InspectSlots();
    ReconcileEmptySlots();
  }
  std::error_code ec;
  try {
    map_.Close();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot close " + mapFile_, e);
  }
  fs::remove(mapFile_, ec);
  // With the name cleared the destructor does not try to remove the file again.
  mapFile_.clear();
  const uint32_t stripped = db_.RtfStripped + db_.HtmlStripped;
  if (stripped > 0)
    AddRepairLine(db_, "Formatting removed from " + Num(stripped) + " texts" + RepairNewLine + "Including " +
                           Num(db_.RtfStripped) + " RTF text(s) and " + Num(db_.HtmlStripped) + " HTML text(s)");
}

// ---- the map --------------------------------------------------------------------

bool TFilespaceRepair::IsSlotUsed(int32_t slot) const {
  // Used means that a file was found. A slot whose member has lost its file has Location 0 and is
  // not used, yet it is still named.
  return slot > 0 && static_cast<size_t>(slot) <= slots_.size() && slots_[slot - 1].Location != 0;
}

// Named means that a member claims the slot, with or without a file. The search for unused slots
// goes by this, so a slot still claimed is not offered to a new file.
bool TFilespaceRepair::IsSlotNamed(int32_t slot) const {
  return slot > 0 && static_cast<size_t>(slot) <= slots_.size() && slots_[slot - 1].Kind != rkNone;
}

void TFilespaceRepair::ExtendSlotMap(int32_t slot) {
  if (slot <= 0 || slot > FilespaceCapacity) throw std::out_of_range("Slot #" + Num(slot) + " lies outside the filespace");
  if (static_cast<size_t>(slot) <= slots_.size()) return;
  const std::vector<TSlotUseRecord> zeros(static_cast<size_t>(slot) - slots_.size(), TSlotUseRecord{});
  // The gap is filled with blank records, in the file before the memory copy, so a failed write
  // leaves slots_ at its old length. With 10 records and slot 15, five are written from index 10.
  map_.WriteRange(static_cast<int64_t>(slots_.size()), static_cast<int64_t>(zeros.size()), zeros.data());
  slots_.insert(slots_.end(), zeros.begin(), zeros.end());
}

void TFilespaceRepair::WriteSlot(int32_t slot, const TSlotUseRecord& record) {
  ExtendSlotMap(slot);
  // Memory and file are changed together; slot n is record n-1 in both.
  slots_[slot - 1] = record;
  map_.Write(slot - 1, record);
}

bool TFilespaceRepair::IsListedEmpty(int32_t slot) const {
  // Here the slot number itself is the index and entry 0 stays unused, whereas slots_ is indexed
  // by slot minus one.
  return slot > 0 && static_cast<size_t>(slot) < listed_.size() && listed_[slot];
}

void TFilespaceRepair::SetListedEmpty(int32_t slot, bool listed) {
  // Numbers outside the capacity are dropped without a word, so a damaged list cannot stretch the
  // bits without limit. ReconcileEmptySlots reports such entries later.
  if (slot <= 0 || slot > FilespaceCapacity) return;
  if (static_cast<size_t>(slot) >= listed_.size()) {
    if (!listed) return;
    listed_.resize(static_cast<size_t>(slot) + 1, false);
  }
  listed_[slot] = listed;
}

// ---- members ------------------------------------------------------------------

void TFilespaceRepair::MemberFiles(IRegistry& registry, int32_t position, std::string& primary,
                                   std::string& secondary) {
  TMemberFileStatus status = mfsNone;
  int32_t q = position;
  registry.FindMemberFile(q, fmPrimary, primary, false, status);
  if (status != mfsPresent) primary.clear();
  // Set again so that the second lookup starts from the asked member, whatever the first left in
  // q.
  q = position;
  registry.FindMemberFile(q, fmSecondary, secondary, false, status);
  // A secondary file that is really the primary one is dropped; otherwise one file would count as
  // two places and give its member an undue claim to a shared slot.
  if (status != mfsPresent || SameFile(primary, secondary) ||
      (!primary.empty() && UpperCaseAscii(primary) == UpperCaseAscii(secondary)))
    secondary.clear();
}

TSlotUseRecord TFilespaceRepair::LocateSlotFiles(IRegistry& registry, int32_t position) {
  std::string primary, secondary;
  MemberFiles(registry, position, primary, secondary);
  TSlotUseRecord record{registry.Kind(), position, 0};
  if (!primary.empty()) record.Location = 1;
  if (!secondary.empty()) {
    if (!primary.empty()) {
      AddRepairLine(db_, std::string("Warning! Primary storage file:") + RepairNewLine + primary + RepairNewLine +
                             "occludes secondary storage file:" + RepairNewLine + secondary + RepairNewLine +
                             registry.DescribeMember(position));
      record.Location = 3;
    } else {
      record.Location = 2;
    }
  }
  return record;
}

void TFilespaceRepair::RegisterSlot(IRegistry& registry, int32_t position, int32_t slot) {
  // Done first, so that a slot number outside the capacity throws before the member is looked up
  // or changed.
  ExtendSlotMap(slot);
  TSlotUseRecord record = LocateSlotFiles(registry, position);
  if (record.Location == 0) {
    db_.ReportError(std::string("Slot files missing") + RepairNewLine + "Slot=" + SlotRelativePath(slot) +
                    RepairNewLine + registry.DescribeMember(position));
    if (registry.Kind() == rkText) {
      // A plain text's slot field names its font: the lost page's slot goes.
      registry.SetMemberFormat(position, 0);
      registry.SetMemberSlot(position, 0);
      // The page has given up its slot, so the map must not name it and it can go to the empty
      // list. Members of other registries keep their claim even without a file.
      record.Kind = rkNone;
    }
  }
  WriteSlot(slot, record);
}

void TFilespaceRepair::ResolveSharedSlot(IRegistry& registry, int32_t position, int32_t slot) {
  const TSlotUseRecord fresh = LocateSlotFiles(registry, position);
  // A copy is needed, not a reference: MoveToNewSlot can lengthen slots_, which may move its
  // storage.
  const TSlotUseRecord old = slots_[slot - 1];
  const auto files = [&](const TSlotUseRecord& r) {
    std::vector<std::string> list;
    if (IRegistry* owner = db_.GetRegistry(r.Kind)) {
      std::string primary, secondary;
      MemberFiles(*owner, r.Position, primary, secondary);
      for (const std::string& f : {primary, secondary})
        if (!f.empty()) list.push_back(f);
    }
    return list;
  };
  // The member whose files are in more places keeps the slot; on a tie the first.
  if (old.Location < fresh.Location) {
    MoveToNewSlot(slot, old, files(fresh));
    WriteSlot(slot, fresh);
  } else {
    MoveToNewSlot(slot, fresh, files(old));
  }
}

// Returns true when the caller may go on with the slot. With 100 slots in the filespace, a member
// at slot 130 whose file exists raises LastSlot to 130; without a file the member loses the slot
// and false is returned.
bool TFilespaceRepair::TakeSlotBeyondFilespace(IRegistry& registry, int32_t position, int32_t slot) {
  const int32_t last = db_.DataRecord.LastSlot;
  const std::string description = registry.DescribeMember(position);
  if (slot >= 1 && slot <= FilespaceCapacity) {
    std::string primary, secondary;
    MemberFiles(registry, position, primary, secondary);
    if (!primary.empty() || !secondary.empty()) {
      db_.ReportError(std::string("Slot beyond file space") + RepairNewLine + "Extending the filespace to " + Num(slot) +
                      " slots" + RepairNewLine + "Filespace=" + Num(last) + RepairNewLine + "Slot=" + Num(slot) +
                      RepairNewLine + description);
      db_.DataRecord.LastSlot = slot;
      db_.WriteKnoFile(false);
      return true;
    }
  }
  // No file the collection made lies there, and the next new file would be
  // given the slot: the member lets it go, a page becoming plain text.
  db_.ReportError((slot < 1 || slot > FilespaceCapacity
                       ? "Slot #" + Num(slot) + " lies outside the filespace"
                       : "Slot #" + Num(slot) + " lies beyond the filespace's " + Num(last) + " slots and holds no file") +
                  RepairNewLine + description + RepairNewLine + "The member is left without a file");
  if (registry.Kind() == rkText) registry.SetMemberFormat(position, 0);
  registry.SetMemberSlot(position, 0);
  return false;
}

int32_t TFilespaceRepair::NewSlot() {
  // After the last slot: the empty-slot list is not trusted until the check
  // has seen every member.
  if (db_.DataRecord.LastSlot >= FilespaceCapacity) throw std::overflow_error("The filespace is full");
  const int32_t slot = ++db_.DataRecord.LastSlot;
  db_.WriteKnoFile(false);
  db_.MakeSlotFolder(slot);
  return slot;
}

// Gives the member a fresh slot of its own, copying its primary file there or, failing that, its
// secondary one. The keeper's files are passed in so that none of them is deleted as the original
// of a move.
void TFilespaceRepair::MoveToNewSlot(int32_t slot, TSlotUseRecord record, const std::vector<std::string>& keeper) {
  IRegistry* registry = db_.GetRegistry(record.Kind);
  if (!registry) return;
  const int32_t q = record.Position;
  std::string primary, secondary;
  MemberFiles(*registry, q, primary, secondary);
  const std::string description = registry->DescribeMember(q);
  const int32_t target = NewSlot();
  const std::string to = " to slot #" + Num(target);
  uint8_t location = 0;
  if (!primary.empty()) {
    // The copy checks that every byte arrived before the original goes.
    if (db_.CopyToFilespace(primary, target) != target) return;
    const bool shared = SharesFile(primary, keeper);
    db_.ReportError((shared ? "Copying file " : "Moving file ") + primary + RepairNewLine + to + RepairNewLine +
                    description);
    // The page's folder of companion files goes only after the page itself was deleted; if that
    // was refused, both stay.
    if (!shared && DeleteInsideFilespace(primary) && FilesFolderExists(primary))
      DeleteDirectoryTree(GetFilesFolderName(primary), false);  // it went along with the page
    location = 1;
  } else if (!secondary.empty()) {
    // A secondary file is copied and its original stays where it is, which the report below says.
    if (db_.CopyToFilespace(secondary, target) != target) return;
    db_.ReportError("Copying file " + secondary + RepairNewLine + to + RepairNewLine + description);
    location = 1;
  }
  if (!secondary.empty())
    db_.ReportError("File " + secondary + RepairNewLine + " remains at duplicated filespace slot" + RepairNewLine +
                    description);
  if (location == 0)
    db_.ReportError(std::string("Slot files missing") + RepairNewLine + "Slot=" + SlotRelativePath(slot) +
                    RepairNewLine + description);
  // A member without files still gets the new slot, with Location 0, so that two members no longer
  // name the same one.
  record.Location = location;
  WriteSlot(target, record);
  registry->SetMemberSlot(q, target);
}

// Enters each member's slot in the map and settles conflicts on the way. Returns false only when
// the user cancelled, which tells Run that the map is cut short.
bool TFilespaceRepair::VerifyRegistryFilespace(IRegistry& registry) {
  TRegistryFiles files(&registry);
  const bool texts = registry.Kind() == rkText;
  const bool stripFormats = texts && RepairOptions.RebuildRegistries && RemoveFormatting;
  const int32_t n = registry.CountMemberRecords();
  for (int32_t p = 1; p <= n; ++p) {
    db_.ProgressDone += 10;
    // Units are added for each member, but the box is redrawn and asked for a cancel only at every
    // tenth.
    if (p % 10 == 0) {
      db_.AddProgress(0);
      if (db_.PollCancel()) return false;
    }
    int32_t q = p;
    uint8_t format = registry.GetMemberFormat(q);
    if (stripFormats && static_cast<size_t>(p) < db_.FormattedTexts.size() && db_.FormattedTexts[p] &&
        (format == 1 || format == 2)) {
      ++(format == 1 ? db_.RtfStripped : db_.HtmlStripped);
      std::string title;
      q = p;
      registry.GetMemberTitle(q, title);
      AddRepairLine(db_, "Warning! Removing formatting from member #" + Num(p) + ":" + RepairNewLine + "Text: " +
                             title + RepairNewLine + "Format: " + FileFormatName(rkText, format));
      registry.DropHTMLFile(p);
      q = p;
      // Read again because dropping the file can change the format, and the test below must see
      // the present one.
      format = registry.GetMemberFormat(q);
    }
    // Only HTML texts have slot files.
    if (texts && format != 2) continue;
    if (registry.IsMemberDeleted(p)) continue;
    const int32_t slot = registry.GetMemberSlot(p);
    if (slot == 0) continue;
    if ((registry.Kind() == rkImage || registry.Kind() == rkSound) && format == 3) continue;
    // A slot outside 1 to LastSlot goes on only if the filespace was extended to reach it.
    if ((slot < 1 || slot > db_.DataRecord.LastSlot) && !TakeSlotBeyondFilespace(registry, p, slot)) continue;
    // A slot already named belongs to a member seen earlier, in this registry or in one before it.
    if (IsSlotNamed(slot)) ResolveSharedSlot(registry, p, slot);
    else RegisterSlot(registry, p, slot);
    // Asked after the registration, since a text that lost its page has let the slot go and the
    // slot may then stay on the list. The bit and the queue are changed together.
    if (IsListedEmpty(slot) && IsSlotNamed(slot)) {
      db_.ReportError("Used slot placed on empty slot list #" + Num(slot) + RepairNewLine +
                      registry.DescribeMember(p));
      SetListedEmpty(slot, false);
      if (db_.EmptySlots) db_.EmptySlots->Remove(slot);
    }
  }
  return true;
}

// ---- unused slots -------------------------------------------------------------

void TFilespaceRepair::InspectSlots() {
  if (filespaceRoot_.empty()) {
    ShowError("Cannot inspect filespace slots: the filespace folder cannot be found");
    return;
  }
  AddRepairLine(db_, "Inspecting filespace slots");
  int32_t unused = 0;
  std::vector<int32_t> added;
  std::string listedFolder;
  TSlotLevels missingLevels;
  int missingDepth = 0;
  std::vector<TEntry> entries;
  const int32_t last = db_.DataRecord.LastSlot;
  const fs::path root(filespaceRoot_);
  for (int32_t i = 1; i <= last; ++i) {
    db_.ProgressDone += 5;
    if (i % 50 == 0) {
      db_.AddProgress(0);
      // Leaves the loop but not the method: the slots found so far are still added to the list
      // below before the cancel ends the step.
      if (db_.PollCancel()) break;
    }
    if (IsSlotNamed(i)) continue;
    // Slots below a folder found missing have no files: nothing to look at.
    const TSlotLevels levels = SlotToLevels(i);
    // If the folder levels 3, 7 were found missing (depth 2), a slot under 3, 7, 5 is recorded as
    // unused without touching the disk, while one under 3, 8 is looked up.
    if (missingDepth > 0 && levels.Count >= missingDepth &&
        std::equal(levels.Folder.begin(), levels.Folder.begin() + missingDepth, missingLevels.Folder.begin())) {
      ++unused;
      if (!IsListedEmpty(i)) {
        SetListedEmpty(i, true);
        added.push_back(i);
      }
      continue;
    }
    // Composed from the number alone: a damaged list of empty slots can
    // stretch the filespace to millions of slots, most without a folder.
    std::string relative = SlotRelativePath(i);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::string base = (root / relative).string();
    ++unused;
    if (!IsListedEmpty(i)) {
      SetListedEmpty(i, true);
      added.push_back(i);
    }
    // Ten slots share a folder: it is read once for all of them.
    const fs::path path(base);
    const std::string folder = path.parent_path().string();
    if (folder != listedFolder) {
      listedFolder = folder;
      entries.clear();
      std::error_code ec;
      if (fs::is_directory(folder, ec)) {
        entries = ListFolder(folder);
      } else {
        // The highest missing folder: no slot below it is looked at again.
        int depth = levels.Count;
        fs::path highest(folder);
        // Climbs while the parent is missing too. For levels 3, 7, 2 with only 3 present it stops
        // at 3, 7 with depth 2, which covers more slots than the folder itself would.
        while (depth > 1 && !fs::is_directory(highest.parent_path(), ec)) {
          highest = highest.parent_path();
          --depth;
        }
        missingLevels = levels;
        missingDepth = depth;
      }
    }
    const std::string name = UpperCaseAscii(path.filename().string());
    std::vector<std::string> stray;
    std::string companion;
    for (const TEntry& e : entries) {
      const std::string upper = UpperCaseAscii(e.Name);
      const std::string full = (fs::path(folder) / e.Name).string();
      if (upper == name + "_FILES") companion = full;
      // The dot belongs to the comparison: without it the files of a slot named 1 would also take
      // in those of 12.
      if (upper.rfind(name + ".", 0) != 0 || e.IsDir) continue;
      // Files ending in .DEL are deleted at once, while other plain files are kept for the recover
      // folder. Links are left where they are.
      if (upper == name + ".DEL") DeleteInsideFilespace(full);
      else if (e.IsRegular && !e.IsLink) stray.push_back(full);
    }
    const bool transferred = stray.empty() || TransferStrayFiles(base, stray);
    // The companion folder goes only after every stray file was copied, since a page copied later
    // would lack its pictures.
    if (!companion.empty() && transferred) DeleteDirectoryTree(companion, false);
    // Forces the folder to be read again for the next slot, as the entries held would still name
    // files moved away.
    if (!stray.empty() || !companion.empty()) listedFolder.clear();  // the folder changed
  }
  if (db_.EmptySlots && !added.empty()) {
    TQueue& list = *db_.EmptySlots;
    const int32_t count = list.Count();
    // The list grows once for all additions. With 5 entries and 2 new ones, these land at
    // positions 6 and 7, as the queue counts from 1.
    list.SetCount(count + static_cast<int32_t>(added.size()));
    for (size_t k = 0; k < added.size(); ++k) list.SetItem(count + static_cast<int32_t>(k) + 1, added[k]);
    list.SaveIfAuto();
  }
  if (db_.Cancelled) return;
  if (unused > 0) ShowInformation("Unused filespace slot count: " + Num(unused));
  const int32_t listed = db_.EmptySlots ? db_.EmptySlots->Count() : 0;
  // With the additions made, a sound list has one entry for each unused slot. A difference points
  // to duplicates, entries out of range or slots in use, which ReconcileEmptySlots removes.
  if (unused != listed) db_.ReportError("Original empty slots file reports " + Num(listed) + " slots");
}

// Copies files that no member claims into the recover folder and deletes each original after its
// copy succeeded. False means that at least one copy failed, and the caller then keeps the
// companion folder.
bool TFilespaceRepair::TransferStrayFiles(const std::string& slotPath, const std::vector<std::string>& files) {
  const fs::path recover = fs::path(db_.CollectionPath) / "recover";
  std::string last = recover.string();
  bool all = true;
  try {
    if (!MakeDirectory(recover.string())) throw std::runtime_error("Cannot create " + recover.string());
    const std::string from = fs::path(slotPath).parent_path().string();
    for (const std::string& file : files) {
      const fs::path source(file);
      // An earlier repair's file of the same name stays: the new one gets a number.
      fs::path target = recover / source.filename();
      std::error_code ec;
      // A second page.htm becomes "page (2).htm", a third "page (3).htm". Asking about the link
      // itself makes a dangling link count as a name already taken.
      for (int k = 2; fs::symlink_status(target, ec).type() != fs::file_type::not_found; ++k)
        target = recover / (source.stem().string() + " (" + Num(k) + ")" + source.extension().string());
      last = target.string();
      db_.ReportError("Transferring stray file " + source.filename().string() + RepairNewLine + "From: " +
                      (fs::path(from) / source.filename()).string() + RepairNewLine + "To: " + last);
      if (CopyHtmlFileWithFolder(file, last)) DeleteInsideFilespace(file);
      else all = false;
    }
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Error transferring files") + RepairNewLine + "From: " + slotPath + RepairNewLine +
                           "To: " + last,
                       e);
    return false;
  }
  return all;
}

bool TFilespaceRepair::DeleteInsideFilespace(const std::string& file) {
  std::error_code ec;
  const fs::path path(file);
  // Looks at the entry itself and does not follow it, so a link is refused even when it leads to a
  // plain file, as is a folder.
  if (fs::symlink_status(path, ec).type() != fs::file_type::regular) {
    db_.ReportError("Not deleted: " + file + RepairNewLine + "It is not a plain file");
    return false;
  }
  // Inside the filespace, and inside the collection folder: a filespace
  // that is itself a link out is no place of the collection's.
  if (filespaceRoot_.empty() || !TInsideFolder(db_.CollectionFile("elements")).Refusal(path).empty() ||
      !TInsideFolder(db_.CollectionPath).Refusal(path).empty()) {
    db_.ReportError("Not deleted: " + file + RepairNewLine + "It lies outside the collection's filespace");
    return false;
  }
  if (!RemoveFile(path, ec) || ec) {
    ShowError("Cannot delete " + file);
    return false;
  }
  return true;
}

// Rebuilds the list as one entry for each slot no member names. With 5 slots, 1, 3 and 4 named,
// and the list 2, 2, 9, 3, the first 2 is kept, the second 2, the 9 and the 3 are dropped, and the
// missing 5 is appended, giving 2, 5.
void TFilespaceRepair::ReconcileEmptySlots() {
  if (db_.Cancelled || !db_.EmptySlots) return;
  TQueue& list = *db_.EmptySlots;
  const int32_t last = db_.DataRecord.LastSlot;
  std::vector<int32_t> kept;
  // One entry more than there are slots, so that the slot number is the index; a negative last
  // slot counts as 0.
  std::vector<bool> seen(static_cast<size_t>(std::max(last, 0)) + 1, false);
  bool changed = false;
  for (int32_t i = 1; i <= list.Count(); ++i) {
    const int32_t s = list.GetItem(i);
    // A value no slot has would be handed out to a new file as a slot.
    if (s <= 0 || s > last) {
      db_.ReportError("Slot #" + Num(s) + " on the empty slot list lies outside the filespace" + RepairNewLine +
                      "Slots: 1 to " + Num(last) + RepairNewLine + "It was removed from the list");
      changed = true;
      continue;
    }
    // A slot listed twice could be given to two new files. The repeat is dropped without a report.
    if (seen[s]) {
      changed = true;
      continue;
    }
    seen[s] = true;
    if (IsSlotNamed(s)) {
      db_.ReportError("Slot #" + Num(s) + " reported as unused" + RepairNewLine + "Path=" + SlotRelativePath(s));
      changed = true;
      continue;
    }
    kept.push_back(s);
  }
  for (int32_t s = 1; s <= last; ++s) {
    // What remains is a slot neither claimed by a member nor on the list, which would otherwise
    // stay vacant and out of reach.
    if (IsSlotNamed(s) || seen[s]) continue;
    db_.ReportError("Vacant slot #" + Num(s) + " reported as used" + RepairNewLine + "Path=" + SlotRelativePath(s));
    kept.push_back(s);
    changed = true;
  }
  // A list that was right already is not written again.
  if (!changed) return;
  list.SetCount(static_cast<int32_t>(kept.size()));
  for (size_t k = 0; k < kept.size(); ++k) list.SetItem(static_cast<int32_t>(k) + 1, kept[k]);
  list.SaveIfAuto();
}

}  // namespace kv
