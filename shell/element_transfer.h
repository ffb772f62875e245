#pragma once
// Element transfer: elements of the open collection copied into another
// collection (File : Merge collection copies them all). The destination is
// chosen and, when it does not exist, created after a question; the
// elements are written as element text into the source's temp folder, the
// destination is opened and the text is imported there, below its root or,
// when the root is full, below the current category's hook.
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class TDatabase;
class TCollectionCommands;

// True when the collection at path exists or was created; the open
// collection is open again afterwards either way (also when the user
// declined to create the destination).
bool CheckTransferDestination(TDatabase& db, TCollectionCommands& collections, const std::string& path);

enum class TTransferScope : uint8_t { Branch = 0, SubsetFile = 1, Browser = 2 };

// Copies the branch of root (Branch), the elements of a subset file the user
// picks (SubsetFile) or the elements given (Browser) into a collection the
// user chooses. Ends with the destination open, or, when cancelled before,
// with the source open and unchanged.
void TransferElements(TDatabase& db, TCollectionCommands& collections, TTransferScope scope, int32_t root = 1,
                      const std::vector<int32_t>& elements = {});

// File : Merge collection: the whole collection.
void MergeCollection(TDatabase& db, TCollectionCommands& collections);
// File : Tools : Export : Subset as text: a subset file's elements.
void TransferSubset(TDatabase& db, TCollectionCommands& collections);

}  // namespace kv
