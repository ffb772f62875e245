// Renaming, deleting and merging registry members, the removal of their
// object files and the redirections merging leaves behind.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "foundation/choice_dialogs.h"
#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/message_box.h"
#include "foundation/path_texts.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "registries/registry.h"
#include "collection/collection_view.h"
#include "foundation/element_window_services.h"
#include "registries/registry_dialogs.h"
#include "registries/registry_detail.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

using registry_detail::kCrlf;


// The .reg entry of a stored name: the bytes, 0, the position, 1.
std::string EntryBytes(const std::string& stored, int32_t position) {
  // "cat" gives 3 + 1 + 4 + 1 = 9 bytes. The position goes in as the machine's own four bytes, so
  // it may hold zeros itself, and only the first 0 ends the name.
  std::string entry = stored;
  entry += '\0';
  char b[4];
  std::memcpy(b, &position, 4);
  entry.append(b, 4);
  entry += '\1';
  return entry;
}

// The middle test is a range over the enumeration: a kind inserted between rkImage and rkProgram
// would count as one with object files.
bool KindHasObjects(TRegistryKind kind) {
  return kind == rkText || (kind >= rkImage && kind <= rkProgram) || kind == rkOLE;
}

}  // namespace

// ---------------------------------------------------------------- renaming

int32_t TRegistry::RenameMember(int32_t position, const std::string& newName, bool makeUnique) {
  // Returns the member's place in the full index, counted from 1, or 0 when the renaming was
  // refused or failed. An unchanged name writes nothing and gives the present place.
  if (!FullAccess()) {
    TellRefused("Cannot rename a registry member");
    return 0;
  }
  // Translations and comments stand at the positions of their texts and
  // elements: the registry grows to reach them.
  if ((kind_ == rkTranslation || kind_ == rkComment) && position > highest_ && position > CountMemberRecords())
    if (!FillUpToPosition(position)) return 0;
  // Tested after the growth above: before it, a position past the end would be turned away.
  if (IsInvalidPosition(position)) return 0;
  std::string name = StoredMemberName(newName);
  std::string oldStored;
  // The work is done in subset 0, the full index, since CurrentList depends on the subset
  // selected. The caller's subset comes back at the end, unless it was 255.
  const int saved = current_;
  SetSubset(0);
  int32_t result = 0;
  try {
    TFilesBracket files(*this);
    auto& index = CurrentList();
    result = IndexOfPosition(position);
    TRegistryMemberRecord r;
    ReadRecord(position, r);
    oldStored = ReadEntry(position, r);
    std::string stored = Utf8ToStored(name);
    // A deleted member has offset 0 and is written even under its old name, so renaming brings it
    // back into the registry.
    if (oldStored != stored || r.TextOffset == 0) {
      if (makeUnique) {
        // May change the name, so the stored form is made once more from the result.
        MakeNameUnique(name);
        stored = StoredMemberName(Utf8ToStored(name));
      }
      // Called ahead of the entry and record writes, as it is in RemoveMember and RedirectMember.
      NoteIndexChange(position);
      // The record gets its new offset below, while BlankEntry still needs the old one; ownership
      // is likewise asked while the record names the old entry.
      const TRegistryMemberRecord before = r;
      const bool owned = r.TextOffset != 0 && OwnsEntry(position, r);
      // The new name goes to the end of the file, and the record to it,
      // before the old entry is blanked: a kill between the writes leaves
      // the record naming a whole entry, the old name or the new. (Written
      // over the old entry, a kill could leave the record naming a blanked
      // or half-written entry, and the member without a name.)
      const int64_t offset = regFile_.Size() + 1;
      const std::string entry = EntryBytes(stored, position);
      // Offsets in records count from 1, so that 0 can mean deleted: at the end of a file of 100
      // bytes the record gets 101 and the entry is written at 100.
      regFile_.Write(offset - 1, entry.data(), entry.size());
      r.TextOffset = static_cast<int32_t>(offset);
      r.TextLength = static_cast<int32_t>(entry.size());
      WriteRecord(position, r);
      if (owned) BlankEntry(position, before);
      ForgetName(position);
      // Taken out before the search: left in, the member would stand at its old place under its
      // new name and break the order the binary search depends on. A revived member has place 0
      // and nothing to take out.
      if (result > 0) index.Erase(result - 1);
      int32_t place = 1;
      if (!index.Empty()) BinarySearchIndex(stored, place);
      // Size + 1 is a proper place too: it puts the name behind all the others.
      place = std::clamp<int32_t>(place, 1, index.Size() + 1);
      index.Insert(place - 1, position);
      MarkSubsetChanged(0);
      result = place;
    }
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Cannot rename registry member") + kCrlf + "From: \"" + StoredToUtf8(oldStored) +
                           "\"" + kCrlf + "To: \"" + name + "\"",
                       e);
    // Needed because the result may already hold the place the member had before.
    result = 0;
  }
  if (saved != 255) SetSubset(saved);
  return result;
}

