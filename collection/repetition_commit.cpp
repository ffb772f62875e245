// The collection's side of a repetition: filling the repetition record,
// committing item repetitions and topic reviews in their fixed order,
// memorizing, forcing and rescheduling.
#include "collection/repetition_commit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/element_state.h"
#include "collection/file_guard.h"
#include "collection/registry_indexes.h"
#include "collection/repetition_data.h"
#include "collection/repetition_history.h"
#include "collection/scheduling_services.h"
#include "collection/workload_guard.h"
#include "foundation/clock.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/rounding.h"
#include "foundation/shell_services.h"
#include "foundation/stepwise_change.h"
#include "foundation/text_utils.h"

namespace kv {

// While this is set, CommitElement memorizes items without adding them to the final drill.
bool SkipDrill = false;
// Goes up by one for each element CommitElement memorizes; a refused or failed commit leaves it
// alone.
int32_t MaxOutstanding = 0;

namespace {
// A value stored x 1000 in 16 bits.
uint16_t StoredThousandths(double value, const char* what) {
  // 2.5 is stored as 2500, and the largest value that fits is 65.535.
  const double v = RoundHalfEven(value * 1000);
  // The condition is written as a negation so that NaN, which fails both comparisons, is refused
  // too.
  if (!(v >= 0 && v <= 65535)) throw std::range_error(std::string(what) + " out of range");
  return static_cast<uint16_t>(v);
}

// Takes 64 bits so that callers can pass a sum or difference before it is narrowed. Several
// callers drop the result and use it for the throw alone, as a range check ahead of the first
// write.
uint16_t Word(int64_t value, const char* what) {
  if (value < 0 || value > 65535) throw std::range_error(std::string(what) + " out of range");
  return static_cast<uint16_t>(value);
}

// A learning day as the element record keeps it (signed 16 bits).
int16_t StoredDay(int64_t day) {
  if (day < INT16_MIN || day > INT16_MAX) throw std::range_error("Day out of range");
  return static_cast<int16_t>(day);
}

// A running batch posts nothing for its single elements.
void PostRepetitionChanged(int32_t element) {
  if (!BatchRunning) ShellSeam->PostElementChanged(element);
}

// The ceiling of 60 keeps the stored value at 60000 or less, inside its 16 bits.
double ClampUFactor(double u) { return std::clamp(u, 1.0, 60.0); }

// A topic review (or a forced repetition) as the history keeps it: no grade,
// the element's A-Factor in place of a U-Factor, the default forgetting index.
TRepetitionRecord ReviewRecord(int32_t element, const TItemInfo& info, int32_t today, uint16_t interval) {
  TRepetitionRecord r{};
  r.Element = element;
  // A count of 255 would wrap to 0 here, so both callers refuse it before they build the record.
  r.Repetition = static_cast<uint8_t>(info.Repetitions + 1);
  r.Lapses = info.Lapses;
  r.Interval = interval;
  r.Date = StoredDay(today);
  r.Grade = GradeNone;
  r.AFactor = info.AFactor;
  r.ForgettingIndex = 10;
  // An A-Factor can be stored up to 65535, but a U-Factor ends at 60.0, the same ceiling as in
  // ClampUFactor.
  r.UFactor = info.AFactor < 60000 ? info.AFactor : uint16_t{60000};
  return r;
}
}  // namespace

// Fills data for the grade and shows the outcome; nothing is committed here. An exception is shown
// and not passed on, so the caller gets no sign of it and data may be only partly filled.
// CommitItemOptimizationData turns away data whose A-Factor is still near zero.
void TDatabase::ComputeRepetitionResults(int32_t element, uint8_t grade, TRepetitionData& data, bool skip,
                                         TRepetitionBasis basis) {
  if (skip) return;
  try {
    TElementInfoGuard info(*this);
    GetOptimizationData(element, data, basis);
    // Set after the loading, which also receives data, and before GetRepetitionData, which is
    // given the grade in no other way.
    data.Grade = grade;
    SchedulingServicesSeam->GetRepetitionData(data);
    if (!Settings.PluginPath.empty()) SchedulingServicesSeam->PlugInRepetition(element, data, false);
    ContentsSeam->ParamsShowRepetitionResults(data);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot compute repetition results", e);
  }
}

// Works in a fixed order: access and status, the plug-in, all ranges, the history record, the
// removal from the pending queue or the schedule, the scheduling data, and last the element record
// with its new day. It returns nothing and handles its exceptions here, so CommitElement reads the
// status again to learn whether it worked.
void TDatabase::CommitItemOptimizationData(int32_t element, TRepetitionData& data, bool silent) {
  TStepwiseChange change;
  try {
    // Refused before the plug-in hears of the repetition.
    CheckWriteAccess(TWriteKind::Learning);
    if (data.AFactor < 0.00001) {
      ShowError("CommitItemOptimizationData on uninitialized data");
      return;
    }
    TElementInfoGuard info(*this);
    TWorkloadGuard workload(*this);
    const TItemInfo before = ReadItemInfo(element);
    if (before.Status == esDeleted) {
      ShowError("Repetition of a deleted item #" + Num(element));
      return;
    }
    // Comes before the range checks, so that they see data as it is after the plug-in was called.
    if (!Settings.PluginPath.empty()) SchedulingServicesSeam->PlugInRepetition(element, data, true);
    // Done after the plug-in call, which still gets the real grade, and before the history record,
    // which takes NoGrade.
    if (silent) data.Grade = NoGrade;
    // Every value is checked before the first write, so that a refused
    // commit leaves no half-recorded repetition.
    const int64_t newDay = int64_t{data.Today} + data.NewInterval;
    // Only the throw matters here and in the next checks. The same conversions are made again when
    // the records are filled, by which time a refusal would come too late.
    Word(data.NewInterval, "New interval");
    // With Today 9000 and a new interval of 30 the next day is 9030. The sum was made in 64 bits,
    // so a huge interval is refused here and cannot wrap into the range.
    if (newDay < 1 || newDay > 65535) throw std::range_error("Next repetition day out of range");
    StoredDay(data.Today);
    Word(data.UsedInterval, "Used interval");
    if (before.ElementType == etItem) StoredThousandths(data.NewAFactor, "A-Factor");
    // A U-Factor above 60 is capped and not refused; a negative one or NaN passes the minimum
    // unchanged and throws.
    StoredThousandths(std::min(double{data.NewUFactor}, 60.0), "U-Factor");
    // Written as a negation so that a NaN A-Factor is refused as well.
    if (!(data.NewAFactor > 0) || !std::isfinite(data.ExpectedFI)) throw std::range_error("Factors out of range");

    TRepetitionRecord repetition{};
    repetition.Element = element;
    repetition.Repetition = data.NewRepetitions;
    repetition.Lapses = data.NewLapses;
    repetition.Interval = static_cast<uint16_t>(data.UsedInterval);
    repetition.Date = StoredDay(data.Today);
    repetition.Grade = data.Grade;
    repetition.AFactor = StoredFactor(data.NewAFactor);
    repetition.ForgettingIndex = StoredForgettingIndex(data.ExpectedFI);
    repetition.UFactor = StoredFactor(std::min(double{data.UFactor}, 60.0));
    int32_t head = data.HistoryHead;  // the record is packed: no references into it
    // Stands after the last check and directly before the first write of the repetition; a new
    // check belongs above it, a new write below.
    change.Writing();
    RecordRepetition(repetition, silent, head);
    data.HistoryHead = head;
    // Repetitions is still the count from before this commit, the new one being in NewRepetitions.
    // Zero means a first repetition, so the element leaves the pending queue; otherwise it leaves
    // its old day in the schedule below.
    if (data.Repetitions == 0 && PendingQueue && PendingQueue->Contains(element)) {
      PendingQueue->Remove(element);
      RemoveFromSubsetLearning(element, etItem);
    }
    if (data.Repetitions > 0) {
      // The element's own link is left to this method, which stores it together with the new
      // values in the single write of the record below.
      RemoveFromSchedule(element, TOwnLink::LeftToCaller);
      const uint8_t mode = ElementWindowSeam->LearningMode();
      if (mode == 1 || mode == 3) {
        DataRecord.MeasuredForgettingIndex =
            DoubleToReal48(Real48ToDouble(DataRecord.MeasuredForgettingIndex) + PreviewFIChange);
        if (DataRecord.MeasuredForgettingIndexCount < 60000) ++DataRecord.MeasuredForgettingIndexCount;
      }
    }
    // Stays after the history record and the tests of Repetitions, which need data as it came in,
    // and before SetOptimizationData, which fills the element record from the fields without New.
    SchedulingServicesSeam->CommitRepetitionData(data);
    if (!silent) RepetitionCommitted();
    // The record is written once: its new values and its new day's link.
    TItemInfo record = ReadItemInfo(element);
    SetOptimizationData(data, record);
    // The day is the one checked before the first write, so narrowing it to 32 bits loses nothing.
    ScheduleRecord(element, record, static_cast<int32_t>(newDay));
    WriteKnoFile(true);
    if (!silent) PostRepetitionChanged(element);
  } catch (const std::exception& e) {
    change.Failed("Error commiting element optimization data", e);
  }
  if (!SyncLeftToUpkeep) SyncChangedFilesIfDue();
}

// Fills a copy and hands it over only when every value fitted, so a failure leaves the caller's
// record untouched. The record is changed in memory only; writing it is up to the caller.
bool TDatabase::SetOptimizationData(const TRepetitionData& data, TItemInfo& record) {
  try {
    TItemInfo r = record;
    r.Repetitions = data.Repetitions;
    r.FirstGrade = data.FirstGrade;
    r.Interval = Word(data.Interval, "Interval");
    r.LastRepetition = StoredDay(data.LastRepetition);
    r.Lapses = data.Lapses;
    // Elements of other types keep the A-Factor they have.
    if (r.ElementType == etItem) r.AFactor = StoredThousandths(data.AFactor, "A-Factor");
    r.UFactor = StoredThousandths(std::min(double{data.UFactor}, 60.0), "U-Factor");
    r.Status = esMemorized;
    r.Postpones = 0;
    r.HistoryHead = data.HistoryHead;
    record = r;
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting optimization data", e);
    return false;
  }
}

// Memorizes an element that is neither memorized nor deleted. A positive interval is used as
// given, zero asks for the shortest one, and a negative one leaves the choice to the computation.
// True is returned only after the stored status was read back as memorized.
bool TDatabase::CommitElement(int32_t element, int32_t interval, bool silent) {
  if (element == 0) {
    ShowError("ElementNo=0 at CommitElement");
    return false;
  }
  try {
    // Refused before any question is asked.
    CheckWriteAccess(TWriteKind::Learning);
    TElementInfoGuard info(*this);
    TItemInfo r = AsCurrentRecord(ReadItemInfo(element));
    if (r.Status == esMemorized || r.Status == esDeleted) {
      ShowError(std::string("Memorizing ") + StatusName(r.Status) + " " + ElementCaption(element));
      return false;
    }
    if (HasRepetitionValues(r)) {
      // A damaged or half-reset record: memorizing starts the element anew,
      // its last known repetition kept in the history.
      ShowInformation("Repetition data of a pending element cleared before memorizing\r\n" + ElementCaption(element));
      // Must come before the clearing, which would wipe the repetition to be kept.
      if (r.HistoryHead == 0 && r.Repetitions > 0) AddLastRepetitionRecord(element, r);
      ClearRepetitionValues(r, GetToday());
      WriteItemInfo(element, r);
    }
    // Leaving the tasklist changes the element's type: not asked where only
    // learning may be written.
    if (r.ElementType == etTask && !BatchRunning && MayWrite(TWriteKind::Content)) {
      // No and Cancel are treated alike: the element stays a task and is memorized all the same,
      // by the topic branch below.
      if (AskYesNoCancel("Remove from tasklist?\r\n" + ElementCaption(element)) == mrYes) {
        r.ElementType = etTopic;
        WriteItemInfo(element, r);
      }
    }
    if (r.ElementType == etItem) {
      TRepetitionData data;
      ComputeRepetitionResults(element, 4, data, false);
      if (interval > 0) {
        data.NewInterval = interval;
        // A first interval has no earlier one to be compared with, so its length serves as the
        // U-Factor: 7 days give 7.0. The commit caps what exceeds 60.
        data.NewUFactor = interval;
      } else if (interval == 0) {
        data.NewInterval = 1;
        data.NewUFactor = 1.0;
      }
      CommitItemOptimizationData(element, data, silent);
      // The commit shows its own errors and returns nothing, so the stored status is the proof
      // that it went through.
      if (ReadItemInfo(element).Status != esMemorized) return false;
      if (!SkipDrill && FinalDrillQueue) FinalDrillQueue->Add(element, true);
    } else {
      CommitTopicRepetition(element, interval, silent, r);
      if (ReadItemInfo(element).Status != esMemorized) return false;
    }
    ++MaxOutstanding;
    ++SubsetOperation.ChangedCount;
    return true;
  } catch (const std::exception& e) {
    // Inside a change (an addition memorizing its item) the refusal stops
    // that change, which tells it: taken here, the change went on as if
    // nothing had been refused, and its writes were tried again later.
    StepFailed("Cannot memorize " + ElementCaption(element), e);
    return false;
  }
}

// Gives the next interval of a topic, longer than the present one by at least a day. On an
// exception the error is shown and the present interval returned.
uint16_t TDatabase::ComputeTopicInterval(const TItemInfo& info, uint8_t learningMode) {
  try {
    double a, b;
    if (learningMode == 4 || learningMode == 5) {
      // The halving is in whole days: 31 gives 15, and 0 or 1 is raised to 1.
      a = std::max(info.Interval / 2, 1);
      b = std::max(a / 2, 1.0);
    } else {
      // An A-Factor stored as 1500 gives f = 1.5. An interval of 10 then becomes a = 15 with b =
      // 5; an interval of 0 has nothing to multiply, so f cubed, 3.375, is rounded to 3. The lower
      // bound of 1.01 keeps f above 1.
      const double f = std::clamp(info.AFactor / 1000.0, 1.01, 3.0);
      const double n = info.Interval == 0 ? RoundHalfEven(f * f * f) : RoundHalfEven(info.Interval * f);
      a = n;
      b = n - info.Interval;
    }
    double result = RoundHalfEven(SchedulingServicesSeam->DisperseInterval(a, b));
    // Dispersion or rounding can end at or below the present interval; the result is then one day
    // more. At 65535 that no longer fits, Word throws, and the old interval is returned.
    if (result <= info.Interval) result = info.Interval + 1;
    return Word(static_cast<int64_t>(result), "Topic interval");
  } catch (const std::exception& e) {
    ShowExceptionError("Error computing topic interval", e);
    return info.Interval;
  }
}

// c is the record as the caller holds it and serves the checks and the history entry. The values
// to be stored go into a copy read afresh further down.
void TDatabase::CommitTopicRepetition(int32_t element, int32_t interval, bool silent, const TItemInfo& c) {
  TStepwiseChange change;
  try {
    CheckWriteAccess(TWriteKind::Learning);
    TElementInfoGuard info(*this);
    TWorkloadGuard workload(*this);
    if (ReadItemInfo(element).Status == esDeleted) {
      ShowError("Reviewing deleted topic #" + Num(element));
      return;
    }
    const int32_t today = GetToday();
    int32_t n = interval >= 0 ? interval : ComputeTopicInterval(c, ElementWindowSeam->LearningMode());
    // Ranges first: nothing is written for a review that cannot be stored.
    const uint16_t used = Word(int64_t{today} - c.LastRepetition, "Interval");
    // A zero interval means due today. It is stored as a one-day interval from a review yesterday:
    // with today 9000, LastRepetition becomes 8999, the interval 1 and the next day 9000. The
    // history entry still carries today's date.
    const int64_t lastRepetition = n == 0 ? int64_t{today} - 1 : today;
    const int32_t stored = n == 0 ? 1 : n;
    Word(stored, "New interval");
    if (lastRepetition + stored > 65535 || lastRepetition + stored < 1)
      throw std::range_error("Next repetition day out of range");
    StoredDay(lastRepetition);
    // The count is one byte and is raised twice below, in the history entry and in the record; 255
    // would wrap to 0.
    if (c.Repetitions == 255) throw std::range_error("Repetitions out of range");

    int32_t head = c.HistoryHead;
    change.Writing();
    RecordRepetition(ReviewRecord(element, c, today, used), silent, head);
    if (c.Repetitions == 0) {
      if (PendingQueue && PendingQueue->Contains(element)) {
        PendingQueue->Remove(element);
        RemoveFromSubsetLearning(element, etTopic);
      }
    }
    if (FinalDrillQueue && FinalDrillQueue->Contains(element)) FinalDrillQueue->Remove(element);
    if (c.Repetitions > 0) RemoveFromSchedule(element, TOwnLink::LeftToCaller);

    // Read only after the queues and the schedule have let go of the element, so that whatever
    // those steps stored in its record is not overwritten with the older c.
    TItemInfo r = ReadItemInfo(element);
    const int32_t oldInterval = r.Interval;
    ++r.Repetitions;
    r.LastRepetition = StoredDay(lastRepetition);
    n = stored;
    r.Status = esMemorized;
    double x = r.AFactor / 1000.0;
    SchedulingServicesSeam->AdjustTopicAFactorForIntervalChange(x, oldInterval, n, silent);
    r.AFactor = StoredThousandths(x, "A-Factor");
    // The U-Factor is the ratio of the new interval to the old: 10 days followed by 25 give 2.5,
    // stored as 2500. A shorter interval, 10 followed by 4, would give 0.4 and is raised to 1.
    // Without an old interval to divide by, the new length itself is taken.
    const double u = r.Repetitions == 1 || oldInterval == 0 ? n : static_cast<double>(n) / oldInterval;
    r.UFactor = StoredThousandths(ClampUFactor(u), "U-Factor");
    r.Interval = static_cast<uint16_t>(n);
    // A silent review keeps the count of postponements.
    if (!silent) r.Postpones = 0;
    r.HistoryHead = head;
    ScheduleRecord(element, r, r.LastRepetition + n);
    WriteKnoFile(true);
    if (!silent) PostRepetitionChanged(element);
  } catch (const std::exception& e) {
    change.Failed("Error commiting topic repetition data", e);
  }
}

// Records a repetition today and sets the next one `interval` days ahead, whatever the element's
// type. out receives the record as read, and the new values once they are computed.
void TDatabase::ForceRepetition(int32_t element, int32_t interval, TItemInfo& out, bool silent) {
  TStepwiseChange change;
  try {
    TElementInfoGuard info(*this);
    TWorkloadGuard workload(*this);
    out = ReadItemInfo(element);
    CheckWriteAccess(TWriteKind::Learning);
    if (out.Status == esDeleted) {
      ShowError("Cannot force repetition of deleted element #" + Num(element));
      return;
    }
    // A dismissed element has to be memorized first. CommitElement writes the record itself, so
    // out is read again.
    if (out.Status == esDismissed) {
      CommitElement(element, 1, silent);
      out = ReadItemInfo(element);
    }
    const int32_t today = GetToday();
    // One repetition a day: an element already repeated today is left alone, and so is a topic
    // that the step above has just memorized.
    if (out.LastRepetition == today) return;
    // Ranges first (see the commit of an item repetition).
    Word(interval, "Interval");
    if (int64_t{today} + interval > 65535 || today + interval < 1)
      throw std::range_error("Next repetition day out of range");
    if (out.Repetitions == 255) throw std::range_error("Repetitions out of range");

    int32_t head = out.HistoryHead;
    change.Writing();
    RecordRepetition(ReviewRecord(element, out, today, out.Interval), silent, head);
    if (out.Repetitions == 0) {
      if (PendingQueue && PendingQueue->Contains(element)) {
        PendingQueue->Remove(element);
        RemoveFromSubsetLearning(element, out.ElementType);
      }
    }
    if (FinalDrillQueue && FinalDrillQueue->Contains(element)) FinalDrillQueue->Remove(element);
    // The status is tested too, because an element can have repetitions without being memorized,
    // and then it has no day in the schedule to leave.
    if (out.Repetitions > 0 && out.Status == esMemorized) RemoveFromSchedule(element, TOwnLink::LeftToCaller);

    TItemInfo r = ReadItemInfo(element);
    const int32_t oldInterval = r.Interval;
    ++r.Repetitions;
    r.LastRepetition = StoredDay(today);
    r.Status = esMemorized;
    // An interval of 0 is allowed here and makes the element due today; its ratio of 0 is raised
    // to 1 by the clamp.
    const double u = r.Repetitions == 1 || oldInterval == 0 ? interval : static_cast<double>(interval) / oldInterval;
    r.UFactor = StoredThousandths(ClampUFactor(u), "U-Factor");
    r.Interval = static_cast<uint16_t>(interval);
    if (!silent) r.Postpones = 0;
    r.HistoryHead = head;
    double x = r.AFactor / 1000.0;
    SchedulingServicesSeam->AdjustTopicAFactorForIntervalChange(x, oldInterval, interval, silent);
    r.AFactor = StoredThousandths(x, "A-Factor");
    out = r;
    ScheduleRecord(element, r, today + interval);
    WriteKnoFile(true);
    if (!silent) PostRepetitionChanged(element);
  } catch (const std::exception& e) {
    change.Failed("Error forcing topic repetition", e);
  }
}

// Moves a memorized element to another day without adding to its history. Any other element goes
// to CommitElement with the days left until then, a past day counting as 0.
void TDatabase::Reschedule(int32_t element, int32_t day) {
  TStepwiseChange change;
  try {
    CheckWriteAccess(TWriteKind::Learning);
    TElementInfoGuard info(*this);
    TWorkloadGuard workload(*this);
    TItemInfo r = ReadItemInfo(element);
    if (r.Status != esMemorized) {
      CommitElement(element, std::max(day - GetToday(), 0), true);
      return;
    }
    if (day < 1 || day > 65535) throw std::range_error("Day out of range");
    change.Writing();
    // Here the removal also takes care of the element's own link in the stored record, so the copy
    // read earlier is out of date and is read again before it is changed.
    RemoveFromSchedule(element);
    r = ReadItemInfo(element);
    int32_t old = r.Interval;
    if (old == 0) {
      ShowError("Wrong interval at element rescheduling\r\nInterval=" + Num(old));
      // old is the divisor of the new U-Factor below and must not be 0.
      old = 1;
    }
    double u = r.UFactor / 1000.0;
    int32_t n;
    if (r.LastRepetition < day) {
      n = day - r.LastRepetition;
      // The U-Factor grows or shrinks with the interval: last repetition 9000, interval 10 and
      // U-Factor 2.0, moved to day 9030, give n = 30 and 30 / 10 * 2.0 = 6.0.
      u = ClampUFactor(static_cast<double>(n) / old * u);
    } else {
      // A day on or before the last repetition leaves no positive interval, so the element is
      // treated as repeated once, the day before. Moved from a last repetition on 9000 to day
      // 8990, it gets LastRepetition 8989 and interval 1.
      n = 1;
      r.Repetitions = 1;
      // Stored as 1000, since the rounding to thousandths drops the rest.
      u = 1.000125;
      r.LastRepetition = StoredDay(int64_t{day} - 1);
    }
    r.Interval = Word(n, "Interval");
    // Only a longer interval counts as a postponement, and the one-byte count stops at 255 instead
    // of wrapping.
    if (n > old && r.Postpones < 255) ++r.Postpones;
    r.UFactor = StoredThousandths(u, "U-Factor");
    // Must precede ScheduleElement, which gets only the element's number and so cannot see the
    // values changed in r.
    WriteItemInfo(element, r);
    ScheduleElement(element, day);
  } catch (const std::exception& e) {
    change.Failed("Error rescheduling the repetition of " + ElementCaption(element), e);
  }
}

// Stretches the interval by a factor, counted from the last repetition. Other than memorized
// elements are passed over silently. Exceptions from the reading and the range checks go to the
// caller.
void TDatabase::RescheduleByFactor(int32_t element, double factor) {
  TItemInfo r = ReadItemInfo(element);
  if (r.Status != esMemorized) return;
  // An overdue element counts the days really passed: last repetition 9000, interval 10 and today
  // 9020 give b = 20. A factor of 1.5 then makes n = 30 and the day 9030.
  const int64_t b = std::max<int64_t>(int64_t{GetToday()} - r.LastRepetition, r.Interval);
  int64_t n = static_cast<int64_t>(RoundHalfEven(b * factor));
  // A factor of 1 or less still moves the element at least one day beyond b, here to 21.
  if (n <= b) n = b + 1;
  Word(b, "Interval");
  Word(n, "Interval");
  const int64_t day = int64_t{r.LastRepetition} + n;
  Word(day, "Day");
  Reschedule(element, static_cast<int32_t>(day));
}

}  // namespace kv
