#pragma once
// "Now", the monotonic tick and every random draw come through these seams so
// that tests are exact. Engine code never reads the system clock or calls a
// random generator directly.
#include <cstdint>

#include "foundation/codecs.h"
#include "foundation/seam.h"

namespace kv {

class IClock {
 public:
  virtual ~IClock() = default;
  // The local date and time as a TDateTime.
  virtual TDateTime Now() = 0;
  // A monotonic tick in milliseconds (unaffected by clock changes).
  virtual int64_t MonotonicMs() = 0;
};

class IRandom {
 public:
  virtual ~IRandom() = default;
  // A uniform integer in [0, range); 0 when range is 0.
  virtual uint32_t Next(uint32_t range) = 0;
  // A uniform real in [0, 1).
  virtual double NextReal() = 0;
  virtual void Seed(uint64_t seed) = 0;
};

extern TSeam<IClock> ClockSeam;
extern TSeam<IRandom> RandomSeam;

inline TDateTime Now() { return ClockSeam->Now(); }
inline TDateTime Date() { return static_cast<double>(static_cast<int64_t>(ClockSeam->Now())); }
inline int64_t MonotonicMs() { return ClockSeam->MonotonicMs(); }
inline uint32_t Random(uint32_t range) { return RandomSeam->Next(range); }
inline double RandomReal() { return RandomSeam->NextReal(); }

// A clock that stands still until moved: for tests and simulations.
class TFixedClock final : public IClock {
 public:
  explicit TFixedClock(TDateTime now = 0) : now_(now) {}
  TDateTime Now() override { return now_; }
  int64_t MonotonicMs() override { return ms_; }
  void Set(TDateTime now) { now_ = now; }
  void AdvanceDays(double days) {
    now_ += days;
    ms_ += static_cast<int64_t>(days * 86400000.0);
  }
  void AdvanceMs(int64_t ms) {
    ms_ += ms;
    now_ += ms / 86400000.0;
  }

 private:
  TDateTime now_;
  int64_t ms_ = 0;
};

// A seedable generator (splitmix64) with reproducible draws.
class TSeededRandom final : public IRandom {
 public:
  explicit TSeededRandom(uint64_t seed = 0) : state_(seed) {}
  uint32_t Next(uint32_t range) override;
  double NextReal() override;
  void Seed(uint64_t seed) override { state_ = seed; }

 private:
  uint64_t NextRaw();
  uint64_t state_;
};

}  // namespace kv