char TRegistry::AskNameConflict(const std::string& oldName, const std::string& conflictName) {
  const std::string answer = SelectChoice(
      std::string("Chosen name already exists!") + kCrlf + "Old name: " + oldName + kCrlf + "Conflict name: " +
          conflictName,
      {"N", "M", "C", "Q"},
      {"Let me choose another &name", "&Merge two members into one", "&Choose a unique name automatically",
       "&Quit rename operation"});
  // A dialog closed without an answer counts as quitting.
  return answer.empty() ? 'Q' : answer[0];
}

// N keeps the object of the member being renamed, O that of the member which already bears the
// name; no answer is a cancel.
char TRegistry::AskMergeChoice(const std::string& oldName, const std::string& newName) {
  const std::string answer = SelectChoice(
      std::string("Which object should be used after merger?") + kCrlf + "New member name: " + newName,
      {"N", "O", "C"},
      {"Use &new \"" + oldName + "\" object", "Use &previous \"" + newName + "\" object", "&Cancel merger"});
  return answer.empty() ? 'C' : answer[0];
}

// True only when a rename or merger was carried out. One round of the loop asks for a name and, if
// another member has it, for a way out; just the wish for another name starts a new round.
bool TRegistry::AskRenameMember(int32_t position) {
  bool done = false;
  try {
    std::string oldName;
    int32_t p = position;
    GetMemberName(p, oldName);
    if (p == 0) return false;
    std::string answer = oldName;
    for (;;) {
      // The answer is kept from round to round, so after a conflict the box shows the name last
      // typed and not the member's own.
      if (!MessageBoxSeam->InputQuery(CapitalStem() + " registry", "New member name:", answer)) return false;
      answer = TrimMemberName(answer);
      if (answer == oldName) return false;
      // Starts as C, so a name without conflict goes straight to the renaming below.
      char choice = 'C';
      int32_t other = 0;
      // Translations may bear equal names, so they are not searched for a conflict.
      if (kind_ != rkTranslation && FindMember(answer, other) && other != p) {
        choice = AskNameConflict(oldName, answer);
        if (choice == 'Q') return false;
        if (choice == 'N') continue;
        if (choice == 'M') {
          const char merge = AskMergeChoice(oldName, answer);
          if (merge == 'O') {
            // The member being renamed becomes a redirection and its users go to the other one,
            // whose name and object stay.
            done = Redirect(p, other) != 0;
          } else if (merge == 'N') {
            // The other member's users come over; this one takes its name.
            done = Redirect(other, p) != 0 && RenameMember(p, answer, false) != 0;
          } else {
            // Cancelling the merger does not end the renaming: it goes on with a name made unique.
            choice = 'C';
          }
        }
      }
      if (choice == 'C') done = RenameMember(p, answer, true) != 0;
      break;
    }
    if (done) ElementWindowSeam->SetReloadPending();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot rename registry member", e);
  }
  return done;
}

int32_t TRegistry::ReplaceMemberText(int32_t position, const std::string& text, const std::string& oldText,
                                     const std::string& newText, int options) {
  // Works on a copy of the text and renames only if something was replaced, so without a match
  // neither the member nor the element window is touched.
  std::string changed = text;
  const int32_t count = ReplaceAllEx(changed, oldText, newText, (options & 0x20) ? rfCaseSensitive : 0);
  if (count == 0) return 0;
  if (RenameMember(position, changed, true) == 0) ShowError("Error replacing member text");
  ElementWindowSeam->SetReloadPending();
  return count;
}

