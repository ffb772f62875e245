#pragma once
// A random source that hands out the given uniform draws in order; a draw
// beyond them fails the running test unless a value to repeat is set.
#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <optional>

#include "foundation/clock.h"

namespace kv::testing {

class TFixedDraws final : public IRandom {
 public:
  TFixedDraws() = default;
  explicit TFixedDraws(std::initializer_list<double> draws) : draws_(draws) {}
  void Push(std::initializer_list<double> draws) { draws_.insert(draws_.end(), draws); }
  // Given after the queued draws run out.
  void RepeatAfterwards(double draw) { repeat_ = draw; }
  uint32_t Next(uint32_t range) override { return static_cast<uint32_t>(NextReal() * range); }
  double NextReal() override {
    if (draws_.empty()) {
      if (repeat_) return *repeat_;
      ADD_FAILURE() << "unexpected random draw";
      return 0;
    }
    const double d = draws_.front();
    draws_.pop_front();
    return d;
  }
  void Seed(uint64_t) override {}
  size_t Left() const { return draws_.size(); }

 private:
  std::deque<double> draws_;
  std::optional<double> repeat_;
};

}  // namespace kv::testing
