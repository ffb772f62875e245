/*
 * Provides what SchedulingServicesSeam falls back to when no implementation is installed. The
 * interface's algorithm methods get bodies that throw, and the fallback object overrides just the
 * pure virtual statistics refresh, with an empty body. An implementation that leaves an algorithm
 * method out inherits the throwing one.
 */
#include "foundation/scheduling_services.h"

#include <stdexcept>

namespace kv {

namespace {
// Being noreturn, it lets methods with a result, such as DisperseInterval, end in this call
// without a return statement.
[[noreturn]] void NoAlgorithm() { throw std::runtime_error("No repetition algorithm installed"); }

class TNoScheduling final : public ISchedulingServices {
 public:
  void UpdateStatistics() override {}
};
// Static storage keeps the object alive for the seam, which holds a plain pointer to it.
TNoScheduling noScheduling;
}  // namespace

void ISchedulingServices::GetRepetitionData(TRepetitionData&) { NoAlgorithm(); }
void ISchedulingServices::CommitRepetitionData(TRepetitionData&) { NoAlgorithm(); }
void ISchedulingServices::AdjustOptimizationDataForPlugIn(TRepetitionData&) { NoAlgorithm(); }
void ISchedulingServices::PlugInRepetition(int32_t, uint8_t, int32_t*, bool) { NoAlgorithm(); }
void ISchedulingServices::ResetPlugInAlgorithm() { NoAlgorithm(); }
void ISchedulingServices::AdjustTopicAFactorForIntervalChange(double&, int32_t, int32_t, bool) { NoAlgorithm(); }
double ISchedulingServices::DisperseInterval(double, double) { NoAlgorithm(); }
void ISchedulingServices::RecordRepetition(int32_t, uint8_t, uint8_t, bool, int32_t&, double, double, double,
                                           uint8_t, uint16_t, uint16_t) {
  NoAlgorithm();
}
int ISchedulingServices::GetNewItemsOfDay(int32_t) { NoAlgorithm(); }
void ISchedulingServices::GetRetentionOfDay(bool, int32_t, double&, int32_t&, int32_t&) { NoAlgorithm(); }
int ISchedulingServices::AFactorToCategory(int, double) { NoAlgorithm(); }
int ISchedulingServices::IntervalCategory(double) { NoAlgorithm(); }
double ISchedulingServices::RetentionFromForgettingIndex(double) { NoAlgorithm(); }

TSeam<ISchedulingServices> SchedulingServicesSeam(&noScheduling);

}  // namespace kv
