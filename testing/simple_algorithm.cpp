/*
 * Works out repetition results by plain arithmetic on the record passed in. GetRepetitionData
 * fills the New fields from the current ones; PlugInRepetition reads NewRepetitions, so it belongs
 * after that and before CommitRepetitionData, which counts the call and has the new values taken
 * over.
 */
#include "testing/simple_algorithm.h"

#include <algorithm>

#include "collection/repetition_data.h"

namespace kv::testing {

TSchedulingStandIn::TSchedulingStandIn() : previous_(SchedulingServicesSeam.Install(this)) {}

TSchedulingStandIn::~TSchedulingStandIn() { SchedulingServicesSeam.Install(previous_); }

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
  // Forced ahead of the U-factor and the next date, so that both follow the forced interval.
  if (ForceInterval != 0) d.NewInterval = ForceInterval;
  d.NewAFactor = ForceAFactor != 0 ? ForceAFactor : (d.AFactor > 0 ? d.AFactor : 3.0);
  // An interval of 5 passed after 4 days used gives 10 / 4 = 2.5; the divisor is at least 1, so a
  // used interval of 0 cannot divide by zero.
  d.NewUFactor =
      d.Repetitions == 0 ? d.NewInterval : static_cast<double>(d.NewInterval) / std::max(1, int32_t{d.UsedInterval});
  d.ExpectedFI = 10;
  d.NextRepetition = d.Today + d.NewInterval;
}

void TSimpleAlgorithm::CommitRepetitionData(TRepetitionData& d) {
  ++Commits;
  TakeNewRepetitionValues(d);
}

void TSimpleAlgorithm::PlugInRepetition(int32_t, TRepetitionData& d, bool) {
  if (PlugInInterval <= 0) return;
  d.NewInterval = PlugInInterval;
  d.NextRepetition = d.Today + d.NewInterval;
  d.NewUFactor = d.NewRepetitions == 1
                     ? d.NewInterval
                     : std::max(1.1, static_cast<double>(d.NewInterval) / std::max(1, int32_t{d.UsedInterval}));
}

}  // namespace kv::testing
