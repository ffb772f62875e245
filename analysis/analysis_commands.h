#pragma once
// The commands of the analysis window: its shortcut menu and the buttons of
// its bottom bar, one row each, and when each is available.
#include <array>
#include <cstdint>

#include "foundation/help_seam.h"

namespace kv {

enum class TAnalysisCommand : uint8_t {
  Next, Previous, First, CutOffLeft, CutOffRight, CutOffTop, Close,  // shortcut menu
  Smooth, Rotate, Print, Help, ViewMode                               // bottom bar
};

// The pages of the window, in page-index order.
enum TAnalysisPage : uint8_t {
  apDistributions, apForgettingCurves, apCurves3D, apGraphs, apGraphs3D, apApproximations, apMatrices, apUse
};
inline constexpr int AnalysisPageCount = 8;

struct TAnalysisCommandRow {
  TAnalysisCommand Id;
  const char* Name;
  const char* Caption;
  const char* Shortcut;
  const char* Hint;
  bool InMenu;  // else a button of the bottom bar
};

inline constexpr std::array<TAnalysisCommandRow, 12> AnalysisCommands = {{
    {TAnalysisCommand::Next, "MINext", "&Next", "Ctrl+Tab", "Next tab", true},
    {TAnalysisCommand::Previous, "MIPrevious", "&Previous", "Shift+Ctrl+Tab", "Previous tab", true},
    {TAnalysisCommand::First, "MIFirst", "&First", "Home", "First tab", true},
    {TAnalysisCommand::CutOffLeft, "Cutoffleft1", "Cut off left", "Ctrl+Right", "Cut off the left part of the graph",
     true},
    {TAnalysisCommand::CutOffRight, "Cutoffright1", "Cut off right", "Ctrl+Left",
     "Cut off the right part of the graph", true},
    {TAnalysisCommand::CutOffTop, "Cutofftop1", "Cut off top", "Ctrl+Down", "Cut off the top of the graph", true},
    {TAnalysisCommand::Close, "MIClose", "&Close", "Esc", "Close the analysis window", true},
    {TAnalysisCommand::Smooth, "Smooth", "&Smooth", "",
     "Smooth by averaging across Z-values (i.e. repetition number by default)", false},
    {TAnalysisCommand::Rotate, "Rotate", "&Rotate", "", "Rotate 3-D graphs", false},
    {TAnalysisCommand::Print, "BitBtn2", "Print", "", "Print the analysis window", false},
    {TAnalysisCommand::Help, "HelpBtn", "Help", "", "Help on analysis", false},
    {TAnalysisCommand::ViewMode, "ViewMode", "All", "", "Switch display mode: all, topics, or items", false},
}};

struct TAnalysisState {
  TAnalysisPage Page = apForgettingCurves;
};

// Enabled in the state; Rotate works on the 3-D pages, the cuts on the usage
// graph (the only one over days), the view filter on the distributions;
// the matrices have nothing to smooth.
// Help needs the program's help pages.
inline bool AnalysisCommandEnabled(TAnalysisCommand id, const TAnalysisState& s) {
  switch (id) {
    case TAnalysisCommand::Rotate: return s.Page == apCurves3D || s.Page == apGraphs3D;
    case TAnalysisCommand::CutOffLeft:
    case TAnalysisCommand::CutOffRight:
    case TAnalysisCommand::CutOffTop: return s.Page == apUse;
    case TAnalysisCommand::ViewMode: return s.Page == apDistributions;
    case TAnalysisCommand::Smooth: return s.Page != apMatrices;
    case TAnalysisCommand::Help: return HelpAvailable();
    case TAnalysisCommand::Next:
    case TAnalysisCommand::Previous:
    case TAnalysisCommand::First:
    case TAnalysisCommand::Close:
    case TAnalysisCommand::Print: return true;
  }
  return false;
}

}  // namespace kv
