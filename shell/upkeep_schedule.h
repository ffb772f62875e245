#pragma once
// When the open collection's upkeep (collection/registry_indexes.h) runs:
// only while something waits for it, and then at a moment no key waits
// for. With nothing waiting no timer runs: a timer firing every second to
// find nothing to do cost the idle program its CPU.
//
// - A file changed (a grade committed, a visit left to write): shortly
//   after the last key or click, once what it led to is drawn and the
//   person looks at it; a change that came without input, a second after
//   it. Input that never pauses (a key held down) holds it off a few
//   seconds at most. A sync takes tens of milliseconds, tenths on a busy
//   disk, and every change of a file waits for it: started after a key
//   that changed nothing (the answer shown, the grade chosen), it held up
//   the key that commits the grade a moment later.
// - The upkeep left more to do (a sync held back by its interval or still
//   running, the indexes' next writing): when that falls due, or a second
//   after the last input when a key came just before, at most a few seconds
//   late.
//
// Times are milliseconds of the monotonic clock (foundation/clock.h), so
// that tests move them.
#include <algorithm>
#include <cstdint>
#include <optional>

namespace kv {

class TUpkeepSchedule {
 public:
  static constexpr int64_t AfterInputMs = 100;
  static constexpr int64_t IdleMs = 1000;
  static constexpr int64_t AtMostMs = 5000;
  // The least the upkeep is asked to wait before it runs again.
  static constexpr int64_t AgainAtLeastMs = 50;

  // A key or click.
  void Input(int64_t now) { input_ = now; }
  // A file changed (or will: a visit left to the upkeep), the first since
  // the last upkeep counting.
  void Changed(int64_t now) {
    if (!changed_) changed_ = now;
  }
  // The upkeep ran; `againMs`: how long until it has more to do, none when
  // nothing waits.
  void Ran(int64_t now, std::optional<int64_t> againMs) {
    changed_.reset();
    again_.reset();
    if (againMs) again_ = now + std::max(*againMs, AgainAtLeastMs);
  }
  // When the upkeep is due next; none while nothing waits.
  std::optional<int64_t> Due() const {
    std::optional<int64_t> due;
    const auto take = [&](int64_t at) { due = std::min(due.value_or(at), at); };
    // Input within a second before `at` puts the upkeep off.
    const auto inputBefore = [&](int64_t at) { return input_ && *input_ + IdleMs > at; };
    if (changed_)
      take(inputBefore(*changed_) ? std::min(*input_ + AfterInputMs, *changed_ + AtMostMs) : *changed_ + IdleMs);
    if (again_) take(inputBefore(*again_) ? std::min(*input_ + IdleMs, *again_ + AtMostMs) : *again_);
    return due;
  }

 private:
  std::optional<int64_t> input_;    // the last key or click
  std::optional<int64_t> changed_;  // the first change the upkeep has not taken up
  std::optional<int64_t> again_;    // when the upkeep has more to do
};

}  // namespace kv
