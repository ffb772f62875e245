#pragma once
// Random tests and random learning over an element set: the collection's
// random-test set (TDatabase::LearningSet) built from an element set of a
// kind and handed to the element window. The main window starts them from
// its menus, the knowledge tree for a branch.
#include <string>

#include "collection/element_sets.h"

namespace kv {

class TDatabase;

// Builds the random-test set of the kind over the days from the first
// workload day to today (subsetFile for kind 15) and starts the element
// window on it: random learning with learn, else a random test. The
// previous set goes first; the set's title and size stay with the
// collection for the statistics. Whatever else the kind needs (the filter,
// the subset file) is asked before.
void StartRandomTest(TDatabase& db, TBrowserKind kind, const std::string& subsetFile, bool learn);
// A random test of the elements of a subset file.
void RandomTestSubsetFile(TDatabase& db, const std::string& fileName);

}  // namespace kv
