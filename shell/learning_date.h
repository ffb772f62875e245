#pragma once
// The learning date of the Time toolbar. A learning program has no business
// with the computer's clock: picking another date moves the program's own
// "today" by whole days (the clock every part of the program reads), shown
// on the time bar, while the time of day and the monotonic tick stay those
// of the system. A date before the open collection's first day is refused
// with a warning once something is memorized.
#include <cstdint>

#include "foundation/clock.h"

namespace kv {

class TDatabase;

class TLearningDateClock final : public IClock {
 public:
  explicit TLearningDateClock(IClock& base) : base_(base) {}
  TDateTime Now() override { return base_.Now() + offsetDays_; }
  // The system's clock, for what happens at a time of the real day (the
  // alarm of the daily plan).
  IClock& System() { return base_; }
  int64_t MonotonicMs() override { return base_.MonotonicMs(); }
  // Days between the learning date and the system's date.
  int32_t OffsetDays() const { return offsetDays_; }
  void SetOffsetDays(int32_t days) { offsetDays_ = days; }

 private:
  IClock& base_;
  int32_t offsetDays_ = 0;
};

enum class TDatePick : uint8_t { Unchanged, Moved, Refused };

// The date picker's change: the learning date becomes the picked day (time
// of day unchanged). The open collection recounts today's outstanding
// elements; one with nothing memorized makes the new today its first day.
TDatePick PickLearningDate(TLearningDateClock& clock, TDatabase* db, TDateTime picked);
// The date timer's check: while the learning date lies before the first day
// of a collection with memorized elements, it is moved to that first day,
// with the warning "Wrong date: ". True when it was moved.
bool KeepLearningDateInCollection(TLearningDateClock& clock, TDatabase* db);
// The same for a collection being opened, whose first day is given: true
// when the learning date was moved.
bool RaiseLearningDateTo(TLearningDateClock& clock, TDateTime firstDay);

}  // namespace kv