// ---------------------------------------------------------------- deleting

bool TRegistry::DeletionAllowed() {
  if (FullAccess()) return true;
  TellRefused("Cannot delete a registry member");
  return false;
}

// Turns the outcome of taking the member out of the elements into a go-ahead for its deletion.
// Only Done gives one; a stop is explained to the user, while a failure adds no message here.
bool TRegistry::ReferencesRemoved(int32_t position, TReferencePass pass) {
  switch (pass) {
    case TReferencePass::Done: return true;
    case TReferencePass::Stopped:
      ShowInformation(std::string("Deletion stopped") + kCrlf + DescribeMember(position) + " stays for the elements that still use it");
      return false;
    case TReferencePass::Failed: return false;
  }
  return false;
}

// Selects the full index for RemoveMember and restores the caller's subset afterwards, except 255.
void TRegistry::DeleteMember(int32_t position, bool confirm) {
  if (!DeletionAllowed() || IsInvalidPosition(position)) return;
  if (kind_ == rkCategory && IndexCount() == 1) {
    ShowError("Cannot delete the default category");
    return;
  }
  const int saved = current_;
  SetSubset(0);
  RemoveMember(position, confirm);
  if (saved != 255) SetSubset(saved);
}

// Deletes a member whose last use has just ended, without asking. The caller has not written the
// lowered count: a successful deletion writes its own record, and if the member is still there,
// because access was refused or its file could not go, countedOut is written so that the use is
// not counted any longer.
void TRegistry::DeleteWithLastUse(int32_t position, const TRegistryMemberRecord& countedOut) {
  if (DeletionAllowed()) {
    const int saved = current_;
    SetSubset(0);
    RemoveMember(position, false, true);
    if (saved != 255) SetSubset(saved);
  }
  if (!IsMemberDeleted(position)) WriteRecord(position, countedOut);
}

// Expects subset 0 to be selected by the caller, since it erases from CurrentList. Errors are
// reported here and not thrown on, which is why DeleteWithLastUse looks at the member to learn
// whether it is gone.
void TRegistry::RemoveMember(int32_t position, bool confirm, bool lastUse) {
  try {
    TFilesBracket files(*this);
    if (kind_ == rkLexicon) confirm = false;
    // A merged position names its surviving member: that one is not deleted
    // through the old position.
    int32_t survivor = position;
    ResolveRedirection(survivor, 0);
    if (survivor != position) {
      ShowError(std::string("Deleted member position mismatch:") + kCrlf + "   Original position: " +
                std::to_string(position) + kCrlf + "   Deleted position: " + std::to_string(survivor));
      return;
    }
    TRegistryMemberRecord r;
    ReadRecord(position, r);
    if (r.TextOffset == 0) return;  // deleted already
    // Changed in memory only, until WriteRecord below. A count of 0 is what makes DropObjectFile
    // give the slot back instead of leaving a marker.
    if (lastUse) {
      r.UseCount = 0;
      r.FirstUser = 0;
    }
    // Read now because the entry is blanked below, while the lexicon needs the words at the very
    // end.
    const std::string text = StoredToUtf8(ReadEntry(position, r));
    if (confirm && r.UseCount > 0 &&
        AskYesNo("Deleted member has " + std::to_string(r.UseCount) + " user(s)" + kCrlf + "Member=" +
                 MemberTitleLine(text) + kCrlf + "Delete anyway?") != mrYes)
      return;
    NoteIndexChange(position);
    // Comes before the index, the record and the entry are changed: if the file cannot go or the
    // user declines, the member is still whole.
    if (!DropObjectFile(position, r)) return;
    auto& index = CurrentList();
    // Places count from 1 and 0 means not found, so a missing member gives -1 here.
    const int32_t place = IndexOfPosition(position) - 1;
    if (place >= 0) {
      index.Erase(place);
      MarkSubsetChanged(0);
    } else {
      // Described only here: it reads the member again (the record is
      // still as it was).
      ShowError("Cannot find deleted member in the registry index: " + DescribeMember(position));
    }
    // With users left the slot number stays, because the marker for the deleted object lies there.
    if (r.UseCount == 0) r.Slot = 0;
    // The record lets go of its entry before the entry is blanked: a crash
    // between leaves blanks no record points at.
    const TRegistryMemberRecord entry = r;
    // Use count and user chain stay, so that references still held by
    // elements can be counted down later.
    r.TextOffset = 0;
    r.Format = 0;
    r.SlotData = 0;
    WriteRecord(position, r);
    BlankEntry(position, entry);
    ForgetName(position);
    // Translations and lexicon words hang on texts alone, and they go last, when the text's own
    // record is already written.
    if (kind_ == rkText) {
      DeleteTranslationOf(position);
      RemoveWordsFromLexicon(text, position);
    }
  } catch (const std::exception& e) {
    WriteFailed("Cannot delete registry member #" + std::to_string(position), e);
  }
}

