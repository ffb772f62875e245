// Reads a damaged .tim timeline as the collection and the sleep chart do:
// the blocks loaded, repetitions folded in, the circadian approximation
// computed, saved and read back. The blocks saved must read back the same.
#include <cstdint>
#include <cstring>
#include <string>

#include "analysis/circadian_approximation.h"
#include "analysis/timeline.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    // Two nights, the second across midnight, and a day out of order.
    const kv::TTimelineBlock blocks[] = {{9800.95f, 9801.3f, 0, 0xFF, 0}, {9801.96f, 9802.29f, 0xFF, 0xFF, 7},
                                         {9799.4f, 9799.45f, 0, 0, 0}};
    std::string bytes(sizeof blocks, '\0');
    std::memcpy(bytes.data(), blocks, sizeof blocks);
    WriteSeed("nights", bytes);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  const auto folder = ResetWorkFolder();
  const std::string file = (folder / "time.tim").string();
  WriteBytes(file, data, size);
  kv::TTimeline& t = kv::Timeline;
  t = kv::TTimeline{};
  t.Load(file);
  t.RecordActivityTime(Clock().Now());
  t.CloseActivityBlock();
  kv::ComputeCircadianApproximations(t);
  for (int32_t day = t.FirstDay; day <= t.DayCount() + 2; ++day) kv::OptimumHoursOfDay(day);
  const int64_t blocks = t.BlockCount();
  if (!t.Save(file)) return 0;
  t.Load(file);
  if (t.BlockCount() != blocks) __builtin_trap();
  return 0;
}
