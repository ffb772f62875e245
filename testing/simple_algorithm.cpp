#include "testing/simple_algorithm.h"

#include <algorithm>

#include "collection/repetition_data.h"
#include "collection/repetition_history_access.h"
#include "scheduling/algorithm_services.h"
#include "scheduling/optimization_record.h"

namespace kv::testing {

TSimpleAlgorithm::TSimpleAlgorithm() : previous_(SchedulingServicesSeam.Install(this)) {}

TSimpleAlgorithm::~TSimpleAlgorithm() { SchedulingServicesSeam.Install(previous_); }

int TSimpleAlgorithm::AFactorToCategory(int kind, double afactor) { return kv::AFactorToCategory(kind, afactor); }
int TSimpleAlgorithm::IntervalCategory(double interval) { return kv::IntervalCategory(interval); }
double TSimpleAlgorithm::RetentionFromForgettingIndex(double fi) { return kv::RetentionFromForgettingIndex(fi); }

void TSimpleAlgorithm::GetRepetitionData(TRepetitionData& d) {
  if (d.Grade >= 3) {
    d.NewRepetitions = static_cast<uint8_t>(d.Repetitions + 1);
    d.NewLapses = d.Lapses;
    d.NewInterval = d.Repetitions == 0 ? 1 : std::max(1, d.Interval * 2);
  } else {
    d.NewRepetitions = 1;
    d.NewLapses = static_cast<uint8_t>(d.Lapses + 1);
    d.NewInterval = 1;
  }
  if (ForceInterval != 0) d.NewInterval = ForceInterval;
  d.NewAFactor = ForceAFactor != 0 ? ForceAFactor : (d.AFactor > 0 ? d.AFactor : 3.0);
  d.NewUFactor =
      d.Repetitions == 0 ? d.NewInterval : static_cast<double>(d.NewInterval) / std::max(1, int32_t{d.UsedInterval});
  d.ExpectedFI = 10;
  d.NextRepetition = d.Today + d.NewInterval;
}

void TSimpleAlgorithm::CommitRepetitionData(TRepetitionData& d) {
  ++Commits;
  TakeNewRepetitionValues(d);
}

void TSimpleAlgorithm::AdjustOptimizationDataForPlugIn(TRepetitionData& d) {
  d.NextRepetition = d.Today + d.NewInterval;
  d.NewUFactor = d.NewRepetitions == 1
                     ? d.NewInterval
                     : std::max(1.1, static_cast<double>(d.NewInterval) / std::max(1, int32_t{d.UsedInterval}));
}

void TSimpleAlgorithm::PlugInRepetition(int32_t, uint8_t, int32_t* newInterval, bool) {
  if (PlugInInterval > 0) *newInterval = PlugInInterval;
}

void TSimpleAlgorithm::RecordRepetition(int32_t element, uint8_t repetitions, uint8_t lapses, bool noRetention,
                                        int32_t& head, double ufactor, double forgettingIndex, double afactor,
                                        uint8_t grade, uint16_t day, uint16_t interval) {
  RepetitionHistorySeam->AddRepetitionRecord(element, repetitions, lapses, interval, day, grade, afactor,
                                             forgettingIndex, ufactor, head);
  Recorded.push_back({element, grade, noRetention, day, interval});
}

}  // namespace kv::testing
