#include "contents/browser_sort.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "collection/database.h"
#include "collection/element_names.h"
#include "collection/file_guard.h"
#include "collection/record_blocks.h"
#include "collection/registry_services.h"
#include "contents/browser.h"
#include "contents/browser_columns.h"
#include "foundation/errors.h"
#include "foundation/codecs.h"
#include "foundation/rounding.h"
#include "registries/registry.h"

namespace kv {

namespace {

using K = TBrowserSortKey;

// The 1-based place of every text member in the name index, by member
// position; 0 for a member the index lacks. The index is taken whole in one
// pass (not place by place), whatever subset the registry shows.
class TTitleOrder {
 public:
  explicit TTitleOrder(IRegistry* texts) {
    auto* registry = dynamic_cast<TRegistry*>(texts);
    if (registry == nullptr) return;
    TRegistryFiles files(texts);
    const std::vector<int32_t> positions = registry->NameIndexPositions();
    count_ = static_cast<int32_t>(positions.size());
    place_.assign(static_cast<size_t>(std::max(registry->HighestPosition(), 0)) + 1, 0);
    for (int32_t index = 1; index <= count_; ++index) {
      const int32_t position = positions[static_cast<size_t>(index - 1)];
      if (position > 0 && static_cast<size_t>(position) < place_.size()) place_[static_cast<size_t>(position)] = index;
    }
  }
  // Members less the place: the first name gets the largest key, and a
  // title outside the index the largest of all.
  int32_t Key(int32_t titleMember) const {
    const bool listed = titleMember > 0 && static_cast<size_t>(titleMember) < place_.size();
    return count_ - (listed ? place_[static_cast<size_t>(titleMember)] : 0);
  }

 private:
  int32_t count_ = 0;
  std::vector<int32_t> place_;
};

int32_t Clamped(double value) {
  if (!std::isfinite(value)) return value > 0 ? INT32_MAX : INT32_MIN;
  return static_cast<int32_t>(std::clamp<int64_t>(RoundHalfEven(std::clamp(value, -3e9, 3e9)), INT32_MIN, INT32_MAX));
}

int32_t KeyOf(TDatabase& db, TBrowserSortKey key, const TItemInfo& r, const TTitleOrder& titles) {
  switch (key) {
    case K::ElementNumber: return 0;  // the caller's: the element itself
    case K::Ordinal: return Clamped(std::min(Real48ToDouble(r.Ordinal), 1'000'000.0) * 100);
    case K::Interval: return r.Interval;
    case K::Repetitions: return r.Repetitions;
    case K::Lapses: return r.Lapses;
    case K::LastRepetition: return r.LastRepetition;
    case K::NextRepetition: return int32_t{r.LastRepetition} + r.Interval;
    case K::Title: return titles.Key(r.Title);
    case K::Difficulty: return Clamped(TDatabase::GetDifficulty(r) * 100);
    case K::ForgettingIndex: return r.ForgettingIndex != 0 ? r.ForgettingIndex : db.DataRecord.DefaultForgettingIndex;
    case K::Postpones: return r.Postpones;
    case K::Delay: {
      int32_t days = 0;
      double recall = 0;
      return Clamped(db.GetElementDelay(r, days, recall) * 100);
    }
    case K::Type: return ElementStateIndex(r.Status, r.ElementType);
    case K::AFactor: return r.AFactor;
    case K::UFactor: return r.UFactor;
  }
  return 0;
}

}  // namespace

std::optional<TBrowserSortKey> SortKeyOfField(TBrowserField field) {
  switch (field) {
    case bfElNo: return K::ElementNumber;
    case bfOrd: return K::Ordinal;
    case bfIntrv: return K::Interval;
    case bfReps: return K::Repetitions;
    case bfLaps: return K::Lapses;
    case bfLastRep: return K::LastRepetition;
    case bfNextRep: return K::NextRepetition;
    case bfTitle: return K::Title;
    case bfDif: return K::Difficulty;
    case bfFI: return K::ForgettingIndex;
    case bfPost: return K::Postpones;
    case bfDelay: return K::Delay;
    case bfType: return K::Type;
    case bfAF: return K::AFactor;
    case bfUF: return K::UFactor;
    case bfNone:
    case bfSel:
    case bfNo:
    case BrowserFieldCount: return std::nullopt;
  }
  return std::nullopt;
}

void ComputeBrowserSortKeys(TDatabase& db, const TQueue& set, TBrowserSortKey key, TQueue& keys) {
  const int32_t n = set.Count();
  keys.SetCount(n);
  if (key == K::ElementNumber) {
    for (int32_t p = 1; p <= n; ++p) keys.SetItem(p, set.GetItem(p));
    return;
  }
  const int32_t elements = db.GetElementCount();
  // Positions in element order, so that the element file is read block by
  // block once, however the set is ordered.
  std::vector<std::pair<int32_t, int32_t>> order;
  order.reserve(static_cast<size_t>(n));
  for (int32_t p = 1; p <= n; ++p) {
    const int32_t element = set.GetItem(p);
    if (element >= 1 && element <= elements)
      order.emplace_back(element, p);
    else
      keys.SetItem(p, INT32_MIN);
  }
  if (!std::is_sorted(order.begin(), order.end())) std::sort(order.begin(), order.end());
  const TTitleOrder titles(key == K::Title ? db.GetRegistry(1) : nullptr);
  TElementInfoGuard info(db);
  TItemInfoBlocks records(db, 4096);
  for (const auto& [element, p] : order) keys.SetItem(p, KeyOf(db, key, records.Get(element), titles));
}

// ---- the browser's sorting ---------------------------------------------------------------------

void TBrowser::SortByColumn(int column, const std::string& header) {
  if (column <= 0 || column >= BrowserColumnCount) return;
  if (const std::optional<TBrowserSortKey> key = SortKeyOfField(BrowserFieldOf(header))) SortBy(column, *key);
}

void TBrowser::SortBy(int column, TBrowserSortKey key) {
  // Only a header click can end a drag; a menu command always sorts.
  if (column != 0 && DragMoves >= 5) {
    DragMoves = 0;
    return;
  }
  TItems* items = model_.Items();
  if (items == nullptr) return;
  try {
    TQueue keys("", false);
    ComputeBrowserSortKeys(db_, items->Elements, key, keys);
    items->SortByKeys(keys);
    if (column != 0) {
      uint8_t& descending = BrowserColumns[static_cast<size_t>(column)].Descending;
      if (descending != 0) items->Elements.Reverse();
      descending = descending != 0 ? 0 : 1;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error sorting the browser", e);
  }
  // Marks belong to rows, which now hold other elements.
  model_.SetAllMarks(TRowMark::Unselected);
  ShowFirstRow();
}

void TBrowser::Randomize() {
  TItems* items = model_.Items();
  if (items == nullptr) return;
  items->Elements.Shuffle();
  ShowFirstRow();
}

void TBrowser::ShowFirstRow() {
  // Rows are read again before row 1 is selected, so that its selection
  // sees the element that is there now.
  model_.Refresh();
  if (view_ != nullptr && ElementCount() > 0) view_->SetCurrentRow(0);
  RefreshGrid();
}

}  // namespace kv
