#pragma once
// What the opening of a collection relies on, checked cheaply every time:
// whole records in the record files, a tree record for every element, queues
// and day heads that name elements of the collection. A crash between two
// writes cannot cause any of these (see session_recovery.h); a damaged disk,
// a torn copy or another program can, and the collection is then reported
// with the offer of a repair instead of being accepted silently.
#include <string>
#include <vector>

namespace kv {

class TDatabase;

// The damage found, one line each; empty when none. The collection's queues
// must be loaded.
std::vector<std::string> CheckOpeningFiles(TDatabase& db);

}  // namespace kv
