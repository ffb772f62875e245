#pragma once
// The commands of the statistics window: its local menu and its tool bar.
#include <array>
#include <cstdint>

namespace kv {

enum class TStatsCommand : uint8_t { Workload, Report, Analysis, Warrior, Help };

enum TStatsPlacement : uint8_t { spMenu = 1, spToolBar = 2 };

// Every command works on the open collection: all are enabled while one is.
struct TStatsCommandRow {
  TStatsCommand Id;
  const char* Name;
  const char* Caption;
  const char* Shortcut;
  const char* Hint;
  uint8_t Placement;
};

inline constexpr std::array<TStatsCommandRow, 5> StatsCommands = {{
    {TStatsCommand::Workload, "MICalendar", "Workload", "Ctrl+W", "Show the workload calendar", spMenu | spToolBar},
    {TStatsCommand::Report, "MIReport", "&Report", "", "Save the statistics in a text file", spMenu},
    {TStatsCommand::Analysis, "Analysis", "Analysis", "", "Analysis of the learning process", spToolBar},
    {TStatsCommand::Warrior, "WarriorLayoutBtn", "Warrior", "", "Apply the Warrior layout", spToolBar},
    {TStatsCommand::Help, "ToolButton5", "Help", "", "Help on statistics", spToolBar},
}};

}  // namespace kv
