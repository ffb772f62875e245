/*
 * Reads and writes the workload window's bounds, column widths, date format and B through a
 * TIniFile. Reading goes in a fixed order, because the default width is worked out from the day
 * columns just read. Writing uses the same sections and keys, so what it stores reads back
 * unchanged. Open takes no part in either direction and keeps the caller's value.
 */
#include "scheduling/workload_window_settings.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "foundation/window_placement.h"
#include "platform/ini_file.h"

namespace kv {

namespace {
std::string ColumnKey(int n) { return "Col" + std::to_string(n) + " Width"; }

// Clamps to the int32_t range before narrowing, so that an oversized number in the file ends at
// the limit instead of wrapping round.
int32_t ReadInt(const TIniFile& ini, const char* section, const std::string& key, long long value) {
  return static_cast<int32_t>(std::clamp<long long>(ini.ReadInteger(section, key, value), INT32_MIN, INT32_MAX));
}
}  // namespace

void ReadWorkloadWindowSettings(const TIniFile& ini, int mainFontHeight, TWorkloadWindowSettings& s) {
  const TWorkloadWindowSettings d;
  for (int n = 1; n <= 3; ++n) {
    s.DayColumns[n - 1] = ReadInt(ini, "Workload", ColumnKey(n), d.DayColumns[n - 1]);
    s.MonthColumns[n - 1] = ReadInt(ini, "MWorkload", ColumnKey(n), d.MonthColumns[n - 1]);
  }
  const int32_t dayGrid = std::accumulate(s.DayColumns.begin(), s.DayColumns.end(), 0);
  // The default columns add up to 250 and give 3 * 250 + 8 = 758, unless the screen is narrower
  // than 778.
  const int32_t width = std::min(3 * dayGrid + 8, ScreenWidth - 20);
  const int32_t height = std::min((std::abs(mainFontHeight) + 3) * 34 + 5 * CaptionHeight, ScreenHeight - 60);
  s.Width = ReadInt(ini, "Workload", "Width", width);
  s.Height = ReadInt(ini, "Workload", "Height", height);
  s.Top = ReadInt(ini, "Workload", "Top", CaptionHeight);
  s.Left = ReadInt(ini, "Workload", "Left", CaptionHeight);
  s.DateFormat = ini.ReadString("Workload", "Date format", d.DateFormat);
  // A missing key keeps the B the caller passed in, unlike the columns and the date format, which
  // fall back to a fresh structure. The clamp comes before the cast: 300 becomes 255, not 44.
  s.B = static_cast<uint8_t>(std::clamp(ReadInt(ini, "Workload", "B", s.B), 0, 255));
}

void WriteWorkloadWindowSettings(TIniFile& ini, const TWorkloadWindowSettings& s) {
  for (int n = 1; n <= 3; ++n) {
    ini.WriteInteger("Workload", ColumnKey(n), s.DayColumns[n - 1]);
    ini.WriteInteger("MWorkload", ColumnKey(n), s.MonthColumns[n - 1]);
  }
  ini.WriteInteger("Workload", "Width", s.Width);
  ini.WriteInteger("Workload", "Height", s.Height);
  ini.WriteInteger("Workload", "Top", s.Top);
  ini.WriteInteger("Workload", "Left", s.Left);
  ini.WriteString("Workload", "Date format", s.DateFormat);
  ini.WriteInteger("Workload", "B", s.B);
}

}  // namespace kv
