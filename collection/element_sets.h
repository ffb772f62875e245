#pragma once
// Sets of element numbers of one kind (all elements, pending elements, items
// due in a day range, a subset file, a number range, the history...): the
// browsers, random learning and tests, exports and batch operations fill such
// sets and walk them. A set can also spread its elements over a new period.
#include <cstdint>
#include <string>

#include "foundation/queue.h"

namespace kv {

class TDatabase;

enum TBrowserKind : uint8_t {
  bkElements = 0,
  bkPending = 1,
  bkFinalDrill = 2,
  bkOutstandingDays = 3,  // items due in a day range
  bkTopics = 4,
  bkItems = 5,
  bkChild6 = 6,  // 6, 7 and 9: filled by their owners (child browsers)
  bkChild7 = 7,
  bkTasks = 8,
  bkChild9 = 9,
  bkDismissed = 10,
  bkMemorized = 11,
  bkFiltered = 12,
  bkLeeches = 13,
  bkSemiLeeches = 14,
  bkSubset = 15,
  bkElementRange = 16,
  bkHistory = 17,
  bkNone = 18,
};

// What a set was filled from.
struct TBrowserParameters {
  uint16_t FromDay = 0;  // day-range sets
  uint16_t ToDay = 0;
  uint8_t TypeFilter = 0;  // as the day schedule reads it
  int32_t FromElement = 0;  // number-range sets
  int32_t ToElement = 0;
  std::string SubsetFile;  // subset sets
};

class TItems {
 public:
  TItems(TDatabase& db, TBrowserKind kind);
  TItems(const TItems&) = delete;
  TItems& operator=(const TItems&) = delete;

  TBrowserKind Kind;
  TBrowserParameters Parameters;
  TQueue Elements;  // 1-based positions, in memory only

  // Stores the parameters and fills the set by its kind; failures are
  // reported and leave what was collected so far.
  void FillOut(const TBrowserParameters& parameters);
  void FillOutByKind();
  void FillOutFromQueue(const TQueue& queue);
  void FillOutFromFile(const std::string& file);
  void FillOutFromRange();
  void FillOutFromHistory();
  void FillOutFromDays();

  int32_t Count() const { return Elements.Count(); }
  int32_t GetItem(int32_t position) const { return Elements.GetItem(position); }
  void SetItem(int32_t position, int32_t element) { Elements.SetItem(position, element); }
  int32_t IndexOf(int32_t element) const { return Elements.IndexOf(element); }

  // A random position whose element is not deleted, other than excluded; 0
  // after 200 misses or for an empty set.
  int32_t RandomIndex(int32_t excludedPosition);
  // A random element other than excluded (taken out of the set with remove);
  // 0 after 50 misses.
  int32_t RandomElement(int32_t excludedElement, bool remove);
  // Sorts by a parallel queue of keys, the largest first.
  void SortByKeys(TQueue& keys);
  // Spreads the set over the days toFirst..toLast, a block of equal size per
  // day, so that each day serves its elements in the set's order; the
  // from-period only names the old days in the question.
  void Reschedule(int32_t fromFirst, int32_t fromLast, int32_t toFirst, int32_t toLast);

 private:
  TDatabase& db_;
};

}  // namespace kv
