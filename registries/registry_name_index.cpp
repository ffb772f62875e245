// The name index: lookups by name in name order, positions and indexes,
// and the index rebuilt from the member records.
#include "registries/registry.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "platform/codepage.h"
#include "registries/registry_detail.h"

namespace kv {

namespace fs = std::filesystem;
using namespace registry_detail;

// ---------------------------------------------------------------- name index

namespace {

// A place of [lo, hi) of a block to divide a lookup's range at: the middle,
// or a place beside it whose name is known already, which saves reading a
// name. The lookups of a session (a batch's additions, which shift the
// names after them one place on, or lookups all over the index) meet the
// names the last ones read beside the middles.
size_t PivotIn(const TNameCache& names, const std::vector<int32_t>& positions, size_t lo, size_t hi) {
  constexpr size_t kReach = 16;
  const size_t middle = lo + (hi - lo) / 2;
  if (hi - lo < 4 * kReach) return middle;
  for (size_t step = 0; step <= kReach; ++step) {
    if (names.Find(positions[middle + step])) return middle + step;
    if (names.Find(positions[middle - step])) return middle - step;
  }
  return middle;
}

}  // namespace

bool TRegistry::BinarySearchIndex(const std::string& rawName, int32_t& index) {
  const std::string name = TrimMemberName(rawName);
  try {
    const TPositionList& list = CurrentList();
    const auto before = [&](int32_t position) { return NameIndexLess(IndexName(position), name); };
    // First over the blocks of the list by the name each begins with, then
    // within the one block the name falls in. A run of lookups (a batch of
    // additions) passes the same few first names, each read once and kept,
    // instead of a new place at every step as the places shift with each
    // addition; the block searched is read whole, as a lookup reads the
    // block it ends in anyway. `block` becomes the first block whose first
    // name does not stand before `name`.
    size_t block = 0, end = list.BlockCount();
    int32_t endFirst = 0;  // the position the first name of block `end` belongs to
    while (block < end) {
      const size_t middle = block + (end - block) / 2;
      const int32_t first = PeekPlace(list, list.BlockStart(middle));
      if (before(first)) {
        block = middle + 1;
      } else {
        end = middle;
        endFirst = first;
      }
    }
    // The place (0-based) of the first name that does not stand before
    // `name`: in the block before, or that block's first.
    int32_t place = block < list.BlockCount() ? list.BlockStart(block) : list.Size();
    int32_t at = endFirst;
    if (block > 0) {
      int32_t blockFirst = 0;
      const std::vector<int32_t>& positions = list.BlockAt(list.BlockStart(block - 1), blockFirst);
      // Its first name stands before `name`: the search begins after it.
      size_t lo = 1, hi = positions.size();
      while (lo < hi) {
        const size_t pivot = PivotIn(names_, positions, lo, hi);
        if (before(positions[pivot]))
          lo = pivot + 1;
        else
          hi = pivot;
      }
      if (lo < positions.size()) {
        place = blockFirst + static_cast<int32_t>(lo);
        at = positions[lo];
      }
    }
    index = place + 1;
    const bool found = place < list.Size() && IndexName(at) == name;
    // The block the lookup ends in is read, and so checked: damage there
    // would make it miss its member or place a new one wrongly, and is
    // reported after it.
    if (list.Size() > 0) {
      int32_t blockFirst = 0;
      list.BlockAt(std::min(place, list.Size() - 1), blockFirst);
    }
    return found;
  } catch (const std::exception&) {
    ReportAccessError("Cannot find registry member index for:" + name);
    index = 1;
    return false;
  }
}

int32_t TRegistry::PeekPlace(const TPositionList& list, int32_t place) {
  bool fromFile = false;
  const int32_t p = list.Peek(place, fromFile);
  CountPeekedFault(p, fromFile);
  return p;
}

std::vector<int32_t> TRegistry::PeekRunOfPlaces(const TPositionList& list, int32_t place, int32_t count) {
  TPositionList::TPeekedRun run = list.PeekRun(place, count);
  for (size_t i = 0; i < run.Positions.size(); ++i) CountPeekedFault(run.Positions[i], run.FromFile[i]);
  return std::move(run.Positions);
}

void TRegistry::CountPeekedFault(int32_t position, bool fromFile) {
  if (fromFile && (position < 1 || position > blockFaults_.Highest)) {
    ++blockFaults_.Faults;
    if (position > blockFaults_.Highest) ++blockFaults_.Beyond;
  }
}

bool TRegistry::FindIndex(const std::string& name, int32_t& index) {
  const int saved = current_;
  if (KeySorted) SetSubset(0);
  bool found = false;
  try {
    if (CurrentList().Empty()) {
      index = 1;
    } else {
      TFilesBracket files(*this);
      found = BinarySearchIndex(name, index);
    }
  } catch (const std::exception&) {
    ReportAccessError("Cannot proceed with registry search");
  }
  if (KeySorted) SetSubset(saved);
  ReportIndexBlockFaults();
  return found;
}

bool TRegistry::FindMember(const std::string& name, int32_t& position) {
  int32_t index = 0;
  const std::string stored = Utf8ToStored(name);
  const int saved = current_;
  if (KeySorted) SetSubset(0);
  bool found = FindIndex(stored, index);
  if (!found && stored != name) found = FindIndex(name, index);
  position = index >= 1 && index <= CurrentList().Size() ? PositionAtIndex(index) : 0;
  if (KeySorted) SetSubset(saved);
  return found;
}

int32_t TRegistry::PositionAtIndex(int32_t index) {
  if (index == 0) return 0;
  const auto& list = CurrentList();
  if (index < 0 || index > list.Size()) {
    ShowError("Error accessing registry memory");
    return 0;
  }
  return list.At(index - 1);
}

int32_t TRegistry::IndexOfPosition(int32_t position) {
  if (position == 0) return 0;
  // The name index is in name order: a live member is found by its name,
  // and only a member not found that way is looked for place by place.
  if (current_ == 0 && position > 0 && position <= highest_) {
    const std::string name = IndexName(position);
    int32_t index = 0;
    if (!name.empty() && BinarySearchIndex(name, index) && CurrentList().At(index - 1) == position) return index;
  }
  return CurrentList().Find(position) + 1;
}

int32_t TRegistry::GetSlotAtIndex(int32_t index) { return GetMemberSlot(PositionAtIndex(index)); }

int32_t TRegistry::CountIndexOrderFaults() {
  SetSubset(0);
  TFilesBracket files(*this);
  int32_t faults = 0, previous = 0;
  NameIndex().ForEach([&](int32_t p) {
    if (previous != 0 && !NameIndexLess(IndexName(previous), IndexName(p))) ++faults;
    previous = p;
  });
  return faults;
}

void TRegistry::Reindex(bool unsaved) {
  RebuildNameIndex(unsaved);
  ShowInformation("Registry checkup complete");
}

void TRegistry::RebuildNameIndex(bool unsaved) {
  indexChecked_ = true;  // the index read below is replaced, not checked
  blockFaults_ = TIndexBlockFaults{};
  const int saved = current_;
  SetSubset(0);
  const int32_t oldCount = SubsetCount(0);
  NameIndex().Clear();
  wholeIndexDue_ = true;
  MarkSubsetChanged(0);
  {
    TFilesBracket files(*this);
    std::unique_ptr<TProgressBox> box;
    if (highest_ > 1000) {
      box = std::make_unique<TProgressBox>();
      box->Start("Reindexing registry", highest_);
    }
    // Every live member's name read in one pass over each file, then all put
    // in name order at once: a lookup and an insertion per member took about
    // a minute for a million members.
    std::vector<std::pair<int32_t, TRegistryMemberRecord>> live;
    live.reserve(static_cast<size_t>(std::max(highest_, 0)));
    ForEachRecordOf(memFile_, [&](int32_t p, const TRegistryMemberRecord& r) {
      if (box && p % 65536 == 0) box->ShowDone(std::min(p, highest_));
      if (p <= highest_ && r.TextOffset != 0) live.emplace_back(p, r);
    });
    std::vector<TNamedMember> named;
    ReadEntries(live, named);
    live = {};
    // The order of a name index: upper case first, then the exact bytes
    // descending, each upper-case form made once; equal names keep the
    // order of their positions.
    std::vector<std::string> upper(named.size());
    for (size_t i = 0; i < named.size(); ++i) upper[i] = UpperCp1252(named[i].Name);
    std::vector<uint32_t> order(named.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      if (const int c = upper[a].compare(upper[b]); c != 0) return c < 0;
      return named[a].Name.compare(named[b].Name) > 0;
    });
    upper = {};
    std::vector<int32_t> positions;
    positions.reserve(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
      TNamedMember& member = named[order[k]];
      if (k > 0 && (kind_ == rkTranslation || kind_ == rkComment) && member.Name == named[order[k - 1]].Name)
        ShowError("Duplicate name: " + MemberTitleLine(StoredToUtf8(member.Name)));
      positions.push_back(member.Position);
    }
    for (TNamedMember& member : named) names_.Keep(member.Position, std::move(member.Name));
    if (box) box->ShowDone(highest_);
    auto& list = subsets_[0].Items;
    list.Assign(positions);
    const int32_t newCount = list.Size();
    if (newCount != oldCount && !unsaved)
      ShowError(std::string("Wrong size of registry index") + kCrlf + "Reported: " + std::to_string(oldCount) + kCrlf +
                "Found: " + std::to_string(newCount));
    SetSubset(saved == 255 ? 0 : saved);
  }
}

}  // namespace kv
