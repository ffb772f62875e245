/*
 * Loads and saves the names and widths of the browser's columns, with a built-in table supplying
 * whatever the settings lack. Reading replaces each field of each column, so the array passed in
 * needs no preparation. Writing leaves out the sort direction, which the next read sets to 0.
 */
#include "contents/browser_columns.h"

#include <algorithm>
#include <cstdint>

#include "platform/codepage.h"
#include "platform/ini_file.h"

namespace kv {

namespace {
const char* const Section = "Browser";
// Key(5, "Width") gives "Col5 Width"; n counts from 1, while the array index is n - 1.
std::string Key(int n, const char* what) { return "Col" + std::to_string(n) + " " + what; }
}  // namespace

std::string BrowserColumnName(const std::string& name) {
  return LeftStoredCharacters(name, BrowserColumnNameLength);
}

const TBrowserColumns& DefaultBrowserColumns() {
  // A local static is built on the first call, so the initializer of BrowserColumns below can
  // already use it while the program starts.
  static const TBrowserColumns defaults = {{{"Sel", 30},
                                            {"No", 39},
                                            {"Title", 200},
                                            {"Reps", 30},
                                            {"Laps", 28},
                                            {"Intrv", 35},
                                            {"LastRep", 63},
                                            {"NextRep", 65},
                                            {"Ord", 30},
                                            {"FI", 29},
                                            {"Type", 43},
                                            {"ElNo", 53},
                                            {"Dif", 33},
                                            {"AF", 52},
                                            {"Post", 30},
                                            {"Delay", 52},
                                            {"UF", 52}}};
  return defaults;
}

TBrowserColumns BrowserColumns = DefaultBrowserColumns();

void ReadBrowserColumns(const TIniFile& ini, TBrowserColumns& columns) {
  const TBrowserColumns& d = DefaultBrowserColumns();
  for (int n = 1; n <= BrowserColumnCount; ++n) {
    TBrowserColumn& c = columns[n - 1];
    c.Name = BrowserColumnName(ini.ReadString(Section, Key(n, "Name"), d[n - 1].Name));
    // Clamped as long long before the narrowing cast: -5 becomes 0 and 3000000000 becomes
    // 2147483647.
    c.Width = static_cast<int32_t>(std::clamp<long long>(ini.ReadInteger(Section, Key(n, "Width"), d[n - 1].Width), 0, INT32_MAX));
    c.Descending = 0;
  }
}

void WriteBrowserColumns(TIniFile& ini, const TBrowserColumns& columns) {
  for (int n = 1; n <= BrowserColumnCount; ++n) {
    ini.WriteString(Section, Key(n, "Name"), columns[n - 1].Name);
    ini.WriteInteger(Section, Key(n, "Width"), columns[n - 1].Width);
  }
}

}  // namespace kv
