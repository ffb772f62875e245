/*
 * Plays the schedule forward in memory, using a calendar that holds the repetitions waiting on
 * each simulated day. Reset copies the matrices and starting totals from the database; until it
 * has run, Step does nothing. Each Step adds the day's real schedule to what earlier simulated
 * days left there, fits the day to the plan when new items are learned, and updates the averages.
 * It then plots and moves each repetition to a later day by a randomly drawn outcome. Repetitions
 * that would fall past the horizon leave the model.
 */
#include "scheduling/learning_simulation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "collection/database.h"
#include "collection/file_guard.h"
#include "foundation/clock.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/queue.h"
#include "foundation/rounding.h"
#include "scheduling/algorithm.h"

namespace kv {

namespace {
constexpr int32_t CalendarReserve = 100;  // days added whenever the calendar grows
constexpr size_t DayReserve = 10;         // entries added whenever a day grows
const double SimLn09 = std::log(0.9);
}  // namespace

// A new item with a first interval of 2.484 days gets 2 days at 10%. At 20% the factor is ln 0.8 /
// ln 0.9, about 2.12, which gives 5.26 and so 5 days.
uint16_t SimulatedInterval(TSimulatedRepetition& r, double u, const TOptimizationRecord& record) {
  const double fi = r.ForgettingIndex / 100.0;
  if (u <= 1 - fi) {
    // Stops at 255, because the one-byte count would wrap to 0.
    if (r.Repetition < 255) ++r.Repetition;
  } else {
    r.Repetition = 1;
  }
  double interval;
  if (r.Repetition == 1) {
    interval = record.OF(1, 1) / 1000.0;
  } else {
    const int category = AFactorToCategory(1, r.AFactor / 1000.0);
    interval = r.Interval * EstimatedOF(record, category, r.Repetition + 1.0).Value;
  }
  // Scaled to the forgetting index: factor 1 at 10%.
  const double d = interval * std::log(1 - fi) / SimLn09;
  // The model never shortens an interval, not even after a lapse.
  if (r.Interval + 1.0 >= d) return static_cast<uint16_t>(r.Interval + 1);
  // Longer intervals all become 5476, which lands past the horizon from any day. Returning here
  // also keeps a huge value away from the 16-bit conversion.
  if (d > SimulationHorizon) return SimulationHorizon + 1;
  return static_cast<uint16_t>(RoundHalfEven(d));
}

TLearningSimulation::TLearningSimulation(TDatabase& db) : db_(db) {}

void TLearningSimulation::Reset(int graphWidth) {
  calendar_.clear();
  calendar_.shrink_to_fit();
  // The committed matrices as they are now: the run never changes them.
  std::memset(&record_, 0, sizeof record_);
  // The record was zeroed first, so a shorter stored block leaves zeros behind it, and a longer
  // one is cut to the record's size.
  std::memcpy(&record_, db_.OptimizationData.data(), std::min(sizeof record_, db_.OptimizationData.size()));
  today_ = db_.GetToday();
  K = 0;
  Memorized = db_.DataRecord.MemorizedElements;
  LastElement = db_.GetElementCount();
  AverageRepetitions = AverageNewItems = 0;
  RepetitionSum = NewItemSum = 0;
  // A width of 777 gives 5475 / 777 = 7 days a column. The inner limit prevents division by zero,
  // the outer one keeps at least one day a column.
  DaysPerColumn = static_cast<uint16_t>(std::max(1, SimulationHorizon / std::max(1, graphWidth)));
  Scale = 3;
  ColumnCounter = 0;
  ColumnValues.fill(0);
  YearMarks.fill(0);
  ScaleGrew = false;
  started_ = true;
}

void TLearningSimulation::ExtendCalendar(int32_t n) {
  try {
    if (static_cast<size_t>(n) < calendar_.size()) return;
    // New slots are null; a day's list is made only when its first repetition arrives.
    calendar_.resize(static_cast<size_t>(n) + CalendarReserve);
  } catch (const std::exception& e) {
    ShowExceptionError("Error extending calendar to day #" + std::to_string(n), e);
    // Thrown on after being shown, so that the caller does not go on to use a slot that was not
    // made.
    throw;
  }
}

void TLearningSimulation::AddRepetition(int32_t n, const TSimulatedRepetition& r) {
  // Must come before the reference below is taken, since growing the calendar can move its slots.
  ExtendCalendar(n);
  std::unique_ptr<TDay>& day = calendar_[static_cast<size_t>(n)];
  if (!day) day = std::make_unique<TDay>();
  if (day->size() >= static_cast<size_t>(MaxSimulatedDayCount))
    throw std::overflow_error("More than " + std::to_string(MaxSimulatedDayCount) + " repetitions on a day");
  if (day->size() == day->capacity()) day->reserve(day->size() + DayReserve);
  day->push_back(r);
}

// A day outside the calendar, one never filled and one already simulated all give 0.
int32_t TLearningSimulation::DayCount(int32_t n) const {
  if (n < 0 || static_cast<size_t>(n) >= calendar_.size() || !calendar_[static_cast<size_t>(n)]) return 0;
  return static_cast<int32_t>(calendar_[static_cast<size_t>(n)]->size());
}

int64_t TLearningSimulation::HeldRepetitions() const {
  int64_t held = 0;
  for (const auto& day : calendar_)
    if (day) held += static_cast<int64_t>(day->size());
  return held;
}

void TLearningSimulation::LoadScheduledDay(int32_t n) {
  const int32_t d = today_ + n - 1;
  if (n > 1) {
    int32_t items = 0, topics = 0;
    if (db_.GetWorkload(d, items, topics) < 1) return;
  }
  TQueue queue("", false);
  // Day 1 reaches back to the first workload day to take in the backlog; a later day collects only
  // itself.
  const int32_t first = n == 1 ? std::max<int32_t>(1, db_.DataRecord.FirstWorkloadDay) : d;
  if (!db_.CollectOutstandingDays(queue, first, true, 0, d)) return;
  TElementInfoGuard records(db_);
  // Queue positions count from 1 and are read from the end. Entries are appended behind those
  // already moved to this day, so a cut to the plan drops the head of the queue first.
  for (int32_t i = queue.Count(); i >= 1; --i) {
    const int32_t element = queue.GetItem(i);
    const TItemInfo info = db_.GetItemInfo(element);
    TSimulatedRepetition r{};
    r.Element = element;
    r.AFactor = info.AFactor;
    r.Repetition = info.Repetitions;
    r.Interval = info.Interval;
    // The element's own index is used only when OriginalFI is set and the index is not 0.
    r.ForgettingIndex = OriginalFI && info.ForgettingIndex != 0 ? info.ForgettingIndex : ForgettingIndex;
    AddRepetition(n, r);
  }
}

void TLearningSimulation::AddNewItems(int32_t n) {
  try {
    // With a plan of 200 and 150 repetitions waiting, i runs from 151 to 200 and adds 50 items.
    for (int32_t i = DayCount(n) + 1; i <= Planned; ++i) {
      TSimulatedRepetition r{};
      r.Element = ++LastElement;
      ++Memorized;
      r.ForgettingIndex = ForgettingIndex;
      r.AFactor = 2500;
      AddRepetition(n, r);
    }
    // A day holds exactly the plan: the repetitions appended last drop out.
    if (DayCount(n) > Planned) calendar_[static_cast<size_t>(n)]->resize(Planned);
  } catch (const std::exception& e) {
    ShowExceptionError("Error simulating the learning procedure", e);
  }
}

bool TLearningSimulation::Step() {
  if (!started_ || Finished()) return false;
  try {
    ++K;
    const int32_t n = K;
    LoadScheduledDay(n);
    // Counted before the day is fitted to the plan: with 30 waiting and a plan of 20, the average
    // takes in 30 though only 20 are simulated.
    const int32_t b = DayCount(n);
    RepetitionSum += b;
    int32_t c = 0;
    if (Strategy == TSimulationStrategy::LearnNew) c = std::max(0, Planned - b);
    NewItemSum += c;
    if (Strategy == TSimulationStrategy::LearnNew) AddNewItems(n);
    // Running mean: counts of 0, 0 and 5 give (2 * 0 + 5) / 3 on day 3.
    AverageRepetitions = ((K - 1) * AverageRepetitions + b) / K;
    AverageNewItems = ((K - 1) * AverageNewItems + c) / K;
    SimulateDay(n);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error running simulation step", e);
    return false;
  }
}

void TLearningSimulation::SimulateDay(int32_t n) {
  const int32_t r = DayCount(n);
  try {
    // Comes before the test for an empty day, so columns advance on days without repetitions too.
    // A plotting failure is shown and the day is still simulated.
    PlotPoint(K);
  } catch (const std::exception& e) {
    ShowExceptionError("Error plotting graph\r\nDay=" + std::to_string(K) + "\r\nReps=" + std::to_string(r) +
                           "\r\nPoint=" + std::to_string(ColumnCounter),
                       e);
  }
  if (r == 0) return;
  try {
    // Taken off the calendar first: the day's own repetitions may not land on it again.
    std::unique_ptr<TDay> day = std::move(calendar_[static_cast<size_t>(n)]);
    for (TSimulatedRepetition rep : *day) {
      // One draw for each repetition, in stored order, so changing the order of a day's entries
      // changes a seeded run.
      const uint16_t interval = SimulatedInterval(rep, RandomReal(), record_);
      const int32_t target = n + interval;
      if (target > SimulationHorizon) continue;
      rep.Interval = interval;
      AddRepetition(target, rep);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error simulating repetitions on day " + std::to_string(n), e);
  }
}

void TLearningSimulation::PlotPoint(int32_t k) {
  // At 7 days a column, days 7, 14 and 21 fill columns 1, 2 and 3; column 0 stays unused.
  if (k % DaysPerColumn != 0) return;
  if (ColumnCounter >= SimulationColumns) return;
  ++ColumnCounter;
  if (ColumnCounter >= SimulationColumns) return;
  int year, month, day;
  DecodeDate(db_.DayToDate(today_ + k - 1), year, month, day);
  // The mark is the year about to begin: 31 December 2024 stores 2025.
  if (month == 12 && day == 31) YearMarks[ColumnCounter] = static_cast<uint16_t>(year + 1);
  const double repetitions = static_cast<double>(RepetitionSum) / DaysPerColumn;
  const double newItems = static_cast<double>(NewItemSum) / DaysPerColumn;
  // Cleared so that the next column averages only its own days.
  RepetitionSum = NewItemSum = 0;
  const double value = Strategy == TSimulationStrategy::OnlyRepeat ? repetitions : newItems;
  ColumnValues[ColumnCounter] = value;
  // 3.4 over a scale of 3 rounds back to 3: the scale grows only past a whole step.
  if (value > Scale) {
    const auto grown = static_cast<uint16_t>(std::min<int64_t>(65535, RoundHalfEven(value)));
    ScaleGrew = grown != Scale;
    Scale = grown;
  }
}

}  // namespace kv