// False means that the deletion has to stop; true covers members without an object as well. Only
// the record in memory is changed, and writing it is left to the caller.
bool TRegistry::DropObjectFile(int32_t position, TRegistryMemberRecord& record) {
  if (!KindHasObjects(kind_)) return true;
  if (kind_ == rkText && record.Format != 2) {
    record.Slot = 0;  // an RTF stays in the store, no longer referenced
    return true;
  }
  std::string file;
  TMemberFileStatus status;
  int32_t p = position;
  FindMemberFile(p, 0, file, false, status);
  // The questions concern a file that is present and lies at the member's own slot; otherwise
  // DeleteObjectFile is called without them.
  if (status == mfsPresent && IsSlotFile(record.Slot, file)) {
    if (!MakeFileDeletable(file)) return false;
    // A page may have a folder of pictures and other parts that goes with it. Any answer but yes,
    // including cancel, keeps the member.
    if (UpperCaseAscii(file).find(".HTM") != std::string::npos && FilesFolderExists(file) &&
        AskYesNoCancelDefaultNo(std::string("Warning! Objects used by this HTML file will be lost") + kCrlf +
                                "Extracted elements may lose part of their content" + kCrlf +
                                "Do you still want to delete the file?") != mrYes)
      return false;
  }
  int32_t slot = record.Slot;  // packed: never bound by reference
  DeleteObjectFile(slot, record.UseCount);
  record.Slot = slot;
  return true;
}

// Sets the slot to 0 once it is given back; with users left it stays as it was. The count thus
// decides between a free slot and one marked as deleted.
void TRegistry::DeleteObjectFile(int32_t& slot, int32_t useCount) {
  if (slot == 0 || !KindHasObjects(kind_)) return;
  try {
    ICollectionView& storage = *CollectionViewSeam;
    const std::string base = storage.GetFilespacePath(slot, "", 1);
    std::vector<std::string> files;
    // The path has no extension, so the pattern finds the object whatever its type.
    CountFiles(base + ".*", &files);
    // PAR files go first and leave the list, so that an object with one beside it is not taken for
    // several files below.
    for (auto it = files.begin(); it != files.end();) {
      if (UpperCaseAscii(ExtractExtNoDot(*it)) == "PAR") {
        DeleteFileQuiet(*it);
        it = files.erase(it);
      } else {
        ++it;
      }
    }
    // With two or more files left, none of them is deleted and the slot is not given back.
    if (files.size() >= 2) {
      ShowError(std::string("Multiple files at filespace slot:") + kCrlf + base);
      return;
    }
    for (const auto& f : files) DeleteFileQuiet(f);
    // For a slot path ending in 12 this is the folder 12_files beside it.
    const std::string parts = base + "_files";
    if (FolderExists(parts)) DeleteDirectoryTree(parts, false);
    if (useCount <= 0) {
      storage.AddEmptySlot(slot);
      slot = 0;
    } else {
      // The users still holding the member see its object as deleted.
      CreateDeletedMarker(base);
    }
    // Slots 1 to 10 lie in the filespace's own folder, which stays.
    const std::string folder = ExtractParentFolder(base);
    // Runs only for a slot given back; a kept one has its marker in that folder. The path of slot
    // 1 serves to recognise the filespace's own folder.
    if (slot == 0 && folder != ExtractParentFolder(storage.GetFilespacePath(1, "", 1))) DeleteIfEmpty(folder);
  } catch (const std::exception& e) {
    WriteFailed("Error deleting object file at #" + std::to_string(slot), e);
  }
}

