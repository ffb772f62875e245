/*
 * Routes the learning process's repetition history calls to the history of the collection object
 * in Database. One static adapter is the seam's default, and its methods reach the collection
 * through Db(), which looks the global up per call, so it holds no state of its own. With no
 * collection object a call throws.
 */
#include "collection/repetition_history_access.h"

#include <stdexcept>

#include "collection/database.h"
#include "collection/repetition_history.h"

namespace kv {
namespace {

TDatabase& Db() {
  if (!Database) throw std::runtime_error("No collection object");
  return *Database;
}

// The history file of the collection object in Database.
class TDatabaseRepetitionHistory final : public IRepetitionHistory {
 public:
  void OpenRepHist(uint8_t& opened) override {
    bool here = false;
    Db().OpenRepHist(here);
    opened = here;
  }
  void CloseRepHist(uint8_t opened) override { Db().CloseRepHist(opened != 0); }
  // This returns the chain as stored: ReadStoredChain neither corrects it nor writes it back, and
  // throws on a record of another element.
  std::vector<THistoryEntry> LoadElementHistory(int32_t element, int32_t head) override {
    TElementHistory records;
    Db().RepetitionHistory().ReadStoredChain(element, head, records);
    std::vector<THistoryEntry> entries;
    entries.reserve(records.size());
    for (const TRepetitionRecord& r : records)
      entries.push_back(THistoryEntry{r.Element, r.Repetition, r.Lapses, r.Interval, r.Date, r.Grade});
    return entries;
  }
  void AddRepetitionRecord(int32_t element, uint8_t repetition, uint8_t lapses, uint16_t interval, uint16_t date,
                           uint8_t grade, double afactor, double forgettingIndex, double ufactor,
                           int32_t& head) override {
    Db().AddRepetitionRecord(element, repetition, lapses, interval, date, grade, afactor, forgettingIndex, ufactor,
                             head);
  }
  void AddLastRepetitionRecord(int32_t element, TItemInfo& info) override {
    Db().AddLastRepetitionRecord(element, info);
  }
  // The head is a by-value copy here, so the caller has to reset its own HistoryHead after the
  // release.
  void DeleteElementHistory(int32_t element, int32_t head) override {
    Db().RepetitionHistory().DeleteElementHistory(element, head);
  }
};
TDatabaseRepetitionHistory databaseHistory;
}  // namespace

TSeam<IRepetitionHistory> RepetitionHistorySeam(&databaseHistory);

}  // namespace kv
