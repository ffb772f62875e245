#pragma once
// Element transfer: elements of the open collection copied into another
// collection (File : Merge collection copies them all). The destination is
// chosen and, when it does not exist, created after a question; the element
// text that carries the elements belongs to the import and export module,
// which this version does not have, so the transfer stops there and says so.
#include <string>

namespace kv {

class TDatabase;
class TCollectionCommands;

// True when the collection at path exists or was created; the open
// collection is open again afterwards either way (also when the user
// declined to create the destination).
bool CheckTransferDestination(TDatabase& db, TCollectionCommands& collections, const std::string& path);

// File : Merge collection.
void MergeCollection(TDatabase& db, TCollectionCommands& collections);

}  // namespace kv
