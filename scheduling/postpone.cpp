/*
 * Lengthens the intervals of elements so that their repetitions come later, or simulates doing so.
 * RunPostpone resets the shared statistics, turns the scope into a queue of elements and shows the
 * report. PostponeQueue walks the queue: for each element that qualifies, DecideDelay works out
 * the delay and counts it, then ApplyDelay moves the repetition or takes the count back. The
 * statistics and the branch settings are globals, so runs must not overlap, and the settings must
 * be loaded before AdjustPostponeData reads them.
 */
#include "scheduling/postpone.h"

#include <algorithm>
#include <stdexcept>

#include "collection/database.h"
#include "collection/file_guard.h"
#include "collection/record_blocks.h"
#include "collection/schedule_batch.h"
#include "collection/workload_guard.h"
#include "collection/contents_services.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/number_format.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"
#include "foundation/rounding.h"
#include "collection/scheduling_services.h"
#include "platform/ini_file.h"
#include "scheduling/algorithm.h"
#include "scheduling/postpone_settings.h"

namespace kv {

TPostponeStatistics PostponeStatistics;
std::vector<TPostponeData> BranchPostponeData;

namespace {

// Days outside 0..65535 are held at the nearer end, since a plain cast would wrap: 65536 would
// become 0.
uint16_t AsWord(int64_t days) { return static_cast<uint16_t>(std::clamp<int64_t>(days, 0, 65535)); }

// A delay decided for an element, counted in the statistics; a real run
// applies it at once.
struct TDelay {
  int32_t Element = 0;
  int64_t Increase = 0;
  // The lengthened interval over the one used so far, for example 33 / 30 = 1.1.
  double Factor = 1;
  // The stored interval before the move; ApplyDelay compares with it to see whether anything
  // changed.
  uint16_t OldInterval = 0;
  bool Item = false;
};

// Decides the delay of one element whose record is at hand and counts it;
// false when the element is skipped (counted as such where it counts).
bool DecideDelay(TDatabase& db, int32_t e, const TItemInfo& r, const TPostponeData& runData, TDelay& delay) {
  TPostponeData data = runData;
  TPostponeStatistics& stats = PostponeStatistics;
  const int64_t today = db.GetToday();
  // The interval actually used: an overdue element counts the days since its last repetition. With
  // a last repetition on day 100, an interval of 20 and today 130, u is 30. The floor of 1 keeps u
  // usable as the divisor of the factor below.
  const int64_t u = std::max<int64_t>({today - r.LastRepetition, r.Interval, 1});
  const uint8_t fi = r.ForgettingIndex != 0 ? r.ForgettingIndex : db.DataRecord.DefaultForgettingIndex;
  const uint8_t postpones = r.Postpones;
  if (data.SubBranchUse != sbIgnore) AdjustPostponeData(db, e, data);
  // Taken before the skip tests, so it covers skipped elements too, unlike MaxIntervalQualified.
  if (r.Status == esMemorized && u > stats.MaxIntervalFound) stats.MaxIntervalFound = AsWord(u);

  const bool item = r.ElementType == etItem;
  const bool topic = r.ElementType == etTopic || r.ElementType == etTask;
  int32_t& skipped = item ? stats.ItemsSkipped : stats.TopicsSkipped;
  // Stays in force for an element that is neither item, topic nor task. Such an element meets no
  // skip threshold and no minimum or maximum from the settings, and when skipped it counts among
  // the topics.
  double factor = 1.01;
  if (item) {
    // A kind switched off as a whole is left out without being counted as skipped.
    if (data.SkipItems) return false;
    if (u >= data.ItemSkipInterval || fi < data.ItemSkipFI || postpones >= data.ItemSkipPostpone) {
      ++skipped;
      return false;
    }
    factor = data.ItemDelay / 100.0 + 1;
  } else if (topic) {
    if (data.SkipTopics) return false;
    if (u >= data.TopicSkipInterval || r.AFactor / 1000.0 <= data.TopicSkipAF || postpones >= data.TopicSkipPostpone) {
      ++skipped;
      return false;
    }
    factor = data.TopicDelay / 100.0 + 1;
  }
  // Diluting reaches pending and dismissed elements too; they have no
  // interval to lengthen.
  if (r.Status != esMemorized) {
    ++skipped;
    return false;
  }

  // With u at 30 and a delay of 10 percent, 30 * 1.1 = 33 gives d = 3. With 1 percent, 30.3 rounds
  // to 30 and the floor of one day applies.
  int64_t d = std::max<int64_t>(RoundHalfEven(u * factor) - u, 1);
  // The minimum is applied last and wins when it exceeds the maximum, which the accepted ranges
  // allow: a maximum of 5 and a minimum of 10 give 10.
  if (item) d = std::max<int64_t>(std::min<int64_t>(d, data.ItemMaxInterval), data.ItemMinInterval);
  if (topic) d = std::max<int64_t>(std::min<int64_t>(d, data.TopicMaxInterval), data.TopicMinInterval);
  if (d > 100) ShowInformation("Interval increase > 100 days\r\n" + db.ElementCaption(e));
  // A simulation keeps the undispersed d, so its figures can differ from those of a real run.
  if (!data.Simulate) d = std::max<int64_t>(RoundHalfEven(DisperseInterval(d, d / 2.0)), 1);
  // Intervals and days are 16-bit: an element that would leave that range stays.
  if (u + d > 65535 || r.LastRepetition + u + d > 65535) {
    ShowError("Cannot postpone " + db.ElementCaption(e) + "\r\nInterval out of range");
    ++skipped;
    return false;
  }
  delay = {e, d, static_cast<double>(u + d) / u, r.Interval, item};
  // Counted before the move is tried; ApplyDelay takes the count, the increase and the relative
  // delay back if it fails.
  ++stats.Postponed;
  stats.TotalIncrease += static_cast<int32_t>(d);
  stats.RelativeDelays += delay.Factor - 1;
  if (u > stats.MaxIntervalQualified) stats.MaxIntervalQualified = AsWord(u);
  return true;
}

// Moves a decided repetition; false when the move failed (reported by the
// collection) or did not lengthen the interval: the element then counts as
// skipped instead.
bool ApplyDelay(TDatabase& db, const TDelay& d) {
  try {
    db.RescheduleByFactor(d.Element, d.Factor);
    // The record is read again because the outcome is judged by the stored interval. An unchanged
    // one falls through to the undoing below, just as an exception does.
    if (db.ReadItemInfo(d.Element).Interval != d.OldInterval) return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot postpone " + db.ElementCaption(d.Element), e);
  }
  TPostponeStatistics& stats = PostponeStatistics;
  --stats.Postponed;
  stats.TotalIncrease -= static_cast<int32_t>(d.Increase);
  stats.RelativeDelays -= d.Factor - 1;
  ++(d.Item ? stats.ItemsSkipped : stats.TopicsSkipped);
  return false;
}

}  // namespace

void ResetPostponeStatistics() {
  PostponeStatistics = {};
  if (Database && Database->CollectionOpen) {
    PostponeStatistics.ItemBurdenAtStart = Real48ToDouble(Database->DataRecord.ItemBurden);
    PostponeStatistics.TopicBurdenAtStart = Real48ToDouble(Database->DataRecord.TopicBurden);
  }
}

void RunPostpone(TDatabase& db, const TPostponeData& data) {
  ResetPostponeStatistics();
  switch (data.Scope) {
    case psAllOutstanding:
      PostponeBranch(db, 1, data);
      break;
    case psBranch:
      PostponeBranch(db, data.Branch, data);
      break;
    case psSubset:
    case psBrowser:
      PostponeSubsetFile(db, data.SubsetName, data);
      break;
    default:
      break;
  }
  ShowPostponeReport(db, data.Simulate);
}

void PostponeBranch(TDatabase& db, int32_t branch, const TPostponeData& data) {
  TQueue queue("", false);
  db.CollectDescendants(branch, queue);
  PostponeQueue(db, queue, data);
}

void PostponeSubsetFile(TDatabase& db, const std::string& file, const TPostponeData& data) {
  TQueue queue(file, false);
  PostponeQueue(db, queue, data);
}

void PostponeQueue(TDatabase& db, const TQueue& queue, const TPostponeData& data) {
  if (!data.Simulate && db.IsReadOnly()) {
    ShowError("Cannot postpone repetitions in a read-only collection");
    return;
  }
  std::string subsets;
  const bool haveSubsets = db.GetSubsetsFolder(subsets);
  TQueue postponed("", false);
  {
    TProgressBox box;
    box.Start(data.Simulate ? "Simulating postpone" : "Postponing repetitions", queue.Count());
    // The guards and the batch end with this block, in the reverse of the order they are declared
    // in, before the list is saved.
    TElementInfoGuard info(db);
    TWorkloadGuard workload(db);
    TContentsGuard tree(db);
    // Elements leave long day chains in any order, and each element and day
    // record is written once.
    TScheduleBatch batch(db);
    // Cleared even when sub-branches are ignored, so that no settings of an earlier run remain.
    BranchPostponeData.clear();
    if (data.SubBranchUse != sbIgnore) LoadBranchPostponeSettings(db, data.Branch);
    const int32_t today = db.GetToday();
    const int32_t count = db.GetElementCount();
    // An element listed twice in a subset is postponed once.
    std::vector<bool> seen(static_cast<size_t>(count) + 1);
    // Records are read in blocks. Moving a repetition rewrites the element
    // moved and the link of its neighbour in the day chain, which the
    // decision does not read, and each element is decided once.
    TItemInfoBlocks records(db);
    for (int32_t i = 1; i <= queue.Count(); ++i) {
      if (i % 80 == 0) {
        box.ShowDone(i);
        box.SetCounter("Delayed:", PostponeStatistics.Postponed);
        // Breaking off keeps what was done: the elements postponed so far still reach the
        // statistics and the saved list.
        if (box.Break()) break;
      }
      if (!data.Simulate && i % 180 == 0) SchedulingServicesSeam->UpdateStatistics();
      const int32_t e = queue.GetItem(i);
      // The range test must come before the index into seen, which has slots for 0 to count only.
      if (e < 1 || e > count || seen[static_cast<size_t>(e)]) continue;
      seen[static_cast<size_t>(e)] = true;
      // A failure is shown and costs only this element; the run goes on with the next.
      try {
        const TItemInfo r = records.Get(e);
        if (r.Status == esDeleted) continue;
        // Due today counts as outstanding: a last repetition on day 100 with an interval of 10 is
        // outstanding from day 110 on.
        const bool outstanding = r.Status == esMemorized && r.LastRepetition + r.Interval <= today;
        TDelay delay;
        if ((data.Dilute || outstanding) && DecideDelay(db, e, r, data, delay) &&
            (data.Simulate || ApplyDelay(db, delay)))
          postponed.Add(e, true);
      } catch (const std::exception& ex) {
        ShowExceptionError("Cannot postpone " + db.ElementCaption(e), ex);
      }
    }
    SchedulingServicesSeam->UpdateStatistics();
    const int32_t shown = ElementWindowSeam->ElementNo();
    if (shown != 0 && postponed.Contains(shown)) ContentsSeam->ParamsShowElementData(shown);
  }
  // The list of the run replaces the last one, simulated or real.
  if (haveSubsets && !db.IsReadOnly()) postponed.SaveToFile(subsets + "/postponed.sub");
}

void LoadBranchPostponeSettings(TDatabase& db, int32_t branch) {
  BranchPostponeData.clear();
  TPostponeSettingsFile file(db);
  const int32_t count = db.GetElementCount();
  for (const std::string& line : file.Branches()) {
    int64_t n;
    std::string token;
    if (!BranchOfListLine(line, n, token)) {
      ShowError("Error in postpone.ini\r\nDefinition: " + token);
      continue;
    }
    // Compared as a 64-bit number before the narrowing, so a huge one cannot wrap into a valid
    // element.
    if (n < 1 || n > count) continue;
    const int32_t b = static_cast<int32_t>(n);
    if (b == branch || db.IsDescendant(b, branch) || db.IsDescendant(branch, b)) {
      TPostponeData x;
      file.Load(x, b, DefaultSettingName);
      BranchPostponeData.push_back(x);
    }
  }
}

void AdjustPostponeData(TDatabase& db, int32_t element, TPostponeData& data) {
  if (data.SubBranchUse == sbIgnore) return;
  // An entry refused for a number out of its range is reported once and
  // leaves the run.
  for (size_t i = 0; i < BranchPostponeData.size();) {
    const TPostponeData& x = BranchPostponeData[i];
    bool sound = true;
    if (db.IsDescendant(element, x.Branch)) {
      switch (data.SubBranchUse) {
        case sbRespect:
          // A branch above the run's own takes no part here, though it does in the two merging
          // modes.
          if (x.Branch != data.Branch && db.IsDescendant(x.Branch, data.Branch)) {
            try {
              CheckPostponeNumbers(x);
              // Only the parameters are copied. Branch must stay the run's own, as the test above
              // reads it again for the next entry, and so must Simulate, which DecideDelay reads
              // afterwards.
              static_cast<TPostponeParameters&>(data) = x;
            } catch (const std::exception& e) {
              ShowExceptionError("Error adjusting postpone data", e);
              sound = false;
            }
          }
          break;
        case sbConservative:
          sound = MergePostponeData(data, x, TMergeMode::Conservative);
          break;
        case sbLiberal:
          sound = MergePostponeData(data, x, TMergeMode::Liberal);
          break;
        default:
          break;
      }
    }
    // The index stands still after an erase, because the next entry has moved into its place.
    if (sound)
      ++i;
    else
      BranchPostponeData.erase(BranchPostponeData.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void DelayElement(TDatabase& db, int32_t element, const TPostponeData& data) {
  try {
    TDelay delay;
    if (DecideDelay(db, element, db.ReadItemInfo(element), data, delay) && !data.Simulate) ApplyDelay(db, delay);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot postpone " + db.ElementCaption(element), e);
  }
}

std::string PostponeReport(TDatabase& db, bool simulate) {
  const TPostponeStatistics& s = PostponeStatistics;
  std::string text = (simulate ? "Elements to postpone: " : "Elements postponed: ") + std::to_string(s.Postponed) + "\r\n";
  // The averages divide by this count, so they are left out at zero. Two delays with factors 1.1
  // and 1.3 add up to 0.4 and show as 20%.
  if (s.Postponed > 0) {
    text += "Average delay interval: " + FormatFloat("0.#", static_cast<double>(s.TotalIncrease) / s.Postponed) +
            " days\r\n";
    text += "Average delay: " + FormatFloat("#0.#", s.RelativeDelays / s.Postponed * 100) + "%\r\n";
    if (!simulate) {
      text += "Item burden change: " +
              FormatFloat("0.####", Real48ToDouble(db.DataRecord.ItemBurden) - s.ItemBurdenAtStart) + " it./day\r\n";
      text += "Topic burden change: " +
              FormatFloat("0.####", Real48ToDouble(db.DataRecord.TopicBurden) - s.TopicBurdenAtStart) +
              " el./day\r\n";
    }
  }
  if (s.ItemsSkipped > 0) text += "Items skipped: " + std::to_string(s.ItemsSkipped) + "\r\n";
  if (s.TopicsSkipped > 0) text += "Topics skipped: " + std::to_string(s.TopicsSkipped) + "\r\n";
  if (s.MaxIntervalQualified != 0)
    text += "Max interval qualified: " + std::to_string(s.MaxIntervalQualified) + "\r\n";
  if (s.MaxIntervalFound != 0) text += "Max interval found: " + std::to_string(s.MaxIntervalFound) + "\r\n";
  return text;
}

void ShowPostponeReport(TDatabase& db, bool simulate) {
  // The report reads the shared statistics, so it must be made before they are reset.
  ShowInformation(PostponeReport(db, simulate));
  if (simulate) ResetPostponeStatistics();
}

}  // namespace kv
