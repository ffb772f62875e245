#pragma once
// The summary of a collection file that the file browser shows.
#include <string>

#include "foundation/collection_file_summary.h"

namespace kv {

// Sums up the record of a .kno file: the open collection's from memory, any
// other read without writing anything (a read-only file reads as well). A
// record shorter than the current one is marked as of an old format; one that
// cannot be read (too short, too long, unreadable) as locked. A record whose
// totals contradict each other is reported.
TCollectionFileSummary InspectCollectionFile(const std::string& path);

// Puts the inspection behind CollectionFilesSeam (at program start).
void InstallCollectionFileInspection();

}  // namespace kv
