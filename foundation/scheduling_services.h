#pragma once
// Services of the scheduling module that lower modules call. The scheduling
// module installs its implementation; without one (a headless run, or before
// the statistics window exists) the statistics calls do nothing and the
// algorithm's computations fail with an exception, so that a repetition is
// never committed without an algorithm.
#include <cstdint>
#include <string>

#include "foundation/seam.h"

namespace kv {

struct TRepetitionData;

class ISchedulingServices {
 public:
  virtual ~ISchedulingServices() = default;
  // Refreshes every row of the statistics window from the open collection;
  // long element operations call it so that the window follows the counters.
  virtual void UpdateStatistics() = 0;
  // The statistics window's caption names the open collection.
  virtual void SetStatisticsCaption(const std::string& caption) { (void)caption; }

  // --- The repetition algorithm (on its working copy until committed) ---
  virtual void GetRepetitionData(TRepetitionData& data);
  virtual void CommitRepetitionData(TRepetitionData& data);
  virtual void AdjustOptimizationDataForPlugIn(TRepetitionData& data);
  // Calls the plug-in's REPETITION, which may overwrite *newInterval.
  virtual void PlugInRepetition(int32_t element, uint8_t grade, int32_t* newInterval, bool commit);
  virtual void ResetPlugInAlgorithm();
  virtual void AdjustTopicAFactorForIntervalChange(double& afactor, int32_t oldInterval, int32_t newInterval,
                                                   bool flag);
  virtual double DisperseInterval(double interval, double spread);
  // Appends the repetition to the element's history (head moves to the new
  // record) and, unless noRetention, counts it in the retention records.
  virtual void RecordRepetition(int32_t element, uint8_t repetitions, uint8_t lapses, bool noRetention,
                                int32_t& head, double ufactor, double forgettingIndex, double afactor,
                                uint8_t grade, uint16_t day, uint16_t interval);

  // --- Retention records and the algorithm's small computations ---
  // Items memorized on the learning day.
  virtual int GetNewItemsOfDay(int32_t day);
  // Of Ret.dat, or BackRet.dat with back set: retention = passed / graded
  // (-0.01 when nothing was graded, -1 for days below 1).
  virtual void GetRetentionOfDay(bool back, int32_t day, double& retention, int32_t& graded, int32_t& total);
  // Category 1..20 of an A-Factor; kind 1 items, any other kind topics.
  virtual int AFactorToCategory(int kind, double afactor);
  // Class 1..13 of an interval in days.
  virtual int IntervalCategory(double interval);
  // Average retention in percent over an interval ending at the forgetting index.
  virtual double RetentionFromForgettingIndex(double forgettingIndex);
};

extern TSeam<ISchedulingServices> SchedulingServicesSeam;

}  // namespace kv
