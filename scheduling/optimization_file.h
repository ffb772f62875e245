#pragma once
// info/kv8opt.dat: the committed optimization record stored whole.
#include <filesystem>

#include "scheduling/optimization_record.h"

namespace kv {

// Reads the record from the file. A file that is only write-protected is
// read as it is; a missing or short file gives start values (reported), and
// the start values are written back unless the collection is read only.
// Returns true when the record came from the file.
bool ReadOptimizationFile(const std::filesystem::path& file, TOptimizationRecord& record, bool readOnlyCollection);

// Replaces the file through a temporary file; nothing is written (and the
// result is true) in a read-only collection. False when writing failed.
bool WriteOptimizationFile(const std::filesystem::path& file, const TOptimizationRecord& record,
                           bool readOnlyCollection);

}  // namespace kv
