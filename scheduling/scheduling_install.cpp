#include "scheduling/scheduling_install.h"

#include <stdexcept>

#include "collection/database.h"
#include "collection/file_guard.h"
#include "collection/scheduling_services.h"
#include "foundation/errors.h"
#include "scheduling/algorithm.h"
#include "scheduling/algorithm_plugin.h"
#include "scheduling/algorithm_services.h"
#include "scheduling/optimization_file.h"
#include "scheduling/plugin_installation.h"
#include "scheduling/retention.h"
#include "scheduling/statistics_rows.h"

namespace kv {

namespace {

// The collection keeps the committed record as a block of
// OptimizationRecordSize bytes with the record's layout (alignment 1); the
// algorithm binds that block itself, so a commit writes straight into it.
TOptimizationRecord& AsRecord(void* block) { return *static_cast<TOptimizationRecord*>(block); }

class TSchedulingServices final : public ISchedulingServices {
 public:
  // ---- the optimization record and its file ----
  uint32_t OptimizationRecordSize() override { return kv::OptimizationRecordSize(); }
  void CreateOptimizationRecord(void* record) override {
    // In place: the classes the start values leave alone keep what the block holds.
    kv::CreateOptimizationRecord(AsRecord(record));
    FollowCommitted(record);
  }
  TOptimizationFileRead ReadOptimizationFile(const std::string& file, void* record, bool readOnlyCollection) override {
    const TOptimizationFileRead read = kv::ReadOptimizationFile(file, AsRecord(record), readOnlyCollection);
    FollowCommitted(record);
    return read;
  }
  bool WriteOptimizationFile(const std::string& file, const void* record, bool readOnlyCollection) override {
    return kv::WriteOptimizationFile(file, *static_cast<const TOptimizationRecord*>(record), readOnlyCollection);
  }
  std::vector<TRecordRun> ChangedOptimizationCells(const void* before, const void* after) override {
    return kv::ChangedOptimizationCells(*static_cast<const TOptimizationRecord*>(before),
                                        *static_cast<const TOptimizationRecord*>(after));
  }
  int MendOptimizationCounts(void* record) override {
    const int mended = kv::MendOptimizationCounts(AsRecord(record));
    if (mended > 0) FollowCommitted(record);
    return mended;
  }
  void AllocateOptimizationRecord(void* committed) override {
    Algorithm.AllocateOptimizationRecord(&AsRecord(committed));
  }
  void FreeOptimizationRecord() override { Algorithm.FreeOptimizationRecord(); }

  // ---- the plug-in ----
  bool LoadPlugIn(const std::string& setting, const std::string& collectionPath, bool initialize) override {
    return LoadCollectionPlugIn(setting, collectionPath, initialize);
  }
  void UnloadPlugIn() override { AlgorithmPlugIn.Unload(); }
  void PlugInRepetition(int32_t element, TRepetitionData& data, bool commit) override {
    // The next repetition must fall on a day of the schedule (16-bit days).
    const int32_t longest = 65535 - data.Today;
    if (AlgorithmPlugIn.Repetition(element, data.Grade, data.NewInterval, commit, longest))
      kv::AdjustOptimizationDataForPlugIn(data);
  }
  void ResetPlugInAlgorithm() override { AlgorithmPlugIn.ResetAlgorithm(); }
  bool PlugInLoaded() override { return AlgorithmPlugIn.Loaded(); }

  // ---- the algorithm ----
  void UpdateStatistics() override { StatisticsWindowSeam->UpdateStatistics(); }
  void GetRepetitionData(TRepetitionData& data) override { Algorithm.GetRepetitionData(data); }
  void CommitRepetitionData(TRepetitionData& data) override {
    if (!Algorithm.State().Allocated()) throw std::logic_error("No optimization record is bound");
    Algorithm.CommitRepetitionData(data);
  }
  void AdjustTopicAFactorForIntervalChange(double& afactor, int32_t oldInterval, int32_t newInterval,
                                           bool flag) override {
    kv::AdjustTopicAFactorForIntervalChange(afactor, oldInterval, newInterval, flag);
  }
  double DisperseInterval(double interval, double spread) override { return kv::DisperseInterval(interval, spread); }
  int AFactorToCategory(int kind, double afactor) override { return kv::AFactorToCategory(kind, afactor); }
  int IntervalCategory(double interval) override { return kv::IntervalCategory(interval); }
  double RetentionFromForgettingIndex(double forgettingIndex) override {
    return kv::RetentionFromForgettingIndex(forgettingIndex);
  }

  // ---- retention records ----
  bool KeepsRetentionRecords() override { return true; }
  void EnsureRetentionData() override {
    // The rebuild reads every element record: the file stays open meanwhile.
    if (!Database) return kv::EnsureRetentionData();
    TElementInfoGuard records(*Database);
    kv::EnsureRetentionData();
  }
  void CountRepetition(const TRepetitionRecord& record) override { kv::CountRepetition(record); }
  int GetNewItemsOfDay(int32_t day) override { return kv::GetNewItemsOfDay(day); }
  void GetRetentionOfDay(bool back, int32_t day, double& retention, int32_t& graded, int32_t& total) override {
    kv::GetRetentionOfDay(back, day, retention, graded, total);
  }

 private:
  // A record replaced while the algorithm has it bound (the learning process
  // reset, the file read again) becomes the working copy too.
  static void FollowCommitted(void* record) {
    TOptimizationState& s = Algorithm.State();
    if (s.Allocated() && &s.Committed() == record) s.SetTemporaryOptimizationRecord();
  }
};

TSchedulingServices services;

}  // namespace

void InstallSchedulingServices() {
  SchedulingServicesSeam.Install(&services);
}

TSchedulingServicesGuard::TSchedulingServicesGuard()
    : scheduling_(SchedulingServicesSeam.Install(&services)) {}

TSchedulingServicesGuard::~TSchedulingServicesGuard() {
  SchedulingServicesSeam.Install(scheduling_);
}

}  // namespace kv
