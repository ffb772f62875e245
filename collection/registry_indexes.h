#pragma once
// The registries keep their name indexes in memory while the collection is
// open: an addition changes the index in memory only, and a marker beside
// the index file tells the next opening to rebuild an index that a crash
// left unsaved. The indexes reach their files when the collection closes,
// after a batch of additions and when the program is idle, through this one
// call (which honours SaveRegistryIndexes).
#include <optional>

namespace kv {

class TDatabase;

void SaveRegistryIndexFiles(TDatabase& db);

// The open collection's upkeep between commands (the main window's timer,
// shortly after a key that changed a file, or a second after a change
// without one): changed files reach the disk every few seconds (on the
// sync's thread), the visits of elements recorded since the last upkeep
// are written, and the name indexes every half minute while they change.
// Returns the seconds until it has more to do (a sync held back by its
// interval or still running, the indexes' next writing); none when nothing
// waits, and the upkeep then sleeps until a file changes.
std::optional<double> CollectionUpkeep(TDatabase& db);

// Set by the program, whose timer runs the upkeep: a grade then leaves a
// sync that falls due to the upkeep, so that the disk never holds up the
// next question a person waits for (a busy disk takes tenths of a second).
// Off where nothing runs the upkeep: the grade syncs itself.
extern bool SyncLeftToUpkeep;

}  // namespace kv
