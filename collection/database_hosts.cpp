// The collection object as the host of component data and of the repetition
// history.
#include <cstdio>
#include <stdexcept>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/repetition_history.h"
#include "foundation/element_window_services.h"
#include "foundation/exchange_services.h"

namespace kv {

namespace {

class TDatabaseComponentHost final : public IComponentHost {
 public:
  explicit TDatabaseComponentHost(TDatabase& db) : db_(db) {}
  IRegistry* GetRegistry(int kind) override { return db_.GetRegistry(kind); }
  void SetTextFont(int32_t text, int32_t font, bool ask, bool force) override {
    if (IRegistry* texts = db_.GetRegistry(rkText)) texts->SetTextFont(text, font, ask, force);
  }
  uint8_t DefaultTextAlignment() override {
    return db_.CollectionIni ? static_cast<uint8_t>(db_.CollectionIni->ReadInteger("Defaults", "Text Align", 0)) : 0;
  }
  void GetComponentAreaSize(int& width, int& height) override { ElementWindowSeam->GetComponentAreaSize(width, height); }
  // Tasks of tasklists belong to the tasklist links of the collection,
  // which are not part of the collection object yet.
  int32_t GetTaskDescriptionMember(int32_t, int32_t) override { throw std::runtime_error(NoTasks); }
  int32_t AddElementTask(int32_t, int32_t) override { throw std::runtime_error(NoTasks); }
  void RemoveTaskRecord(int32_t, int32_t) override { throw std::runtime_error(NoTasks); }
  std::string CollectionFile(const std::string& relative) override { return db_.CollectionFile(relative); }
  TItemInfo GetItemInfo(int32_t element) override { return db_.GetItemInfo(element); }
  void SetItemInfo(int32_t element, const TItemInfo& info) override { db_.SetItemInfo(element, info); }
  std::string ElementCaption(int32_t element) override { return db_.ElementCaption(element); }

 private:
  static constexpr const char* NoTasks = "Tasks of tasklists are not available";
  TDatabase& db_;
};

class TDatabaseHistoryHost final : public IHistoryHost {
 public:
  explicit TDatabaseHistoryHost(TDatabase& db) : db_(db) {}
  std::string CollectionFile(const std::string& relative) override { return db_.CollectionFile(relative); }
  std::string CollectionPath() override { return db_.CollectionPath; }
  TItemInfo GetItemInfo(int32_t element) override { return db_.GetItemInfo(element); }
  void SetItemInfo(int32_t element, const TItemInfo& info) override { db_.SetItemInfo(element, info); }
  int32_t GetElementCount() override { return db_.GetElementCount(); }
  std::string ElementCaption(int32_t element) override { return db_.ElementCaption(element); }
  bool OlderStructure() override { return db_.OlderStructure; }
  bool IsReadOnly() override { return db_.IsReadOnly(); }
  TDateTime DayToDate(int32_t day) override { return db_.DayToDate(day); }
  std::string DayToString(int32_t day) override {
    if (day <= 0) return "-";
    int y, m, d;
    DecodeDate(db_.DayToDate(day), y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y);
    return buf;
  }
  int32_t DateTextToDay(const std::string& text, int32_t element) override {
    uint16_t shift = 0;
    return ExchangeSeam->DateTextToDay(db_, text, shift, element, 1);
  }
  double MeasuredForgettingIndex() override { return Real48ToDouble(db_.DataRecord.MeasuredForgettingIndex); }

 private:
  TDatabase& db_;
};

}  // namespace

std::unique_ptr<IComponentHost> MakeDatabaseComponentHost(TDatabase& db) {
  return std::make_unique<TDatabaseComponentHost>(db);
}

std::unique_ptr<IHistoryHost> MakeDatabaseHistoryHost(TDatabase& db) {
  return std::make_unique<TDatabaseHistoryHost>(db);
}

}  // namespace kv
