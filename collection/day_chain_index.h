#pragma once
// Where the elements stand in their day chains, for batches that take many
// elements out of long chains (mercy rescheduling, postponing). A day chain
// is singly linked, so unlinking an element needs its predecessor, which a
// single removal finds by walking the chain from its head: a batch over the
// elements of one long day would walk it once per element.
//
// While a batch runs (TDayChainBatch), the schedule walks each day's chain
// once, on the first removal from that day, notes every element's
// predecessor here, and keeps the notes through every link and unlink it
// makes. Nothing of it is stored: the files are written in the same order
// as without it, so a batch cut off leaves what a single removal cut off
// leaves, which the opening's recovery sets right. A note is trusted only
// when the files confirm it (the predecessor links to the element, or the
// day's head is the element); a day whose notes fail that is not noted again
// in the batch and its removals walk as without an index.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class TDayChainIndex {
 public:
  bool Active() const { return batches_ > 0; }
  // Whether the day's chain is noted.
  bool Knows(int32_t day) const { return State(day) == TDay::Noted; }
  // Whether the day may be noted (active, and not refused in this batch).
  bool MayNote(int32_t day) const { return Active() && State(day) == TDay::Unknown; }
  // Notes a day's chain, head first.
  void Note(int32_t day, const std::vector<int32_t>& chain);
  // The notes of the day do not hold (a damaged chain, or a change made
  // around the schedule): its removals walk for the rest of the batch.
  void Refuse(int32_t day);
  // The noted predecessor of the element in the day's chain: 0 for the
  // head, -1 when none is noted.
  int32_t Previous(int32_t day, int32_t element) const;
  // The schedule took the element out of the day's chain; its successor
  // now follows previous (0: the successor is the head).
  void Unlinked(int32_t day, int32_t element, int32_t previous, int32_t successor);
  // The schedule put the element at the head of the day's chain.
  void LinkedAtHead(int32_t day, int32_t element, int32_t formerHead);

 private:
  friend class TDayChainBatch;
  enum class TDay : uint8_t { Unknown, Noted, Refused };
  struct TPlace {
    int32_t Previous = 0;
    uint16_t Day = 0;  // 0: not noted
  };
  TDay State(int32_t day) const {
    return day >= 1 && static_cast<size_t>(day) < days_.size() ? days_[static_cast<size_t>(day)] : TDay::Unknown;
  }
  void Place(int32_t element, int32_t previous, int32_t day);
  void Clear();

  int batches_ = 0;
  std::vector<TDay> days_;      // by day number
  std::vector<TPlace> places_;  // by element number
};

// A batch of schedule changes: while one lives (they nest), the index of
// the collection's day chains is kept; the last one to end lets it go.
class TDayChainBatch {
 public:
  explicit TDayChainBatch(TDayChainIndex& index) : index_(index) { ++index_.batches_; }
  ~TDayChainBatch() {
    if (--index_.batches_ == 0) index_.Clear();
  }
  TDayChainBatch(const TDayChainBatch&) = delete;
  TDayChainBatch& operator=(const TDayChainBatch&) = delete;

 private:
  TDayChainIndex& index_;
};

}  // namespace kv
