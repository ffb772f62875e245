#pragma once
// Reads what the availability of the main window's commands depends on from
// the open collection and the element window (ElementWindowSeam). The main
// window adds what only it knows (the recent collections, the clipbox).
#include "shell/main_commands.h"

namespace kv {

class TDatabase;

// The level and the access mode are the program's (UserLevel,
// CollectionAccess). A failure to read the collection's counts is reported
// ("Error enabling Learn menu items") and leaves them 0.
TMainWindowState ReadMainWindowState(TDatabase& db, bool trimShortcuts);

}  // namespace kv
