/*
 * Resets, checks and merges the settings of a postpone run. The check walks the ranges given in
 * VisitPostponeNumbers, and the merge runs it on the other branch's settings before touching the
 * run's own, so a refused entry leaves them as they were.
 */
#include "scheduling/postpone_data.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/errors.h"
#include "foundation/number_format.h"

namespace kv {

// Takes its values from the member initialisers in the header, whose extern declaration gives this
// const object external linkage.
const TPostponeData DefaultPostponeData{};

void ResetPostponeSettings(TPostponeData& data) {
  // SubBranchUse and Simulate are not carried over and return to sbIgnore and false.
  TPostponeData reset = DefaultPostponeData;
  reset.Branch = data.Branch;
  reset.Scope = data.Scope;
  reset.SubsetName = data.SubsetName;
  reset.Dilute = data.Dilute;
  data = reset;
}

void CheckPostponeNumbers(const TPostponeParameters& p) {
  VisitPostponeNumbers(p, [](const char* name, const auto& value, TPostponeUnit, double low, double high) {
    const double v = value;
    // Written as a negated test so that a NaN in the A-Factor threshold is refused too; the limits
    // themselves are accepted.
    if (!(v >= low && v <= high))
      throw std::range_error(std::string(name) + " " + FormatFloat("0.###", v) + " is not between " +
                             FormatFloat("0.##", low) + " and " + FormatFloat("0.##", high));
  });
}

bool MergePostponeData(TPostponeData& data, const TPostponeData& x, TMergeMode mode) {
  if (x.Branch == data.Branch) return true;
  try {
    CheckPostponeNumbers(x);
  } catch (const std::exception& e) {
    ShowExceptionError("Error comparing postpone data", e);
    return false;
  }
  const bool conservative = mode == TMergeMode::Conservative;
  // The delays, intervals and counts: the smaller one is the conservative choice.
  auto pick = [&](auto& mine, const auto& theirs) { mine = conservative ? std::min(mine, theirs) : std::max(mine, theirs); };
  // Of delays of 1 and 5 percent, the conservative merge keeps 1 and the liberal one 5.
  pick(data.ItemDelay, x.ItemDelay);
  pick(data.TopicDelay, x.TopicDelay);
  pick(data.ItemMaxInterval, x.ItemMaxInterval);
  pick(data.TopicMaxInterval, x.TopicMaxInterval);
  pick(data.ItemMinInterval, x.ItemMinInterval);
  pick(data.TopicMinInterval, x.TopicMinInterval);
  pick(data.ItemSkipInterval, x.ItemSkipInterval);
  pick(data.TopicSkipInterval, x.TopicSkipInterval);
  pick(data.ItemSkipPostpone, x.ItemSkipPostpone);
  pick(data.TopicSkipPostpone, x.TopicSkipPostpone);
  pick(data.ItemMaxDelay, x.ItemMaxDelay);
  pick(data.TopicMaxDelay, x.TopicMaxDelay);
  // The skip thresholds the other way round: a larger one skips more.
  if (conservative) {
    // Items below this forgetting index are skipped, so of 5 and 8 the conservative merge keeps 8.
    data.ItemSkipFI = std::max(data.ItemSkipFI, x.ItemSkipFI);
    data.TopicSkipAF = std::max(data.TopicSkipAF, x.TopicSkipAF);
    data.SkipItems = data.SkipItems || x.SkipItems;
    data.SkipTopics = data.SkipTopics || x.SkipTopics;
  } else {
    data.ItemSkipFI = std::min(data.ItemSkipFI, x.ItemSkipFI);
    data.TopicSkipAF = std::min(data.TopicSkipAF, x.TopicSkipAF);
    data.SkipItems = data.SkipItems && x.SkipItems;
    data.SkipTopics = data.SkipTopics && x.SkipTopics;
  }
  return true;
}

}  // namespace kv