// Creates the folder of the slot if needed, then an empty file with the extension del. A failure
// is reported and not thrown, so the deletion around it goes on.
void TRegistry::CreateDeletedMarker(const std::string& slotPath) {
  try {
    if (!MakeDirectoryPath(ExtractParentFolder(slotPath))) {
      ShowError(std::string("Deleted slot file cannot be created") + kCrlf + slotPath);
      return;
    }
    CreateEmptyFile(NativePath(slotPath + ".del"));
  } catch (const std::exception& e) {
    WriteFailed(std::string("Cannot create deleted object file:") + kCrlf + slotPath + ".del", e);
  }
}

// The six bytes added match what EntryBytes puts behind a name, the 0, four bytes of position and
// the 1: a length of 3 blanks 9 bytes. An offset of 0 means there is no entry, and the 1 taken off
// turns the record's offset into a file position.
void TRegistry::BlankText(int32_t offset, int32_t length) {
  if (offset == 0 || length == 0 || !FullAccess()) return;
  TFilesBracket files(*this);
  const std::string twos(static_cast<size_t>(length) + 6, '\2');
  regFile_.Write(offset - 1, twos.data(), twos.size());
}

// A translation stands at the position of its text, so no search is needed. The translation
// registry may be shorter than the text registry, and a position past its end has nothing to
// delete.
void TRegistry::DeleteTranslationOf(int32_t position) {
  IRegistry* translations = CollectionViewSeam->GetRegistry(rkTranslation);
  auto* registry = dynamic_cast<TRegistry*>(translations);
  if (registry == nullptr || registry == this || position > registry->CountMemberRecords()) return;
  if (!registry->IsMemberDeleted(position)) registry->DeleteMember(position, false);
}

void TRegistry::RemoveWordsFromLexicon(const std::string& text, int32_t position) {
  if (kind_ != rkText) {
    ShowError("Deleting lexicon entries from non-text registry");
    return;
  }
  // Without a lexicon the cast gives null and nothing is removed.
  if (auto* lexicon = dynamic_cast<ILexiconRegistry*>(lexicon_)) lexicon->RemoveWords(text, position);
}

// Compares the paths without extension, so "files/12" and "Files/12.HTM" match. Both are
// normalised as text, without looking at the disk, and a path that throws on the way counts as no
// match.
bool TRegistry::IsSlotFile(int32_t slot, const std::string& file) {
  if (slot <= 0 || file.empty()) return false;
  try {
    const fs::path base = fs::path(NativePath(CollectionViewSeam->GetFilespacePath(slot, "", 0))).lexically_normal();
    const fs::path stem = fs::path(NativePath(RemoveFileExt(file))).lexically_normal();
    return SameTextAscii(base.string(), stem.string());
  } catch (const std::exception&) {
    return false;
  }
}

// ---------------------------------------------------------------- merging

int32_t TRegistry::Redirect(int32_t from, int32_t to) {
  // Merges one member into another and returns the position that took the users over, or 0. It
  // supplies what RedirectMember needs, the full index and the files bracket, and turns its
  // exceptions into a message.
  if (!FullAccess() || IsInvalidPosition(from) || IsInvalidPosition(to)) return 0;
  const int saved = current_;
  SetSubset(0);
  int32_t result = 0;
  try {
    TFilesBracket files(*this);
    result = RedirectMember(from, to);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot redirect registry member from #" + std::to_string(from) + " to #" +
                           std::to_string(to),
                       e);
    result = 0;
  }
  if (saved != 255) SetSubset(saved);
  return result;
}

