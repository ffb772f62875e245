#pragma once
// The workload window's settings, kept by the main window in the program's
// settings file: the column widths of its day and month grids, its bounds
// and the format of its dates.
#include <array>
#include <cstdint>
#include <string>

namespace kv {

class TIniFile;

struct TWorkloadWindowSettings {
  std::array<int32_t, 3> DayColumns{60, 140, 50};
  std::array<int32_t, 3> MonthColumns{30, 100, 70};
  int32_t Width = 0, Height = 0, Top = 0, Left = 0;
  std::string DateFormat = "c, ddd";
  uint8_t B = 1;  // kept across runs
  bool Open = false;  // the window is open
  bool operator==(const TWorkloadWindowSettings&) const = default;
};

// Section "Workload" (day grid "Col<n> Width", "Width", "Height", "Top",
// "Left", "Date format", "B") and "MWorkload" (month grid). Missing bounds
// follow the screen (ScreenWidth, ScreenHeight, CaptionHeight) and the main
// window's font height.
void ReadWorkloadWindowSettings(const TIniFile& ini, int mainFontHeight, TWorkloadWindowSettings& s);
void WriteWorkloadWindowSettings(TIniFile& ini, const TWorkloadWindowSettings& s);

}  // namespace kv
