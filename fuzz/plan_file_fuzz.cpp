// Reads a damaged plan file as the planner does: the length and the
// activity lines into the grid, the schedule computed, each line made
// concrete for the day, the plan written and read back. A plan written
// twice must read back the same.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/schedule_plan.h"
#include "analysis/schedule_plan_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    WriteSeed("day", "[Length]\r\nHours=16\r\n[Schedule]\r\nActivity1=30 07:00 Breakfast\r\n"
                     "Activity2=45 - Reading [R,]\r\nActivity4=60 - {#R: 20 Reading | 30 Writing}\r\n"
                     "Activity7=15 01:30 Caf\xE9\r\nActivity9=0 - #Skipped: Gym B 30\r\n");
  }
  return 0;
}

namespace {

std::vector<std::string> Lines(const kv::TSchedulePlan& plan) {
  std::vector<std::string> lines;
  for (int r = 1; r < plan.RowCount(); ++r) lines.push_back(plan.FormatActivityLine(r));
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  const std::string file = (ResetWorkFolder() / "plan.txt").string();
  WriteBytes(file, data, size);
  try {
    kv::TSchedulePlan plan;
    kv::ReadPlanFile(file, plan);
    for (const std::string& line : Lines(plan)) kv::DailyActivityLine(line, Clock().Now());
    kv::WritePlanFile(file, plan, false, Clock().Now());
    kv::TSchedulePlan second;
    kv::ReadPlanFile(file, second);
    kv::WritePlanFile(file, second, false, Clock().Now());
    kv::TSchedulePlan third;
    kv::ReadPlanFile(file, third);
    if (Lines(second) != Lines(third)) __builtin_trap();
  } catch (const std::exception&) {
    // A failure reported through the error path ends the reading.
  }
  return 0;
}
