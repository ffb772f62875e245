// The name index set right at opening after a session that changed members
// without writing the index: its journal replayed (name_index_journal.h),
// or, where the journal cannot be relied on, the index rebuilt whole.
#include <algorithm>
#include <stdexcept>

#include "collection/session_recovery.h"
#include "foundation/errors.h"
#include "registries/registry.h"
#include "registries/registry_detail.h"

namespace kv {

namespace fs = std::filesystem;
using namespace registry_detail;

void TRegistry::TakeOverOwnJournal() {
  // The phonetic registries lie in the program's folder, which no session
  // marker speaks for; a repair's copy keeps no journal.
  if (recoveryCopy_ || collectionFolder_.empty() || kind_ == rkPhoneticWord || kind_ == rkPhoneticTranscription) return;
  if (SizeOfOwnFile(journal_->Path()) < 4 || OwnFileExists(FileWithExtension(kUnsavedIndexExtension))) return;
  try {
    TNameIndexNotes notes = ReadNameIndexNotes(journal_->Path(), highest_);
    if (!notes.Sealed || !LastSessionLeftEveryWrite(collectionFolder_)) return;
    if (FullAccess()) {
      CheckInsideFolder(journal_->Path());
      journal_->Continue(notes);
      unsavedMarked_ = true;
    }
    replayOnLoad_ = true;
    ownNotes_ = std::move(notes);
  } catch (const std::exception&) {
    // Taken as a journal of a session cut off: replayed below as one.
  }
}

void TRegistry::RecoverNameIndex() {
  const bool marked = OwnFileExists(FileWithExtension(kUnsavedIndexExtension));
  if (!marked && SizeOfOwnFile(journal_->Path()) < 0) return;
  ForgetSurvey();
  // What is found on disk is removed once the index is written.
  unsavedMarked_ = true;
  TNameIndexNotes notes;
  bool replayed = false;
  // The index in memory is then no longer its file with a journal of its
  // own: a journal of a session cut off may be older than the index file
  // beside it, so its additions may be in the file.
  wholeIndexDue_ = true;
  if (!marked) {
    try {
      notes = ReadNameIndexNotes(journal_->Path(), highest_);
      // The index read is checked here, not by the check of its first use.
      indexChecked_ = true;
      LoadMembers(0);
      // A journal that missed a change (a power loss that kept a member
      // record but not its note) leaves a member out, which only the member
      // records tell: they are all read, unless the session that wrote the
      // journal was cut off where every write it made was kept (a kill, in
      // this boot and mount of the files): each note was written before its
      // change, so none is missing, and the check is the cheap one of every
      // opening (faults in the index file itself).
      // The phonetic registries lie in the program's folder.
      const bool journalWhole = !collectionFolder_.empty() && kind_ != rkPhoneticWord &&
                                kind_ != rkPhoneticTranscription && LastSessionWritesKept(collectionFolder_);
      auto sound = [&] {
        if (!journalWhole) return NameIndexSound();
        return !indexFileDamaged_ && blockFaults_.Faults == 0 && SampledOrderFaults() == 0 &&
               SampledMembersUnfound() == 0;
      };
      if (notes.Count() == 0) {
        // A journal made by a change that then wrote no member; after a
        // power loss it may be all that is left of one.
        if (sound()) {
          if (FullAccess()) {
            journal_->Remove();
            unsavedMarked_ = false;
          }
          wholeIndexDue_ = false;
          return;
        }
      } else {
        ReplayNameIndex(notes, TStalePlaces::EveryNoted);
        replayed = !indexFileDamaged_ && sound() && std::exchange(blockFaults_.Faults, 0) == 0;
      }
    } catch (const std::exception&) {
      replayed = false;  // the whole rebuild below reads what it can
    }
  }
  const std::string name = "The name index of the " + RegistryKindName(kind_) + " registry";
  subsets_[0].Modified = true;
  if (replayed) {
    openingRecovery_ = name + ": " + std::to_string(notes.Count()) +
                       " members changed since it was last written put in their places";
    // The index file stays as it is and the journal goes on: the index in
    // memory is the file with the journal replayed, and a crash before the
    // index is next written replays the same journal, with what this
    // session adds to it, onto the same file. Writing the index here cost
    // the opening a rewrite of the whole file.
    if (FullAccess() && !recoveryCopy_) {
      try {
        CheckInsideFolder(journal_->Path());
        journal_->Continue(notes);
        // A seal not trusted (a power loss may have kept it but lost notes
        // before it) comes off, so that no later opening trusts it.
        journal_->Unseal();
        return;
      } catch (const std::exception&) {
        // The index is written below instead.
      }
    }
  } else {
    RebuildNameIndex(true);
    openingRecovery_ = name + ": rebuilt from the member records (" + std::to_string(SubsetCount(0)) + " members)";
  }
  try {
    SaveMembers(0);
  } catch (const std::exception&) {
    // Reported by SaveMembers; the journal stays for the next opening.
  }
}

void TRegistry::ReplayNameIndex(const TNameIndexNotes& notes, TStalePlaces stale) {
  TPositionList& list = subsets_[0].Items;
  const std::vector<int32_t> noted = notes.Positions();
  // The places the index file gives the noted members are taken out (a
  // new member has none); the places of the others are as the file has
  // them, and the blocks of the file that hold no noted member stay unread.
  // An own journal's additions at the end were never in the file: a
  // journal of additions alone needs no pass over it.
  const std::vector<int32_t>& looked = stale == TStalePlaces::SingleOnly ? notes.Single : noted;
  if (!looked.empty()) {
    std::vector<bool> isNoted(static_cast<size_t>(highest_) + 1, false);
    for (const int32_t p : looked) isNoted[static_cast<size_t>(p)] = true;
    const std::vector<int32_t> places = list.PlacesOf(isNoted);
    for (auto it = places.rbegin(); it != places.rend(); ++it) list.Erase(*it);
  }
  TFilesBracket files(*this);
  // The noted members' records, then their names, read in runs in file
  // order (a read a run, not two a member), and put in name order once.
  std::vector<std::pair<int32_t, TRegistryMemberRecord>> live = ReadRecordsAt(memFile_, noted);
  for (const int32_t p : noted) ForgetName(p);
  std::erase_if(live, [](const auto& member) { return member.second.TextOffset == 0; });
  std::vector<TNamedMember> named;
  ReadEntries(live, named);
  live = {};
  std::vector<uint32_t> order(named.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return NameIndexLess(named[a].Name, named[b].Name); });
  // Each noted member goes before the first name that does not stand
  // before its own, as an addition places it. The noted come in name order,
  // so each search starts where the last one ended and widens from there.
  auto less = [&](int32_t place, const std::string& name) { return NameIndexLess(IndexName(list.At(place)), name); };
  int32_t from = 0;  // every place before it stands before the next name
  for (const uint32_t i : order) {
    const int32_t p = named[i].Position;
    // Kept, not read again: the searches of the names after it compare
    // with it once it is placed.
    const std::string& name = names_.Keep(p, std::move(named[i].Name));
    const int32_t n = list.Size();
    int32_t lo = from, hi = from, step = 1;
    while (hi < n && less(hi, name)) {
      lo = hi + 1;
      hi = from + step;
      step *= 2;
    }
    hi = std::min(hi, n);
    while (lo < hi) {
      const int32_t middle = lo + (hi - lo) / 2;
      if (less(middle, name)) lo = middle + 1;
      else hi = middle;
    }
    list.Insert(lo, p);
    from = lo + 1;
  }
}

bool TRegistry::NameIndexSound() {
  const TPositionList& list = subsets_[0].Items;
  // 1: the record holds a name; 2: the index lists it.
  std::vector<uint8_t> state(static_cast<size_t>(highest_) + 1, 0);
  int64_t live = 0;
  ForEachMemberRecord([&](int32_t p, const TRegistryMemberRecord& r) {
    if (p >= 1 && p <= highest_ && r.TextOffset != 0) {
      state[static_cast<size_t>(p)] = 1;
      ++live;
    }
  });
  bool sound = list.Size() == live;
  list.ForEach([&](int32_t p) {
    if (p < 1 || p > highest_ || state[static_cast<size_t>(p)] != 1) sound = false;
    else state[static_cast<size_t>(p)] = 2;
  });
  return sound && SampledOrderFaults() == 0;
}

}  // namespace kv
