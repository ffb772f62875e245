#pragma once
// info/kv8opt.dat: the committed optimization record stored whole (the
// collection brings a file it holds open up to date by the changed cells).
#include <filesystem>

#include "collection/scheduling_services.h"
#include "scheduling/optimization_record.h"

namespace kv {

// Reads the record from the file. A file that is only write-protected is
// read as it is. A file of another size is damage: its first bytes are read
// over start values and the caller decides what becomes of the file (it is
// not written here). A missing file gives start values (reported), written
// unless the collection is read only; a file that cannot be read gives start
// values (reported) and stays as it is.
TOptimizationFileRead ReadOptimizationFile(const std::filesystem::path& file, TOptimizationRecord& record,
                                           bool readOnlyCollection);

// Replaces the file through a temporary file; nothing is written (and the
// result is true) in a read-only collection. False when writing failed.
bool WriteOptimizationFile(const std::filesystem::path& file, const TOptimizationRecord& record,
                           bool readOnlyCollection);

}  // namespace kv