int32_t TRegistry::RedirectMember(int32_t from, int32_t to) {
  TRegistryMemberRecord target;
  // The target may itself be merged: with 4 redirected to 2, merging 7 into 4 works on 2 and
  // returns 2. Following it first also lets the next test see a target that leads back to the
  // source.
  if (!FollowRedirection(to, 0, target)) throw std::runtime_error("the target's redirection is broken");
  // A member merged into itself, or into a deleted one, would lose its users.
  if (to == from) throw std::runtime_error("a member cannot be merged into itself");
  if (target.TextOffset == 0) throw std::runtime_error("the target member is deleted");
  TRegistryMemberRecord source;
  ReadRecord(from, source);
  auto& index = CurrentList();
  const int32_t place = IndexOfPosition(from) - 1;
  // Reported, but the merger goes on; only the erasing from the index is left out.
  if (place < 0) ShowError("Merged name not found in registry index: " + MemberTitleLine(StoredToUtf8(ReadEntry(from, source))));
  NoteIndexChange(from);
  DropObjectFile(from, source);
  target.FirstUser = MergeUserLists(source.FirstUser, target.FirstUser);
  target.UseCount = registry_detail::AddedUseCount(target.UseCount, source.UseCount);
  // The target is written before the source: if this write throws, the source still has its own
  // record and users.
  WriteRecord(to, target);
  // The old entry stays in the .reg file, unblanked and unreachable.
  TRegistryMemberRecord merged{};
  // Everything else in the record is 0, so its text offset looks like that of a deleted member;
  // the redirection mark tells the two apart and has to be looked at first.
  merged.Redirected = 1;
  merged.RedirectTo = to;
  WriteRecord(from, merged);
  ForgetName(from);
  if (place >= 0) {
    index.Erase(place);
    MarkSubsetChanged(0);
  }
  return to;
}

// With 7 redirected to 4 and 4 to 2, position 7 becomes 2 and record holds member 2. On a failure
// position keeps its value, though record may hold a member met on the way.
bool TRegistry::FollowRedirection(int32_t& position, int32_t user, TRegistryMemberRecord& record) {
  const int32_t start = position;
  int32_t at = position;
  std::vector<int32_t> visited;
  try {
    TFilesBracket files(*this);
    for (;;) {
      // Tested on each step, since the next position comes out of a record and may lie outside the
      // registry.
      if (at < 1 || at > highest_) {
        ShowError("Wrong redirection found");
        return false;
      }
      ReadRecord(at, record);
      if (record.Redirected == 0) break;
      visited.push_back(at);
      at = record.RedirectTo;
      // Without this test a ring such as 7 to 4 and back to 7 would be followed for ever.
      if (std::find(visited.begin(), visited.end(), at) != visited.end()) {
        ShowError(std::string("Circular registry redirection") + kCrlf + "Position: " + std::to_string(start) +
                  kCrlf + "Redirection: " + std::to_string(at));
        return false;
      }
    }
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Error scanning registry redirections") + kCrlf + "Position: " +
                           std::to_string(start) + kCrlf + "Scanning: " + std::to_string(at),
                       e);
    return false;
  }
  position = at;
  // Reported once for the entire chain, from its start to its end, and not at all for a member
  // that is not redirected.
  if (!visited.empty()) ReportRedirection(start, at, user);
  return true;
}

// Returns 1 when the position was moved on. A result of 0 leaves it as it was and stands both for
// a member not redirected and for a chain that is broken.
uint8_t TRegistry::ResolveRedirection(int32_t& position, int32_t user) {
  if (position <= 0) return 0;
  int32_t at = position;
  TRegistryMemberRecord r;
  if (!FollowRedirection(at, user, r)) return 0;
  const bool redirected = at != position;
  position = at;
  return redirected ? 1 : 0;
}

// Shown in debug mode only. User 0 means that no element is known, so its line is left out.
void TRegistry::ReportRedirection(int32_t from, int32_t to, int32_t user) {
  if (!DebugMode) return;
  const std::string separator = RepairRunning ? std::string(kCrlf) + "   " : std::string(kCrlf);
  std::string text = "Redirected registry reference:" + separator + "From Member #" + std::to_string(from) +
                     separator + "To Member #" + std::to_string(to);
  if (user != 0) text += separator + "At: " + CollectionViewSeam->ElementCaption(user);
  ShowInformation(text);
}

// Sets the two redirection fields only: users, index and names stay as they are, unlike in
// Redirect. Kind 0 lifts a redirection, since FollowRedirection takes any other value for one, and
// the target is not tested here but when it is followed.
void TRegistry::SetRedirection(int32_t position, int32_t target, uint8_t kind) {
  if (position == 0 || IsInvalidPosition(position) || !FullAccess()) return;
  ChangeRecord(position, "Cannot set registry redirection at " + std::to_string(position),
               [&](TRegistryMemberRecord& r) {
                 r.Redirected = kind;
                 r.RedirectTo = target;
               });
}

}  // namespace kv
