#pragma once
// A predictable repetition algorithm for tests of the collection's learning
// process: a pass doubles the interval (the first one is 1 day), a failure
// (grade below 3) is a lapse with interval 1. The repetitions handed over
// for the retention records are listed, not counted. It stands in
// SchedulingServicesSeam while it lives.
#include <cstdint>
#include <vector>

#include "collection/repetition_history.h"
#include "collection/scheduling_services.h"

namespace kv::testing {

// Stands in SchedulingServicesSeam while it lives and hands every call it
// does not override to the services installed before it.
class TSchedulingStandIn : public ISchedulingServices {
 public:
  TSchedulingStandIn();
  ~TSchedulingStandIn() override;
  TSchedulingStandIn(const TSchedulingStandIn&) = delete;
  TSchedulingStandIn& operator=(const TSchedulingStandIn&) = delete;

  void UpdateStatistics() override { previous_->UpdateStatistics(); }
  void SetStatisticsCaption(const std::string& caption) override { previous_->SetStatisticsCaption(caption); }
  uint32_t OptimizationRecordSize() override { return previous_->OptimizationRecordSize(); }
  void CreateOptimizationRecord(void* record) override { previous_->CreateOptimizationRecord(record); }
  TOptimizationFileRead ReadOptimizationFile(const std::string& file, void* record, bool readOnly) override {
    return previous_->ReadOptimizationFile(file, record, readOnly);
  }
  bool WriteOptimizationFile(const std::string& file, const void* record, bool readOnly) override {
    return previous_->WriteOptimizationFile(file, record, readOnly);
  }
  void AllocateOptimizationRecord(void* committed) override { previous_->AllocateOptimizationRecord(committed); }
  void FreeOptimizationRecord() override { previous_->FreeOptimizationRecord(); }
  bool LoadPlugIn(const std::string& library, const std::string& path, bool initialize) override {
    return previous_->LoadPlugIn(library, path, initialize);
  }
  void UnloadPlugIn() override { previous_->UnloadPlugIn(); }
  void PlugInRepetition(int32_t element, TRepetitionData& data, bool commit) override {
    previous_->PlugInRepetition(element, data, commit);
  }
  void ResetPlugInAlgorithm() override { previous_->ResetPlugInAlgorithm(); }
  bool PlugInLoaded() override { return previous_->PlugInLoaded(); }
  void GetRepetitionData(TRepetitionData& data) override { previous_->GetRepetitionData(data); }
  void CommitRepetitionData(TRepetitionData& data) override { previous_->CommitRepetitionData(data); }
  void AdjustTopicAFactorForIntervalChange(double& afactor, int32_t oldInterval, int32_t newInterval,
                                           bool flag) override {
    previous_->AdjustTopicAFactorForIntervalChange(afactor, oldInterval, newInterval, flag);
  }
  double DisperseInterval(double interval, double spread) override {
    return previous_->DisperseInterval(interval, spread);
  }
  void CountRepetition(const TRepetitionRecord& record) override { previous_->CountRepetition(record); }
  void EnsureRetentionData() override { previous_->EnsureRetentionData(); }
  int GetNewItemsOfDay(int32_t day) override { return previous_->GetNewItemsOfDay(day); }
  void GetRetentionOfDay(bool back, int32_t day, double& retention, int32_t& graded, int32_t& total) override {
    previous_->GetRetentionOfDay(back, day, retention, graded, total);
  }
  int AFactorToCategory(int kind, double afactor) override { return previous_->AFactorToCategory(kind, afactor); }
  int IntervalCategory(double interval) override { return previous_->IntervalCategory(interval); }
  double RetentionFromForgettingIndex(double forgettingIndex) override {
    return previous_->RetentionFromForgettingIndex(forgettingIndex);
  }

 protected:
  ISchedulingServices* Previous() const { return previous_; }

 private:
  ISchedulingServices* previous_;
};

// The optimization record, its file and the retention figures stay with the
// services installed before it.
class TSimpleAlgorithm final : public TSchedulingStandIn {
 public:
  void UpdateStatistics() override { ++StatisticsUpdates; }
  void GetRepetitionData(TRepetitionData& data) override;
  void CommitRepetitionData(TRepetitionData& data) override;
  void PlugInRepetition(int32_t element, TRepetitionData& data, bool commit) override;
  void AdjustTopicAFactorForIntervalChange(double&, int32_t, int32_t, bool) override {}
  double DisperseInterval(double interval, double) override { return interval; }
  void CountRepetition(const TRepetitionRecord& record) override { Counted.push_back(record); }

  std::vector<TRepetitionRecord> Counted;
  int Commits = 0;
  int StatisticsUpdates = 0;
  // A loaded plug-in's interval (0: none given).
  int32_t PlugInInterval = 0;
  // Results forced on the next computation (0: computed).
  int32_t ForceInterval = 0;
  double ForceAFactor = 0;
};

}  // namespace kv::testing
