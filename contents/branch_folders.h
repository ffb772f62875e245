#pragma once
// The arrangement of the knowledge tree's selected branch in folders.

namespace kv {

class TContents;
class TDatabase;

// The selected branch in folders of a size the user gives; regroup keeps
// each branch whole.
void ArrangeFolders(TContents& contents, TDatabase& db, bool regroup);

}  // namespace kv
