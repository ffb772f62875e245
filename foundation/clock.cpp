/*
 * Supplies the clock and generator that ClockSeam and RandomSeam start with, and the arithmetic of
 * TSeededRandom. TSystemClock takes Now from the wall clock in local time but MonotonicMs from the
 * steady clock. TSystemRandom passes its draws to a TSeededRandom, which an earlier call of Seed
 * keeps from being seeded by the system.
 */
#include "foundation/clock.h"

#include <chrono>
#include <ctime>
#include <random>

namespace kv {

namespace {

class TSystemClock final : public IClock {
 public:
  TDateTime Now() override {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // std::tm holds no milliseconds, so they come from the same reading.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms));
  }
  int64_t MonotonicMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
};

// Seeded from the system at its first draw, not as the program starts:
// most starts draw nothing, and the seed costs a call to the system.
class TSystemRandom final : public IRandom {
 public:
  uint32_t Next(uint32_t range) override { return Seeded().Next(range); }
  double NextReal() override { return Seeded().NextReal(); }
  void Seed(uint64_t seed) override {
    random_.Seed(seed);
    seeded_ = true;
  }

 private:
  TSeededRandom& Seeded() {
    if (!seeded_) Seed(std::random_device{}());
    return random_;
  }
  TSeededRandom random_;
  bool seeded_ = false;
};

TSystemClock systemClock;
TSystemRandom systemRandom;

}  // namespace

TSeam<IClock> ClockSeam(&systemClock);
TSeam<IRandom> RandomSeam(&systemRandom);

uint64_t TSeededRandom::NextRaw() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint32_t TSeededRandom::Next(uint32_t range) {
  // Returns without a draw, so the sequence does not advance.
  if (range == 0) return 0;
  // Scales the top 32 bits to the range: a draw of 0x80000000 with range 10 gives 5. The product
  // fits in 64 bits.
  return static_cast<uint32_t>((NextRaw() >> 32) * range >> 32);
}

// Keeps 53 bits, as many as a double holds exactly, so the result cannot round up to 1.
double TSeededRandom::NextReal() { return (NextRaw() >> 11) * 0x1.0p-53; }

}  // namespace kv
