#pragma once
// The repetition history as the learning process reaches it: appending a
// repetition to an element's chain, reading and releasing the chain. By
// default it is the history file (info/RepHist.dat) of the collection object
// in Database; tests may install another.
#include <cstdint>
#include <vector>

#include "collection/item_info.h"
#include "foundation/seam.h"

namespace kv {

// The fields of one repetition-history record that the learning process and
// the retention rebuild read.
struct THistoryEntry {
  int32_t Element = 0;
  uint8_t Repetition = 0;  // including this repetition
  uint8_t Lapses = 0;      // including this repetition
  uint16_t Interval = 0;   // days since the previous repetition
  int32_t Date = 0;        // collection day of the repetition
  uint8_t Grade = 0;       // 0..5; 6 unknown; 128 and above: not graded
};

class IRepetitionHistory {
 public:
  virtual ~IRepetitionHistory() = default;
  // Only the call that opened the file closes it.
  virtual void OpenRepHist(uint8_t& opened) = 0;
  virtual void CloseRepHist(uint8_t opened) = 0;
  // The chain that starts at head, oldest first.
  virtual std::vector<THistoryEntry> LoadElementHistory(int32_t element, int32_t head) = 0;
  // Appends a record as the new head of the element's chain.
  virtual void AddRepetitionRecord(int32_t element, uint8_t repetition, uint8_t lapses, uint16_t interval,
                                   uint16_t date, uint8_t grade, double afactor, double forgettingIndex, double ufactor,
                                   int32_t& head) = 0;
  // Writes the element's last known repetition (from its record) as the
  // start of a chain; info.HistoryHead takes the new head.
  virtual void AddLastRepetitionRecord(int32_t element, TItemInfo& info) = 0;
  // Releases the records of the chain that starts at head.
  virtual void DeleteElementHistory(int32_t element, int32_t head) = 0;
};

extern TSeam<IRepetitionHistory> RepetitionHistorySeam;

}  // namespace kv
