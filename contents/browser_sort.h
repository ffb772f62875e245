#pragma once
// The browser's sort keys: one signed 32-bit number per element, taken from
// its element record whatever its status, so that the set can be heap-sorted
// largest key first. Headers name their key; "Sel" and "No" name none.
#include <cstdint>
#include <optional>

#include "contents/browser_rows.h"

namespace kv {

class TDatabase;
class TQueue;
struct TItemInfo;

enum class TBrowserSortKey : uint8_t {
  ElementNumber = 0,
  Ordinal = 1,          // round(min(ordinal, 1,000,000) x 100)
  Interval = 2,
  Repetitions = 3,
  Lapses = 4,
  LastRepetition = 5,
  NextRepetition = 6,   // last repetition + interval
  Title = 7,            // descending keys give titles in ascending name order
  Difficulty = 8,       // round(estimate x 100)
  ForgettingIndex = 9,  // 0 taken as the collection's default
  Postpones = 10,
  Delay = 11,           // round(delay x 100)
  Type = 12,            // the state image index
  AFactor = 13,         // as stored, x 1000
  UFactor = 14,
};

// The key a column's header sorts by; none for "Sel", "No" and unknown
// headers.
std::optional<TBrowserSortKey> SortKeyOfField(TBrowserField field);

// keys becomes parallel to set, one key per element. Entries that name no
// element of the collection (0, beyond the count) get the smallest key, so
// they sort last. The element file is held open for the pass and read in
// element order, whatever order the set has.
void ComputeBrowserSortKeys(TDatabase& db, const TQueue& set, TBrowserSortKey key, TQueue& keys);

}  // namespace kv
