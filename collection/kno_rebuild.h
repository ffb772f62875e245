#pragma once
// The collection record made anew for a collection whose .kno file is lost
// while its folder is whole. Everything comes from the folder as it is:
// - the totals, burdens, averages and distributions from the element
//   records (the recount of the opening after an interrupted session);
// - the repetitions made from the repetition history;
// - the last filespace slot from the slot files of the elements folder, so
//   that no file there is ever handed out again;
// - the first day from the repetition history and the schedule: the last
//   learning day they name is taken to be the day on which the history (or,
//   without one, the schedule) was last written, and never after today.
// - the password marker from what is left of the damaged record where it
//   reaches the marker, else from the settings: a hash there marks it.
// The optimization record and the settings are not touched: they stay as
// they are on disk.
#include <filesystem>
#include <string>

#include "collection/data_record.h"

namespace kv {

// Whether the folder holds what a collection learned: its element records,
// knowledge tree, component data, repetition history or optimization record.
bool FolderHoldsCollection(const std::filesystem::path& folder);

// The record as the folder gives it, now (the midnight shift taken off for
// the learning days). Throws TFileError when a file cannot be read.
TDataRecord RebuildDataRecord(const std::filesystem::path& folder, TDateTime now, uint8_t midnightShift);

// Whether the record made anew asks for a password. Unknown when neither
// the damaged record nor a settings file can tell: the folder has no
// settings file, so a password it had must be set again.
enum class TRebuiltPassword { None, Marked, Unknown };
// For the collection file at kno, which holds cutSize bytes of its record
// (-1: it is missing), beside its folder.
TRebuiltPassword RebuiltPassword(const std::filesystem::path& kno, int64_t cutSize,
                                 const std::filesystem::path& folder);

}  // namespace kv
