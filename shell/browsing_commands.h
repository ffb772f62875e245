#pragma once
// The main window's browsing commands as far as they need no window: which
// entries of the View menu are enabled, the element number question of "Go
// to element no", and the first day of the outstanding browser.
#include <cstdint>

namespace kv {

class TDatabase;

// The entries of the View menu that depend on the collection.
struct TViewMenuState {
  bool Pending = false;        // "&Pending": the pending queue holds elements
  bool Drill = false;          // "&Drill": the final drill holds items
  bool Outstanding = false;    // "&Outstanding": today's outstanding count
  bool Memorized = false;      // "&Memorized"
  bool Dismissed = false;      // "&Dismissed": neither memorized nor pending
  bool LastBrowser = false;    // "&Last browser": last_browser.sub exists
  bool SearchResults = false;  // "&Search results": searched.sub exists
  bool Other = false;          // the "Other" submenu, for professionals
  bool operator==(const TViewMenuState&) const = default;
};
TViewMenuState ViewMenuState(TDatabase& db, uint8_t userLevel);

// Asks for an element number in 1..the element count, preset with
// defaultElement; asks again after a text that is no number in range. 0
// when cancelled or when the element is deleted (reported).
int32_t AskElementNumber(TDatabase& db, int32_t defaultElement);

// Moves the collection's first workload day past the days without
// scheduled repetitions, never beyond today; the day it stops at.
int32_t AdvanceFirstWorkloadDay(TDatabase& db);

}  // namespace kv
