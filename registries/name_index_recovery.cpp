// The name index set right at opening after a session that changed members
// without writing the index: its journal replayed (name_index_journal.h),
// or, where the journal cannot be relied on, the index rebuilt whole.
#include <algorithm>
#include <stdexcept>

#include "foundation/errors.h"
#include "registries/registry.h"
#include "registries/registry_detail.h"

namespace kv {

namespace fs = std::filesystem;
using namespace registry_detail;

void TRegistry::RecoverNameIndex() {
  const bool marked = OwnFileExists(FileWithExtension(kUnsavedIndexExtension));
  if (!marked && SizeOfOwnFile(journal_->Path()) < 0) return;
  ForgetSurvey();
  // What is found on disk is removed once the index is written.
  unsavedMarked_ = true;
  std::vector<int32_t> noted;
  bool replayed = false;
  if (!marked) {
    try {
      noted = ReadNameIndexJournal(journal_->Path(), highest_);
      // The index read is checked here against the member records, not by
      // the check of its first use.
      indexChecked_ = true;
      LoadMembers(0);
      if (noted.empty() && NameIndexSound()) {
        // A journal started by a change that wrote no member.
        if (FullAccess()) {
          journal_->Remove();
          unsavedMarked_ = false;
        }
        return;
      }
      ReplayNameIndex(noted);
      replayed = NameIndexSound();
    } catch (const std::exception&) {
      replayed = false;  // the whole rebuild below reads what it can
    }
  }
  const std::string name = "The name index of the " + RegistryKindName(kind_) + " registry";
  if (replayed) {
    openingRecovery_ = name + ": " + std::to_string(noted.size()) +
                       " members changed since it was last written put in their places";
  } else {
    RebuildNameIndex(true);
    openingRecovery_ = name + ": rebuilt from the member records (" + std::to_string(SubsetCount(0)) + " members)";
  }
  subsets_[0].Modified = true;
  try {
    SaveMembers(0);
  } catch (const std::exception&) {
    // Reported by SaveMembers; the journal stays for the next opening.
  }
}

void TRegistry::ReplayNameIndex(const std::vector<int32_t>& noted) {
  TPositionList& list = subsets_[0].Items;
  std::vector<bool> isNoted(static_cast<size_t>(highest_) + 1, false);
  for (const int32_t p : noted) isNoted[static_cast<size_t>(p)] = true;
  // The places of the members not noted are as the index file has them.
  std::vector<int32_t> kept;
  kept.reserve(static_cast<size_t>(list.Size()));
  list.ForEach([&](int32_t p) {
    if (p < 1 || p > highest_ || !isNoted[static_cast<size_t>(p)]) kept.push_back(p);
  });
  TFilesBracket files(*this);
  std::vector<int32_t> named;
  for (const int32_t p : noted) {
    TRegistryMemberRecord r;
    ReadRecord(p, r);
    ForgetName(p);
    if (r.TextOffset != 0) named.push_back(p);
  }
  std::stable_sort(named.begin(), named.end(),
                   [&](int32_t a, int32_t b) { return NameIndexLess(IndexName(a), IndexName(b)); });
  // Each noted member goes before the first kept name that does not stand
  // before its own, as an addition places it. The noted come in name order,
  // so each search starts where the last one ended and widens from there.
  auto less = [&](int32_t p, const std::string& name) { return NameIndexLess(IndexName(p), name); };
  std::vector<int32_t> merged;
  merged.reserve(kept.size() + named.size());
  size_t from = 0;
  for (const int32_t p : named) {
    const std::string& name = IndexName(p);
    size_t lo = from, hi = from + 1;  // every kept place before lo stands before the name
    while (hi <= kept.size() && less(kept[hi - 1], name)) {
      lo = hi;
      hi = from + 2 * (hi - from);
    }
    hi = std::min(hi, kept.size());
    const auto place = static_cast<size_t>(
        std::lower_bound(kept.begin() + static_cast<std::ptrdiff_t>(lo), kept.begin() + static_cast<std::ptrdiff_t>(hi),
                         name, less) -
        kept.begin());
    merged.insert(merged.end(), kept.begin() + static_cast<std::ptrdiff_t>(from),
                  kept.begin() + static_cast<std::ptrdiff_t>(place));
    merged.push_back(p);
    from = place;
  }
  merged.insert(merged.end(), kept.begin() + static_cast<std::ptrdiff_t>(from), kept.end());
  list.Assign(merged);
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
