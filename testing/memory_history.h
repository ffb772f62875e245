#pragma once
// A repetition history in memory for tests of the learning process: each
// record links to the element's previous record, as the history file does.
// It stands in RepetitionHistorySeam while it lives.
#include <cstddef>
#include <vector>

#include "collection/repetition_history_access.h"

namespace kv::testing {

class TMemoryRepetitionHistory final : public IRepetitionHistory {
 public:
  TMemoryRepetitionHistory();
  ~TMemoryRepetitionHistory() override;
  TMemoryRepetitionHistory(const TMemoryRepetitionHistory&) = delete;
  TMemoryRepetitionHistory& operator=(const TMemoryRepetitionHistory&) = delete;

  void OpenRepHist(uint8_t& opened) override { opened = 0; }
  void CloseRepHist(uint8_t) override {}
  std::vector<THistoryEntry> LoadElementHistory(int32_t element, int32_t head) override;
  void AddRepetitionRecord(int32_t element, uint8_t repetition, uint8_t lapses, uint16_t interval, uint16_t date,
                           uint8_t grade, double afactor, double forgettingIndex, double ufactor,
                           int32_t& head) override;
  void DeleteElementHistory(int32_t element, int32_t head) override;

  // Records ever appended (released ones included).
  size_t RecordCount() const { return records_.size(); }
  // When set, appending fails (a full disk, a damaged file).
  bool FailAppend = false;

 private:
  struct TRecord {
    THistoryEntry Entry;
    int32_t Previous = 0;
    bool Released = false;
  };
  std::vector<TRecord> records_;
  IRepetitionHistory* previous_;
};

}  // namespace kv::testing
