// The record files of the collection against each other: whole records in
// each, as many tree records as element records, and an optimization record
// of its size.
#include "collection/consistency_check.h"
#include "collection/contents_record.h"
#include "collection/database.h"
#include "collection/record_files.h"
#include "platform/file_handle.h"

namespace kv {

// Appends to faults and goes on after each finding, so one pass can report partial records,
// unequal counts and a wrong optimization size together.
void CheckRecordFiles(TDatabase& db, std::vector<TConsistencyFault>& faults) {
  const auto fault = [&faults](const std::string& file, std::string text) {
    faults.push_back({TFaultArea::RecordFile, file, 0, 0, std::move(text)});
  };
  for (const TRecordFileSize& f : CollectionRecordFiles()) {
    const int64_t size = FileSizeOf(std::filesystem::path(db.CollectionFile(f.File)));
    // Sizes of zero or less pass; 4002 bytes of 4-byte records would report 2.
    if (size > 0 && size % f.RecordSize != 0)
      fault(f.File, f.File + " ends in a partial record of " + std::to_string(size % f.RecordSize) + " bytes");
  }
  // The cast keeps the division signed: a size of -1 gives 0 records, where a plain unsigned
  // sizeof would give a huge count. Rounding down also keeps a partial last record out of this
  // comparison.
  const int64_t elements = FileSizeOf(std::filesystem::path(db.CollectionFile("info\\elinfo.dat"))) / int64_t{sizeof(TItemInfo)};
  const int64_t tree = FileSizeOf(std::filesystem::path(db.CollectionFile("info\\contents.dat"))) / int64_t{sizeof(TContentsRecord)};
  if (elements != tree)
    fault("info\\contents.dat", "info\\elinfo.dat holds " + std::to_string(elements) + " element records, info\\contents.dat " +
                     std::to_string(tree) + " tree records");
  const int64_t optimization = FileSizeOf(std::filesystem::path(db.CollectionFile("info\\kv8opt.dat")));
  // An empty file is compared too; a negative size or an OptimizationDataSize of 0 skips the
  // check.
  if (optimization >= 0 && db.OptimizationDataSize > 0 && optimization != int64_t{db.OptimizationDataSize})
    fault("info\\kv8opt.dat", "info\\kv8opt.dat holds " + std::to_string(optimization) + " bytes, the optimization record " +
                     std::to_string(db.OptimizationDataSize));
}

}  // namespace kv
