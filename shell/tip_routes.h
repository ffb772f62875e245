#pragma once
// The routes a tip of the question of the day names, as the main window
// offers them. A tip says where a command is ("Learn > All stages
// (Ctrl+L)"); at a level whose menus lack it, the tip would send the person
// looking for what is not there.
#include <string>

#include "shell/main_commands.h"

namespace kv {

// True when the main window offers, in this state, every route of its own
// that the text names:
// - each menu path ("Tools > Workload"): its first step a top-level menu
//   the text names just before the first " > ", each further step the
//   longest caption of an entry or submenu of the step before that the text
//   begins with there; every step shows;
// - each key ("Ctrl+L", "Shift+F12", "F5") that a command of the main
//   window carries, given to that command at this level.
// A path that names no menu or entry is not offered. Keys that no command
// of the main window carries are the element window's own, which it keeps
// at every level.
bool TipRoutesOffered(const std::string& text, const TMainWindowState& state);

}  // namespace kv
