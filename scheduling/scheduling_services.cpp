#include "scheduling/scheduling_services.h"

#include <cstring>
#include <stdexcept>

#include "collection/database.h"
#include "collection/database_services.h"
#include "collection/file_guard.h"
#include "collection/repetition_history_access.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/scheduling_services.h"
#include "scheduling/algorithm.h"
#include "scheduling/algorithm_services.h"
#include "scheduling/collection_access.h"
#include "scheduling/optimization_file.h"
#include "scheduling/retention.h"

namespace kv {

namespace {

// The algorithm works on a record of its own type; the collection keeps the
// committed record as bytes. The two are copied, never aliased.
class TSchedulingServices final : public IAlgorithmServices, public ISchedulingServices, public ICollectionAccess {
 public:
  // ---- the optimization record ----
  uint32_t OptimizationRecordSize() override { return sizeof(TOptimizationRecord); }
  void CreateOptimizationRecord(void* record) override {
    TOptimizationRecord r;
    kv::CreateOptimizationRecord(r);
    std::memcpy(record, &r, sizeof r);
  }
  bool ReadOptimizationFile(const std::string& file, void* record, bool readOnlyCollection) override {
    TOptimizationRecord r;
    const bool fromFile = kv::ReadOptimizationFile(file, r, readOnlyCollection);
    std::memcpy(record, &r, sizeof r);
    return fromFile;
  }
  bool WriteOptimizationFile(const std::string& file, const void* record, bool readOnlyCollection) override {
    TOptimizationRecord r;
    std::memcpy(&r, record, sizeof r);
    return kv::WriteOptimizationFile(file, r, readOnlyCollection);
  }
  void AllocateOptimizationRecord(void* committed) override {
    if (Algorithm.State().Allocated()) {
      ShowError("Optimization memory already allocated");
      return;
    }
    std::memcpy(&committed_, committed, sizeof committed_);
    bytes_ = static_cast<uint8_t*>(committed);
    Algorithm.AllocateOptimizationRecord(&committed_);
  }
  void FreeOptimizationRecord() override {
    Algorithm.FreeOptimizationRecord();
    bytes_ = nullptr;
  }
  bool LoadPlugIn(const std::string&, const std::string&, bool) override {
    ShowError("Cannot initialize plug-in DLL");
    return false;
  }
  void UnloadPlugIn() override {}
  void EnsureRetentionData() override {
    // The rebuild reads every element record: the file stays open meanwhile.
    if (!Database) return kv::EnsureRetentionData();
    TElementInfoGuard records(*Database);
    kv::EnsureRetentionData();
  }

  // ---- the algorithm ----
  void UpdateStatistics() override {}
  void GetRepetitionData(TRepetitionData& data) override { Algorithm.GetRepetitionData(data); }
  void CommitRepetitionData(TRepetitionData& data) override {
    if (!bytes_) throw std::logic_error("No optimization record is bound");
    Algorithm.CommitRepetitionData(data);
    std::memcpy(bytes_, &committed_, sizeof committed_);
  }
  void AdjustOptimizationDataForPlugIn(TRepetitionData& data) override { kv::AdjustOptimizationDataForPlugIn(data); }
  void PlugInRepetition(int32_t, uint8_t, int32_t*, bool) override { ShowError("Plug-In Library not loaded"); }
  void AdjustTopicAFactorForIntervalChange(double& afactor, int32_t oldInterval, int32_t newInterval,
                                           bool flag) override {
    kv::AdjustTopicAFactorForIntervalChange(afactor, oldInterval, newInterval, flag);
  }
  double DisperseInterval(double interval, double spread) override { return kv::DisperseInterval(interval, spread); }
  void RecordRepetition(int32_t element, uint8_t repetitions, uint8_t lapses, bool noRetention, int32_t& head,
                        double ufactor, double forgettingIndex, double afactor, uint8_t grade, uint16_t day,
                        uint16_t interval) override {
    kv::RecordRepetition(element, repetitions, lapses, noRetention, head, ufactor, forgettingIndex, afactor, grade, day,
                         interval);
  }

  // ---- the open collection ----
  // The retention rebuild is the last step of opening, before the open flag
  // is set; the held .kno file marks a collection being opened.
  bool CollectionOpen() override { return Database && (Database->CollectionOpen || Database->KnoFile >= 0); }
  std::filesystem::path CollectionFolder() override { return Db().CollectionPath; }
  bool ReadOnly() override { return Db().IsReadOnly(); }
  bool RepairRunning() override { return kv::RepairRunning; }
  int32_t GetElementCount() override { return Db().GetElementCount(); }
  bool IsDeleted(int32_t element) override { return Db().IsDeleted(element); }
  int GetElementType(int32_t element) override { return Db().GetElementType(element); }
  std::string ElementCaption(int32_t element) override { return Db().ElementCaption(element); }
  std::string DayText(int32_t day) override { return Db().DayToString(day); }
  void OpenRepHist(uint8_t& opened) override { RepetitionHistorySeam->OpenRepHist(opened); }
  void CloseRepHist(uint8_t opened) override { RepetitionHistorySeam->CloseRepHist(opened); }
  std::vector<THistoryEntry> LoadElementHistory(int32_t element) override {
    return RepetitionHistorySeam->LoadElementHistory(element, Db().ReadItemInfo(element).HistoryHead);
  }
  void AddRepetitionRecord(int32_t element, uint8_t repetition, uint8_t lapses, uint16_t interval, uint16_t date,
                           uint8_t grade, double afactor, double forgettingIndex, double ufactor,
                           int32_t& head) override {
    RepetitionHistorySeam->AddRepetitionRecord(element, repetition, lapses, interval, date, grade, afactor,
                                               forgettingIndex, ufactor, head);
  }

 private:
  static TDatabase& Db() {
    if (!Database || (!Database->CollectionOpen && Database->KnoFile < 0))
      throw std::runtime_error("No collection is open");
    return *Database;
  }
  TOptimizationRecord committed_{};
  uint8_t* bytes_ = nullptr;
};

TSchedulingServices services;
}  // namespace

void InstallSchedulingServices() {
  AlgorithmServicesSeam.Install(&services);
  SchedulingServicesSeam.Install(&services);
  CollectionAccessSeam.Install(&services);
}

TSchedulingServicesGuard::TSchedulingServicesGuard() {
  algorithm_ = AlgorithmServicesSeam.Install(&services);
  scheduling_ = SchedulingServicesSeam.Install(&services);
  collection_ = CollectionAccessSeam.Install(&services);
}

TSchedulingServicesGuard::~TSchedulingServicesGuard() {
  AlgorithmServicesSeam.Install(algorithm_);
  SchedulingServicesSeam.Install(scheduling_);
  CollectionAccessSeam.Install(collection_);
}

}  // namespace kv
