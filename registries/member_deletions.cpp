// The users of many members set at once, and the members that leaves
// unused deleted in one pass: the recount at an opening after a batch of
// additions was cut off lets go of the thousands of members of the chunk
// that never reached the tree, which one by one cost a dozen reads and
// writes each (their words in the lexicon many more).
#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

#include "foundation/errors.h"
#include "platform/codepage.h"
#include "registries/registry.h"
#include "registries/registry_detail.h"

namespace kv {

using namespace registry_detail;

void TRegistry::SetMembersUsers(const std::vector<TMemberUsersChange>& changes) {
  if (changes.empty()) return;
  if (changes.size() == 1) return SetMemberUsers(changes[0].Member, changes[0].UseCount, changes[0].Users, changes[0].Left);
  try {
    TFilesBracket files(*this);
    std::vector<const TMemberUsersChange*> valid;
    std::vector<int32_t> positions;
    for (const TMemberUsersChange& c : changes) {
      int32_t p = c.Member;
      if (IsInvalidPosition(p)) continue;
      valid.push_back(&c);
      positions.push_back(p);
    }
    std::vector<std::pair<int32_t, TRegistryMemberRecord>> records = ReadRecordsAt(memFile_, positions);
    // The new links of every member go to the end of the user file in one
    // write before any record names them: a kill between leaves the old
    // chains whole.
    std::vector<char> chain;
    const int64_t end = lstFile_.Size();
    std::vector<std::pair<int32_t, TRegistryMemberRecord>> written;
    std::vector<std::pair<int32_t, TRegistryMemberRecord>> unused;
    std::vector<int32_t> withFiles;  // unused members whose object files go one by one
    const bool deletes = UnusedMemberRule() == TUnusedMember::Deleted && FullAccess();
    for (size_t i = 0; i < valid.size(); ++i) {
      auto& [p, r] = records[i];
      if (r.TextOffset == 0 || r.Redirected != 0) continue;
      const std::vector<int32_t>& users = valid[i]->Users;
      const size_t n = std::min(users.size(), static_cast<size_t>(MaxListedUsers - 1));
      int32_t head = 0;
      for (size_t k = 0; k < n; ++k) {
        const TRegistryUserRecord link{users[k], head};
        const size_t at = chain.size();
        chain.resize(at + 8);
        std::memcpy(chain.data() + at, &link, 8);
        head = static_cast<int32_t>((end + static_cast<int64_t>(chain.size())) / 8);
      }
      r.UseCount = std::max(valid[i]->UseCount, static_cast<int32_t>(n));
      r.FirstUser = head;
      if (r.UseCount == 0 && deletes && valid[i]->Left == TLeftWithoutUsers::GoesAsItsKindLets) {
        if (kind_ == rkText && r.Format == 2)
          withFiles.push_back(p);
        else
          unused.emplace_back(p, r);
      }
      written.emplace_back(p, r);
    }
    if (!chain.empty()) lstFile_.Append(chain.data(), chain.size());
    DeleteUnusedMembers(unused, written);
    for (const int32_t p : withFiles) DeleteMember(p, false);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set the users of " + std::to_string(changes.size()) + " members of the " +
                       RegistryKindName(kind_) + " registry",
                       e);
  }
}

