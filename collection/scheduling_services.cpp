/*
 * Gives the scheduling interface its behaviour for when no repetition algorithm is installed.
 * Calls on the optimization record fall back to zeros, a plain byte comparison or an error
 * message, while calls that need an algorithm throw through NoAlgorithm. SchedulingServicesSeam
 * starts out with the headless instance, so these defaults are what it offers at first.
 */
#include "collection/scheduling_services.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/errors.h"

namespace kv {

namespace {
// Being noreturn lets the methods below that have a result end without a return statement.
[[noreturn]] void NoAlgorithm() { throw std::runtime_error("No repetition algorithm installed"); }
}  // namespace

// The buffer must hold at least OptimizationRecordSize() bytes, since that many are cleared.
void ISchedulingServices::CreateOptimizationRecord(void* record) {
  std::fill_n(static_cast<uint8_t*>(record), OptimizationRecordSize(), 0);
}
// The file is not opened: the record comes back zeroed, with a default result.
TOptimizationFileRead ISchedulingServices::ReadOptimizationFile(const std::string&, void* record, bool) {
  CreateOptimizationRecord(record);
  return {};
}
bool ISchedulingServices::WriteOptimizationFile(const std::string& file, const void*, bool readOnly) {
  // With readOnly nothing has to be written, so this counts as success and shows no message.
  if (readOnly) return true;
  ShowError("Cannot write optimization record\r\n" + file + "\r\nNo repetition algorithm is installed");
  return false;
}
std::vector<TRecordRun> ISchedulingServices::ChangedOptimizationCells(const void* before, const void* after) {
  // One field description covers the whole record as bytes, so the comparison needs no knowledge
  // of its layout.
  const TRecordField bytes{0, 1, OptimizationRecordSize()};
  return ChangedCells(before, after, {&bytes, 1});
}
bool ISchedulingServices::LoadPlugIn(const std::string& library, const std::string&, bool) {
  ShowError("Cannot initialize plug-in DLL\r\n" + library);
  return false;
}
void ISchedulingServices::PlugInRepetition(int32_t, TRepetitionData&, bool) { NoAlgorithm(); }
void ISchedulingServices::ResetPlugInAlgorithm() { NoAlgorithm(); }
void ISchedulingServices::GetRepetitionData(TRepetitionData&) { NoAlgorithm(); }
void ISchedulingServices::CommitRepetitionData(TRepetitionData&) { NoAlgorithm(); }
void ISchedulingServices::AdjustTopicAFactorForIntervalChange(double&, int32_t, int32_t, bool) { NoAlgorithm(); }
double ISchedulingServices::DisperseInterval(double, double) { NoAlgorithm(); }
void ISchedulingServices::CountRepetition(const TRepetitionRecord&) { NoAlgorithm(); }
int ISchedulingServices::GetNewItemsOfDay(int32_t) { NoAlgorithm(); }
void ISchedulingServices::GetRetentionOfDay(bool, int32_t, double&, int32_t&, int32_t&) { NoAlgorithm(); }
int ISchedulingServices::AFactorToCategory(int, double) { NoAlgorithm(); }
int ISchedulingServices::IntervalCategory(double) { NoAlgorithm(); }
double ISchedulingServices::RetentionFromForgettingIndex(double) { NoAlgorithm(); }

namespace {
ISchedulingServices headless;
}  // namespace

TSeam<ISchedulingServices> SchedulingServicesSeam(&headless);

}  // namespace kv
