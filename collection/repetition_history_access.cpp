#include "collection/repetition_history_access.h"

#include <stdexcept>

namespace kv {
namespace {
[[noreturn]] void NoHistory() { throw std::runtime_error("The repetition history is not available"); }

class TNoRepetitionHistory final : public IRepetitionHistory {
 public:
  void OpenRepHist(uint8_t&) override { NoHistory(); }
  void CloseRepHist(uint8_t) override {}
  std::vector<THistoryEntry> LoadElementHistory(int32_t, int32_t) override { NoHistory(); }
  void AddRepetitionRecord(int32_t, uint8_t, uint8_t, uint16_t, uint16_t, uint8_t, double, double, double,
                           int32_t&) override {
    NoHistory();
  }
  void DeleteElementHistory(int32_t, int32_t) override { NoHistory(); }
};
TNoRepetitionHistory noHistory;
}  // namespace

TSeam<IRepetitionHistory> RepetitionHistorySeam(&noHistory);

}  // namespace kv
