#pragma once
// A predictable repetition algorithm for tests of the collection's learning
// process: a pass doubles the interval (the first one is 1 day), a failure
// (grade below 3) is a lapse with interval 1. Repetitions are recorded in the
// installed repetition history and listed. It stands in
// SchedulingServicesSeam while it lives.
#include <cstdint>
#include <vector>

#include "foundation/scheduling_services.h"

namespace kv::testing {

struct TRecordedRepetition {
  int32_t Element;
  uint8_t Grade;
  bool NoRetention;
  uint16_t Day;
  uint16_t Interval;
};

class TSimpleAlgorithm final : public ISchedulingServices {
 public:
  TSimpleAlgorithm();
  ~TSimpleAlgorithm() override;
  TSimpleAlgorithm(const TSimpleAlgorithm&) = delete;
  TSimpleAlgorithm& operator=(const TSimpleAlgorithm&) = delete;

  void UpdateStatistics() override { ++StatisticsUpdates; }
  void GetRepetitionData(TRepetitionData& data) override;
  void CommitRepetitionData(TRepetitionData& data) override;
  void AdjustOptimizationDataForPlugIn(TRepetitionData& data) override;
  void PlugInRepetition(int32_t element, uint8_t grade, int32_t* newInterval, bool commit) override;
  void AdjustTopicAFactorForIntervalChange(double&, int32_t, int32_t, bool) override {}
  double DisperseInterval(double interval, double) override { return interval; }
  // The categories and the retention are the algorithm's own formulas.
  int AFactorToCategory(int kind, double afactor) override;
  int IntervalCategory(double interval) override;
  double RetentionFromForgettingIndex(double forgettingIndex) override;
  void RecordRepetition(int32_t element, uint8_t repetitions, uint8_t lapses, bool noRetention, int32_t& head,
                        double ufactor, double forgettingIndex, double afactor, uint8_t grade, uint16_t day,
                        uint16_t interval) override;

  std::vector<TRecordedRepetition> Recorded;
  int Commits = 0;
  int StatisticsUpdates = 0;
  // A loaded plug-in's interval (0: none given).
  int32_t PlugInInterval = 0;
  // Results forced on the next computation (0: computed).
  int32_t ForceInterval = 0;
  double ForceAFactor = 0;

 private:
  ISchedulingServices* previous_;
};

}  // namespace kv::testing
