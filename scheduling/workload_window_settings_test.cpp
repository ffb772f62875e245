/*
 * Checks the settings against a scratch ini file in three steps: no stored values, a few stored
 * values on a small screen, and a full write and read. The screen measures are globals that the
 * test sets itself, so the expected bounds do not depend on the machine.
 */
#include "scheduling/workload_window_settings.h"

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "testing/placement_fixture.h"

namespace kv {
namespace {

class WorkloadWindowSettings : public testing::TPlacementFixture {};

TEST_F(WorkloadWindowSettings, DefaultsFollowTheScreenAndValuesRoundTrip) {
  // Kept to be put back on the last line; the checks are EXPECTs, so a failed one still gets
  // there.
  const int caption = CaptionHeight;
  CaptionHeight = 20;
  const std::string path = tmp / "kelvandor.ini";
  TWorkloadWindowSettings s;
  ReadWorkloadWindowSettings(TIniFile(path), -13, s);
  EXPECT_EQ(s.Width, 3 * (60 + 140 + 50) + 8);
  EXPECT_EQ(s.Height, 16 * 34 + 5 * 20);
  EXPECT_EQ(s.Top, 20);
  EXPECT_EQ(s.Left, 20);
  EXPECT_EQ(s.DateFormat, "c, ddd");
  EXPECT_EQ(s.B, 1);

  // On a small screen the window keeps inside it.
  ScreenWidth = 600;
  ScreenHeight = 500;
  TTempFolder::Write(path, "[Workload]\nCol1 Width=100\nB=0\n[MWorkload]\nCol2 Width=90\n");
  ReadWorkloadWindowSettings(TIniFile(path), -13, s);
  EXPECT_EQ(s.DayColumns, (std::array<int32_t, 3>{100, 140, 50}));
  EXPECT_EQ(s.MonthColumns, (std::array<int32_t, 3>{30, 90, 70}));
  // The columns ask for 3 * 290 + 8 = 878, so the limit of 600 - 20 applies.
  EXPECT_EQ(s.Width, 580);
  // The font asks for 644 as before, so the limit of 500 - 60 applies.
  EXPECT_EQ(s.Height, 440);
  EXPECT_EQ(s.B, 0);

  // Top and the date format now differ from their defaults, so a value that was not written would
  // show up in the comparison.
  s.Top = 77;
  s.DateFormat = "dd.mm.yy";
  {
    // The writer's scope ends before the file is opened again for reading.
    TIniFile ini(path);
    WriteWorkloadWindowSettings(ini, s);
  }
  TWorkloadWindowSettings back;
  ReadWorkloadWindowSettings(TIniFile(path), -13, back);
  EXPECT_EQ(back, s);
  CaptionHeight = caption;
}

}  // namespace
}  // namespace kv
