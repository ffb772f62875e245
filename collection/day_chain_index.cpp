/*
 * Keeps, for elements of noted day chains, the element that stands before each. Note fills the
 * places from a walked chain, and Unlinked and LinkedAtHead then adjust them one link at a time.
 * Previous gives an answer only when the day is noted and the element's own place names that same
 * day.
 */
#include "collection/day_chain_index.h"

namespace kv {

// Day 0 wipes a note. Growth leaves a quarter spare: element 1000 makes 1000 + 250 + 1 = 1251
// places.
void TDayChainIndex::Place(int32_t element, int32_t previous, int32_t day) {
  if (element < 1) return;
  const size_t n = static_cast<size_t>(element);
  if (n >= places_.size()) {
    if (day == 0) return;  // nothing noted there anyway
    places_.resize(n + n / 4 + 1);
  }
  places_[n] = {previous, static_cast<uint16_t>(day)};
}

// A chain 7, 3, 9 notes 0 for 7, 7 for 3 and 3 for 9.
void TDayChainIndex::Note(int32_t day, const std::vector<int32_t>& chain) {
  if (!MayNote(day)) return;
  const size_t d = static_cast<size_t>(day);
  if (d >= days_.size()) days_.resize(d + 1, TDay::Unknown);
  int32_t previous = 0;
  for (int32_t e : chain) {
    Place(e, previous, day);
    previous = e;
  }
  days_[d] = TDay::Noted;
}

void TDayChainIndex::Refuse(int32_t day) {
  if (!Active() || day < 1) return;
  const size_t d = static_cast<size_t>(day);
  if (d >= days_.size()) days_.resize(d + 1, TDay::Unknown);
  days_[d] = TDay::Refused;
}

int32_t TDayChainIndex::Previous(int32_t day, int32_t element) const {
  if (!Knows(day) || element < 1 || static_cast<size_t>(element) >= places_.size()) return -1;
  const TPlace& p = places_[static_cast<size_t>(element)];
  return p.Day == day ? p.Previous : -1;
}

// Taking 3 out of 7, 3, 9 wipes its place and notes 7 before 9.
void TDayChainIndex::Unlinked(int32_t day, int32_t element, int32_t previous, int32_t successor) {
  if (!Knows(day)) return;
  Place(element, 0, 0);
  if (successor > 0) Place(successor, previous, day);
}

void TDayChainIndex::LinkedAtHead(int32_t day, int32_t element, int32_t formerHead) {
  if (!Active()) return;
  if (!Knows(day)) {
    // Noted, if ever, by the walk of the day.
    Place(element, 0, 0);
    return;
  }
  Place(element, 0, day);
  if (formerHead > 0) Place(formerHead, element, day);
}

// Swapping with empty vectors gives the memory back, which clear() would keep, and also forgets
// refusals.
void TDayChainIndex::Clear() {
  std::vector<TDay>().swap(days_);
  std::vector<TPlace>().swap(places_);
}

}  // namespace kv