void TRegistry::DeleteUnusedMembers(std::vector<std::pair<int32_t, TRegistryMemberRecord>>& unused,
                                    std::vector<std::pair<int32_t, TRegistryMemberRecord>>& written) {
  // Write order, each step for all the members before the next:
  // 1. their names read and their places in the name index found (read
  //    only), and their positions noted in the index's journal;
  // 2. of texts, their translations and their words in the lexicon let go
  //    (in a pass of its own, which takes a text off a word only where the
  //    word lists it): a kill after it leaves the texts whole, which the
  //    next opening's recount deletes again, and nothing to let go twice;
  // 3. the member records (the counts of the others with them), each run of
  //    neighbours in one write: a deleted one holds no name and keeps its
  //    count and users, as a single deletion leaves it;
  // 4. their entries in the names file blanked, neighbours in one write:
  //    after the records let go of them, so that a kill between leaves
  //    blanks no record points at;
  // 5. their places taken out of the index in memory.
  std::sort(unused.begin(), unused.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TNamedMember> named;  // by place in unused
  std::vector<int32_t> places;
  if (!unused.empty()) {
    ReadEntries(unused, named);
    const int saved = current_;
    SetSubset(0);
    for (const auto& [p, r] : unused)
      if (const int32_t index = IndexOfPosition(p); index > 0) places.push_back(index - 1);
    if (saved != 255) SetSubset(saved);
    std::vector<int32_t> positions;
    for (const auto& member : unused) positions.push_back(member.first);
    NoteIndexChanges(positions);
  }
  if (kind_ == rkText && !unused.empty()) {
    std::vector<std::pair<std::string, int32_t>> texts;
    for (const TNamedMember& m : named) {
      DeleteTranslationOf(m.Position);
      texts.emplace_back(StoredToUtf8(m.Name), m.Position);
    }
    if (auto* lexicon = dynamic_cast<ILexiconRegistry*>(lexicon_)) lexicon->RemoveWordsOfTexts(texts);
  }
  for (auto& [p, r] : written) {
    const auto it = std::lower_bound(unused.begin(), unused.end(), p,
                                     [](const auto& member, int32_t position) { return member.first < position; });
    if (it == unused.end() || it->first != p) continue;
    r.TextOffset = 0;
    r.Format = 0;
    r.SlotData = 0;
    r.Slot = 0;
  }
  WriteRecords(written);
  // Only an entry read as the member's own is blanked; one holding no
  // name to read is looked at alone.
  std::vector<std::pair<int64_t, int64_t>> blanks;  // offset, length
  for (size_t i = 0; i < unused.size(); ++i) {
    const TRegistryMemberRecord& r = unused[i].second;  // as it named its entry
    if (!named[i].Name.empty())
      blanks.emplace_back(int64_t{r.TextOffset} - 1, int64_t{r.TextLength});
    else if (r.TextLength == 6)
      BlankEntry(unused[i].first, r);
  }
  std::sort(blanks.begin(), blanks.end());
  for (size_t first = 0; first < blanks.size();) {
    int64_t stop = blanks[first].first + blanks[first].second;
    size_t last = first + 1;
    for (; last < blanks.size() && blanks[last].first <= stop; ++last)
      stop = std::max(stop, blanks[last].first + blanks[last].second);
    const std::string twos(static_cast<size_t>(stop - blanks[first].first), '\2');
    regFile_.Write(blanks[first].first, twos.data(), twos.size());
    first = last;
  }
  if (unused.empty()) return;
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  TPositionList& index = NameIndex();
  for (auto it = places.rbegin(); it != places.rend(); ++it) index.Erase(*it);
  if (!places.empty()) MarkSubsetChanged(0);
  for (const auto& [p, r] : unused) ForgetName(p);
}

void TRegistry::WriteRecords(const std::vector<std::pair<int32_t, TRegistryMemberRecord>>& records) {
  std::vector<std::pair<int32_t, TRegistryMemberRecord>> sorted = records;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<char> run;
  for (size_t first = 0; first < sorted.size();) {
    size_t last = first + 1;
    while (last < sorted.size() && sorted[last].first == sorted[last - 1].first + 1) ++last;
    run.resize((last - first) * kRecordSize);
    for (size_t k = first; k < last; ++k) {
      std::memcpy(run.data() + (k - first) * kRecordSize, &sorted[k].second, kRecordSize);
      recent_.Forget(sorted[k].first - 1);  // a failed write leaves the record unknown
    }
    memFile_.Write(static_cast<int64_t>(sorted[first].first - 1) * kRecordSize, run.data(), run.size());
    for (size_t k = first; k < last; ++k) NoteRecordWritten(sorted[k].first, sorted[k].second);
    first = last;
  }
}

}  // namespace kv
