#pragma once
// The browser's columns: 17 entries, entry n for grid column n - 1, each
// named by its header text (columns are found by that text, never by
// position). The main window keeps them in the program's settings file,
// section "Browser"; the browser writes back the order and widths the user
// gave its grid.
#include <array>
#include <cstdint>
#include <string>

namespace kv {

class TIniFile;

struct TBrowserColumn {
  std::string Name;  // at most 8 characters
  int32_t Width = 0;
  uint8_t Descending = 0;  // the direction the next header-click sort takes
  bool operator==(const TBrowserColumn&) const = default;
};

inline constexpr int BrowserColumnCount = 17;
using TBrowserColumns = std::array<TBrowserColumn, BrowserColumnCount>;
inline constexpr size_t BrowserColumnNameLength = 8;

// A column name as kept: its first 8 characters, never cut inside one.
std::string BrowserColumnName(const std::string& name);

// "Sel" 30, "No" 39, "Title" 200, ... "UF" 52.
const TBrowserColumns& DefaultBrowserColumns();
extern TBrowserColumns BrowserColumns;

// Keys "Col<n> Name" and "Col<n> Width"; missing keys take the defaults,
// names are cut to 8 characters, the sort directions start ascending.
void ReadBrowserColumns(const TIniFile& ini, TBrowserColumns& columns);
void WriteBrowserColumns(TIniFile& ini, const TBrowserColumns& columns);

}  // namespace kv
