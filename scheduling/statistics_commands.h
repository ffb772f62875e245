#pragma once
// The commands of the statistics window: its local menu and its tool bar.
#include <array>
#include <cstdint>

namespace kv {

enum class TStatsCommand : uint8_t { Workload, Report, Analysis, Warrior, Help };

enum TStatsPlacement : uint8_t { spMenu = 1, spToolBar = 2 };

struct TStatsCommandRow {
  TStatsCommand Id;
  const char* Name;
  const char* Caption;
  const char* Shortcut;
  const char* Hint;
  uint8_t Placement;
  // The built-in layouts and the help pages come with
  // later work: their buttons stay disabled until then.
  bool Later;
};

inline constexpr std::array<TStatsCommandRow, 5> StatsCommands = {{
    {TStatsCommand::Workload, "MICalendar", "Workload", "Ctrl+W", "Show the workload calendar", spMenu | spToolBar,
     false},
    {TStatsCommand::Report, "MIReport", "&Report", "", "Save the statistics in a text file", spMenu, false},
    {TStatsCommand::Analysis, "Analysis", "Analysis", "", "Analysis of the learning process", spToolBar, false},
    {TStatsCommand::Warrior, "WarriorLayoutBtn", "Warrior", "", "Apply the Warrior layout", spToolBar, true},
    {TStatsCommand::Help, "ToolButton5", "Help", "", "Help on statistics", spToolBar, true},
}};

// Enabled: a collection is open and the command's work exists.
inline bool StatsCommandEnabled(const TStatsCommandRow& row, bool collectionOpen) {
  return collectionOpen && !row.Later;
}

}  // namespace kv
