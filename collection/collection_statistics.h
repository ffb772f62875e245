#pragma once
// The running statistics of the memorized elements in the .Kno record
// (counts, burden, averages and the seven distributions), the use statistics
// of the stats folder, and the figures the statistics window, the workload
// calendar and the element window ask of the collection.
#include <cstdint>
#include <vector>

#include "collection/data_record.h"
#include "collection/item_info.h"

namespace kv {

class TDatabase;

// One bin of a distribution gains (delta +1) or loses (-1) an element. A bin
// that would fall below 0 is reported and left alone; a bin never grows past
// 65535. Items (type 1) count in the item distributions, every other type in
// the topic ones; lapses are counted for items only.
void UpdateAFactorDistribution(TDataRecord& record, double aFactor, int8_t delta, uint8_t type);
void UpdateIntervalDistribution(TDataRecord& record, int32_t interval, int8_t delta, uint8_t type);
void UpdateRepetitionsDistribution(TDataRecord& record, int32_t repetitions, int8_t delta, uint8_t type);
void UpdateLapsesDistribution(TDataRecord& record, int32_t lapses, int8_t delta);
// All four distributions for one memorized element.
void UpdateDistributions(TDataRecord& record, const TItemInfo& info, int8_t delta);
// The averages and distributions of the memorized elements, derived from
// their records (element n at n; what else records holds is ignored) into
// `record`, as the running changes keep them.
void DeriveLearningAverages(const std::vector<TItemInfo>& records, TDataRecord& record);
// The totals of the collection record as the element records give them
// (element n at n, from 1 on).
struct TElementTotals {
  int32_t Elements = 0, Items = 0, Memorized = 0, MemorizedItems = 0;
  double ItemBurden = 0, TopicBurden = 0;
};
TElementTotals CountElementTotals(const std::vector<TItemInfo>& records);

// Change of the measured forgetting index (percent points) that a grade
// would cause: recalled or not.
double ComputeForgettingIndexChange(TDatabase& db, bool recalled);
// (b - a) / memorized elements; 0 while nothing is memorized.
double GetMemorizedAverageChange(TDatabase& db, uint16_t a, uint16_t b);
// Days until the pending queue is learned at the pace of memorized items so
// far; -1 when nothing was memorized and the queue is not empty.
double ComputeCompletionPeriod(TDatabase& db);

// Retention figures of a month for the workload calendar.
struct TMonthlyRetention {
  int32_t Graded = 0;          // graded repetitions
  int32_t All = 0;             // all repetitions, new items included
  int32_t NewItems = 0;
  double RetentionSum = 0;     // graded x retention of the day (Ret.dat)
  double BackRetentionSum = 0; // the same from BackRet.dat
};

// The ten use statistics, in the order they are recorded.
inline constexpr const char* UseStatisticNames[] = {"fi",          "burden",          "itemburden", "topicburden",
                                                    "outstanding", "itemoutstanding", "memorized",  "itemmemorized",
                                                    "total",       "itemtotal"};
// The most days one recording adds to a use statistic past the last day the
// schedule held (ten years): more is no pause in learning but a first day
// gone wrong.
inline constexpr int64_t UseStatisticsLongestGap = 3653;

}  // namespace kv
