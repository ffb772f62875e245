#pragma once
// The settings of a postpone run: which elements (scope) and how much their
// intervals grow, with separate parameters for items and for topics. The
// record is copied by value between the callers, the dialog and the run.
#include <cstdint>
#include <string>

namespace kv {

enum TPostponeScope : uint8_t {
  psAllOutstanding = 0,
  psBranch = 1,   // the branch or category of Branch
  psSubset = 2,   // the subset file SubsetName
  psBrowser = 3,  // the current browser's set, saved as SubsetName
};

// How the "Default" settings saved for related branches join a run.
enum TSubBranchUse : uint8_t {
  sbRespect = 0,       // settings of a sub-branch take the place of the run's own
  sbIgnore = 1,
  sbConservative = 2,  // always the smaller delay
  sbLiberal = 3,       // always the larger delay
};

// The parameters proper: what a sub-branch's settings contribute.
struct TPostponeParameters {
  uint16_t ItemDelay = 1;  // percent of the interval
  uint16_t TopicDelay = 2;
  uint16_t ItemMaxInterval = 30;  // largest increase, days
  uint16_t TopicMaxInterval = 50;
  uint16_t ItemMinInterval = 1;  // smallest increase, days
  uint16_t TopicMinInterval = 1;
  bool SkipItems = false;
  bool SkipTopics = false;
  int32_t ItemSkipInterval = 400;  // skipped from this interval on
  int32_t TopicSkipInterval = 500;
  uint8_t ItemSkipFI = 5;      // skipped below this forgetting index
  double TopicSkipAF = 1.3;    // skipped at or below this A-Factor
  uint8_t ItemSkipPostpone = 15;  // skipped when postponed this often
  uint8_t TopicSkipPostpone = 50;
  // Kept, edited and saved, but no step of a run consults these four.
  uint16_t ItemMaxDelay = 50;  // percent
  uint16_t TopicMaxDelay = 50;
  bool ItemModifyByFI = true;
  bool TopicModifyByAF = true;
};

struct TPostponeData : TPostponeParameters {
  int32_t Branch = 1;  // 1: the root, the whole collection
  uint8_t Scope = psAllOutstanding;
  std::string SubsetName;
  uint8_t SubBranchUse = sbIgnore;
  bool Dilute = false;  // include elements that are not outstanding
  bool Simulate = false;
};

// How a number of the parameters is shown and typed.
enum class TPostponeUnit : uint8_t {
  Delay,    // kept in percent, shown and typed as a factor: 1% is 1.01
  Whole,    // days or counts
  Percent,  // shown with its "%"
  AFactor,  // a real
};

// The numbers of the parameters, each with the name postpone.ini gives it,
// its unit and the range the dialog accepts (in the unit it is kept in).
template <class P, class F>
void VisitPostponeNumbers(P& d, F&& f) {
  using U = TPostponeUnit;
  f("Item delay", d.ItemDelay, U::Delay, 1.0, 100.0);
  f("Topic delay", d.TopicDelay, U::Delay, 1.0, 100.0);
  f("Item max interval", d.ItemMaxInterval, U::Whole, 1.0, 100.0);
  f("Topic max interval", d.TopicMaxInterval, U::Whole, 1.0, 100.0);
  f("Item min interval", d.ItemMinInterval, U::Whole, 1.0, 10.0);
  f("Topic min interval", d.TopicMinInterval, U::Whole, 1.0, 10.0);
  f("Item skip interval", d.ItemSkipInterval, U::Whole, 2.0, 4000.0);
  f("Topic skip interval", d.TopicSkipInterval, U::Whole, 2.0, 2000.0);
  f("Item skip FI", d.ItemSkipFI, U::Whole, 3.0, 20.0);
  f("Topic skip AF", d.TopicSkipAF, U::AFactor, 1.01, 6.0);
  f("Item skip postpone", d.ItemSkipPostpone, U::Whole, 0.0, 200.0);
  f("Topic skip postpone", d.TopicSkipPostpone, U::Whole, 0.0, 200.0);
  f("Item max delay", d.ItemMaxDelay, U::Percent, 1.0, 100.0);
  f("Topic max delay", d.TopicMaxDelay, U::Percent, 1.0, 200.0);
}

// Throws std::range_error naming the first number outside its range: the
// settings of a related branch come from postpone.ini, which may have been
// edited by hand.
void CheckPostponeNumbers(const TPostponeParameters& p);

// The program's defaults.
extern const TPostponeData DefaultPostponeData;

// The defaults, keeping Branch, Scope, SubsetName and Dilute.
void ResetPostponeSettings(TPostponeData& data);

enum class TMergeMode { Conservative, Liberal };
// Merges the parameters of another branch's settings into data (nothing
// when x is data's own branch). Settings with a number out of its range are
// refused ("Error comparing postpone data"): false, data unchanged.
bool MergePostponeData(TPostponeData& data, const TPostponeData& x, TMergeMode mode);

}  // namespace kv
