/*
 * Keeps the repetitions of all elements in one vector, where a record's number is its index plus
 * one and 0 ends a chain. The caller holds each element's head: appending moves it to the new
 * record, while loading and deleting walk back from it.
 */
#include "testing/memory_history.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kv::testing {

TMemoryRepetitionHistory::TMemoryRepetitionHistory() : previous_(RepetitionHistorySeam.Install(this)) {}

TMemoryRepetitionHistory::~TMemoryRepetitionHistory() { RepetitionHistorySeam.Install(previous_); }

std::vector<THistoryEntry> TMemoryRepetitionHistory::LoadElementHistory(int32_t element, int32_t head) {
  std::vector<THistoryEntry> chain;
  for (int32_t at = head; at != 0;) {
    // The range is tested before the number serves as an index. The size test ends a ring of
    // links: with 3 records it throws once the chain holds 4.
    if (at < 1 || at > static_cast<int32_t>(records_.size()) || chain.size() > records_.size())
      throw std::runtime_error("Broken history chain of element #" + std::to_string(element));
    const TRecord& r = records_[at - 1];
    if (r.Released || r.Entry.Element != element)
      throw std::runtime_error("Foreign record in the history of element #" + std::to_string(element));
    chain.push_back(r.Entry);
    at = r.Previous;
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

void TMemoryRepetitionHistory::AddRepetitionRecord(int32_t element, uint8_t repetition, uint8_t lapses,
                                                   uint16_t interval, uint16_t date, uint8_t grade, double, double,
                                                   double, int32_t& head) {
  // Thrown before anything changes, so the records and the caller's head stay as they were.
  if (FailAppend) throw std::runtime_error("Cannot append to the repetition history");
  TRecord r;
  r.Entry = THistoryEntry{element, repetition, lapses, interval, date, grade};
  r.Previous = head;
  records_.push_back(r);
  head = static_cast<int32_t>(records_.size());
}

void TMemoryRepetitionHistory::DeleteElementHistory(int32_t element, int32_t head) {
  for (int32_t at = head; at >= 1 && at <= static_cast<int32_t>(records_.size());) {
    TRecord& r = records_[at - 1];
    if (r.Released || r.Entry.Element != element) break;
    // The record is only marked, since erasing it would renumber those after it; the mark also
    // stops the walk on a ring.
    r.Released = true;
    at = r.Previous;
  }
}

}  // namespace kv::testing
