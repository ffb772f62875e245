#pragma once
// The postpone run: lengthens the intervals of the outstanding elements (or,
// diluting, of every memorized element) of the collection, a branch or a
// subset, so that their repetitions come later. A simulation computes the
// same delays, changes nothing and reports. The elements postponed by the
// last run, real or simulated, are listed in subsets/postponed.sub.
#include <cstdint>
#include <string>
#include <vector>

#include "scheduling/postpone_data.h"

namespace kv {

class TDatabase;
class TQueue;

// Counters of the current run.
struct TPostponeStatistics {
  int32_t Postponed = 0;
  int32_t TotalIncrease = 0;  // days
  uint16_t MaxIntervalFound = 0;
  uint16_t MaxIntervalQualified = 0;
  double RelativeDelays = 0;  // sum of (factor - 1)
  double ItemBurdenAtStart = 0;
  double TopicBurdenAtStart = 0;
  int32_t ItemsSkipped = 0;
  int32_t TopicsSkipped = 0;
};
extern TPostponeStatistics PostponeStatistics;
// Resets the counters and takes the burdens of the open collection.
void ResetPostponeStatistics();

// The "Default" settings of the branches related to the run's branch, as the
// run found them in postpone.ini.
extern std::vector<TPostponeData> BranchPostponeData;

// Runs by data.Scope and shows the report.
void RunPostpone(TDatabase& db, const TPostponeData& data);
void PostponeBranch(TDatabase& db, int32_t branch, const TPostponeData& data);
void PostponeSubsetFile(TDatabase& db, const std::string& file, const TPostponeData& data);
// The run proper over the elements of the queue, in its order.
void PostponeQueue(TDatabase& db, const TQueue& queue, const TPostponeData& data);

// Fills BranchPostponeData with the "Default" settings of every listed
// branch that is the branch, lies inside it or contains it.
void LoadBranchPostponeSettings(TDatabase& db, int32_t branch);
// The settings of data adjusted by the related branches' for the element.
void AdjustPostponeData(TDatabase& db, int32_t element, TPostponeData& data);
// Postpones one element (a simulation only counts it).
void DelayElement(TDatabase& db, int32_t element, const TPostponeData& data);

// The report of the current statistics; a simulation's names what would be
// postponed and leaves out the burden changes.
std::string PostponeReport(TDatabase& db, bool simulate);
// Shows the report; after a simulation the statistics start from zero.
void ShowPostponeReport(TDatabase& db, bool simulate);

}  // namespace kv
