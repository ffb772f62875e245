#pragma once
// Folders of the knowledge tree: dismissed topics with generated titles
// ("[2.3] Biology") that keep every branch within the collection's children
// limit. Tree changes go through the tree's own moves, additions and
// deletions; the moves of one arrangement are one change of the tree.
#include <cstdint>
#include <string>

namespace kv {

class TDatabase;
class TQueue;
struct TCategoryRecord;

// The smallest number of levels L >= 1 with round(size^L) >= count; size
// must be at least 2.
int32_t MinFoldersPerLevel(int64_t count, int32_t size);
// The folders below each folder of a tree of `levels` levels (0 for one
// level) so that size x folders^(levels - 1) holds count.
int32_t FoldersPerFolder(int64_t count, int32_t levels, int32_t size);

// The collection's children limit, never below 5: with a smaller one every
// new folder would be overpopulated at once.
int32_t ChildrenLimit(const TDatabase& db);
// "New: " + the element's default title for the text.
int32_t SetNewTitle(TDatabase& db, int32_t element, const std::string& text);
// 1-based place among the parent's children.
int32_t GetSiblingPosition(TDatabase& db, int32_t element);
// The outline number of element below ancestor ("2.3"; the tree root ends
// the walk as the ancestor does) into number; a dispensable title becomes
// "[" + number + "] " + base.
void SetOutlineNumberTitle(TDatabase& db, int32_t ancestor, int32_t element, std::string& number,
                           const std::string& base);
// Every dispensable title below branch renumbered by its outline number.
void RenumberFolderTitles(TDatabase& db, int32_t ancestor, int32_t branch, const std::string& base);
// The descendants of root into a tree of dismissed folders of at most size
// children each, in tree order; keepBranches moves each branch whole. The
// folders found among them before are emptied and deleted.
void ArrangeInFolders(TDatabase& db, int32_t root, int32_t size, bool keepBranches);
// A folder at the children limit arranged in folders of 0.6 x the limit
// (asked first with ask); false when refused or failed.
bool RearrangeOverpopulatedFolder(TDatabase& db, int32_t folder, bool ask);
// A category's hook at the children limit replaced by a new folder at its
// depth; false when the hook has room, lies outside the category's branch,
// or on failure.
bool RelocateFullHook(TDatabase& db, TCategoryRecord& category);
// Appends to folders the dismissed elements of set with a generated title
// and no components of their own.
void CollectDispensableFolders(TDatabase& db, const TQueue& set, TQueue& folders);
// Deletes the folders that have neither children nor components, the last
// collected first.
void DeleteDispensableFolders(TDatabase& db, const TQueue& folders);
// The element, then each parent left without children, up to (not
// including) the tree root.
void DeleteEmptyBranch(TDatabase& db, int32_t element);

}  // namespace kv
