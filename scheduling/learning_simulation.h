#pragma once
// The learning simulation: the next 15 years of work with the open
// collection played forward one day at a time. Day 1 is today with the
// whole backlog; later days take what the schedule holds; each repetition
// is recalled or forgotten at random by its forgetting index (draws from
// RandomReal(), so a seeded source repeats a run) and rescheduled with the
// committed matrices of the algorithm. Nothing is written to the
// collection. A day's repetitions live until the day is simulated, so the
// model holds about one entry per element still in it.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "scheduling/optimization_record.h"

namespace kv {

class TDatabase;

#pragma pack(push, 1)
struct TSimulatedRepetition {
  int32_t Element;          // 0
  uint8_t ForgettingIndex;  // 4 percent
  uint8_t Repetition;       // 5 repetitions so far; 0 for a new item
  uint16_t AFactor;         // 6 x 1000
  uint16_t Interval;        // 8 days that led to this repetition; 0 for a new item
};
#pragma pack(pop)
static_assert(sizeof(TSimulatedRepetition) == 10);
static_assert(offsetof(TSimulatedRepetition, AFactor) == 6);

enum class TSimulationStrategy : uint8_t { OnlyRepeat, LearnNew };

inline constexpr int32_t SimulationHorizon = 5475;  // 15 x 365 days
inline constexpr int SimulationColumns = 800;
inline constexpr int32_t MaxSimulatedDayCount = 32767;
inline constexpr int MinPlannedRepetitions = 5, MaxPlannedRepetitions = 500;

// The new interval of a repetition by the model (the repetition number is
// moved on by the draw u: recalled when u <= 1 - FI/100, else back to 1).
// first: the first interval in days.
uint16_t SimulatedInterval(TSimulatedRepetition& r, double u, const TOptimizationRecord& record);

class TLearningSimulation {
 public:
  explicit TLearningSimulation(TDatabase& db);

  // What the dialog sets; strategy and forgetting index may change during a run.
  uint16_t Planned = 200;
  uint8_t ForgettingIndex = 10;
  TSimulationStrategy Strategy = TSimulationStrategy::LearnNew;
  bool OriginalFI = false;

  // A new run over a graph of that many pixels.
  void Reset(int graphWidth);
  bool Started() const { return started_; }
  bool Finished() const { return K >= SimulationHorizon; }
  // One simulated day; false when the run is over or the day failed (reported).
  bool Step();

  // The run's state.
  uint16_t K = 0;  // days simulated
  int32_t Memorized = 0;
  int32_t LastElement = 0;
  double AverageRepetitions = 0, AverageNewItems = 0;
  int32_t RepetitionSum = 0, NewItemSum = 0;
  uint16_t DaysPerColumn = 1;
  uint16_t Scale = 3;
  uint16_t ColumnCounter = 0;
  std::array<double, SimulationColumns + 1> ColumnValues{};
  std::array<uint16_t, SimulationColumns + 1> YearMarks{};
  // Set when the scale grew: the whole graph must be drawn again.
  bool ScaleGrew = false;

  // Repetitions waiting on day n (0 when none).
  int32_t DayCount(int32_t n) const;
  // Repetitions held in the whole calendar.
  int64_t HeldRepetitions() const;
  size_t CalendarLength() const { return calendar_.size(); }

 private:
  using TDay = std::vector<TSimulatedRepetition>;
  void LoadScheduledDay(int32_t n);
  void AddRepetition(int32_t n, const TSimulatedRepetition& r);
  void AddNewItems(int32_t n);
  void SimulateDay(int32_t n);
  void PlotPoint(int32_t k);
  void ExtendCalendar(int32_t n);

  TDatabase& db_;
  TOptimizationRecord record_{};
  std::vector<std::unique_ptr<TDay>> calendar_;
  bool started_ = false;
  int32_t today_ = 0;
};

}  // namespace kv
