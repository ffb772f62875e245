// Reads a damaged settings file of the sleep chart run on its own: the
// window's state read, written back with the user's name and read again.
// The state read is within its limits, and what is written reads back the
// same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "analysis/standalone_sleep_chart.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    WriteSeed("state", "[State]\r\nMaximized=0\r\nWidth=900\r\nHeight=700\r\nTop day=9847\r\n[Path]\r\n"
                       "Sleep data=/home/ann/sleep/ann.tim\r\n[Name]\r\nUser=host-ann\r\n");
    WriteSeed("empty", "");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  const std::string file = (ResetWorkFolder() / "sleepchart.ini").string();
  WriteBytes(file, data, size);
  kv::TSleepChartWindowState state;
  {
    kv::TStandaloneSleepChart chart(file);
    state = chart.ReadWindowState();
    if (state.Width < 300 || state.Width > 2000 || state.Height < 300 || state.Height > 1600 || state.TopDay < 0)
      std::abort();
    chart.WriteWindowState(state, kv::TTimeline{});
  }
  kv::TStandaloneSleepChart again(file);
  const kv::TSleepChartWindowState read = again.ReadWindowState();
  if (read.Maximized != state.Maximized || read.TopDay != state.TopDay ||
      (!state.Maximized && (read.Width != state.Width || read.Height != state.Height)))
    std::abort();
  return 0;
}
