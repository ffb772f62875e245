#pragma once
// A test of the sleep chart or the planner: the program folder in a fresh
// temporary folder, a fixed clock, a scripted message box, and the one
// timeline emptied before and after.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/timeline.h"
#include "foundation/clock.h"
#include "platform/paths.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv::testing {

// The timeline value of a date and a time of day.
inline double TimelineValue(int y, int m, int d, int hour, int minute = 0) {
  return TimelineDayOf(EncodeDate(y, m, d)) + (hour + minute / 60.0) / 24;
}

inline std::string BlockBytes(std::vector<TTimelineBlock> blocks) {
  std::string bytes(blocks.size() * sizeof(TTimelineBlock), '\0');
  if (!blocks.empty()) std::memcpy(bytes.data(), blocks.data(), bytes.size());
  return bytes;
}

inline TTimelineBlock Block(double start, double end, uint8_t awakening = 0, uint8_t retirement = 0) {
  TTimelineBlock b;
  b.Start = static_cast<float>(start);
  b.End = static_cast<float>(end);
  b.Awakening = awakening;
  b.Retirement = retirement;
  return b;
}

class TimelineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(folder.Path());
    ResetTimeline();
  }
  void TearDown() override {
    ResetTimeline();
    SetProgramFolder({});
  }
  static void ResetTimeline() { Timeline = TTimeline{}; }

  std::string Path(const std::string& name) const { return folder / name; }
  static void Write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  TTempFolder folder;
  TFixedClock clock{EncodeDate(2026, 12, 15) + 0.5};
  TSeamGuard<IClock> clockGuard{ClockSeam, &clock};
  TScriptedMessageBox box;
};

}  // namespace kv::testing
