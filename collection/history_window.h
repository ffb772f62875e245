#pragma once
// What the repetition history window shows of one element: a grid of eight
// columns, newest repetition first, with "Next" for the coming repetition
// of a memorized element, "Reset" where its learning began anew and
// "... missing data ..." where its history has a gap. The window only
// draws these rows; its popup commands come from the table below.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "collection/repetition_record.h"

namespace kv {

class TDatabase;

inline constexpr int RepHistoryColumns = 8;
using TRepHistoryRow = std::array<std::string, RepHistoryColumns>;

struct TRepHistoryColumn {
  int Width;
  const char* Header;
};
inline constexpr std::array<TRepHistoryColumn, RepHistoryColumns> RepHistoryColumnSet = {{
    {40, "No"}, {50, "Rep"}, {95, "Date"}, {40, "Grd"}, {55, "Intrv"}, {35, "eFI"}, {50, "AF"}, {50, "UF"},
}};

struct TRepHistoryGrid {
  std::string Caption;
  // Row 0 is the header row.
  std::vector<TRepHistoryRow> Rows;
};

// The grid of the element; failures are reported ("Cannot display
// repetition history") and leave the rows filled so far.
TRepHistoryGrid BuildRepetitionHistoryGrid(TDatabase& db, int32_t element);
// Every cell followed by a blank, every row ended by CR LF, header included.
std::string RepHistoryGridText(const std::vector<TRepHistoryRow>& rows);

// The window's popup commands.
enum class TRepHistoryCommand : uint8_t { Close, Copy, Delete };
struct TRepHistoryCommandRow {
  TRepHistoryCommand Id;
  const char* Name;
  const char* Caption;
  const char* Shortcut;
  const char* Hint;
};
inline constexpr std::array<TRepHistoryCommandRow, 3> RepHistoryCommands = {{
    {TRepHistoryCommand::Close, "Close1", "Close", "Esc", ""},
    {TRepHistoryCommand::Copy, "MICopy", "&Copy", "Ctrl+C", ""},
    {TRepHistoryCommand::Delete, "MIDelete", "&Delete", "Del", "Delete repetition history"},
}};

}  // namespace kv
