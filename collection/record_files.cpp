/*
 * Pairs each record file with the size of one record, taken from sizeof for the structures so that
 * it follows their layouts; CheckRecordFiles divides file sizes by it.
 */
#include "collection/record_files.h"

#include "collection/collection_statistics.h"
#include "collection/contents_record.h"
#include "collection/database.h"
#include "collection/repetition_record.h"
#include "collection/retention_record.h"

namespace kv {

std::vector<TRecordFileSize> CollectionRecordFiles() {
  const std::string info = "info\\";
  // The element, tree and workload files must stay in front, since HeldRecordFiles stands for the
  // first three entries.
  std::vector<TRecordFileSize> files = {{"info\\elinfo.dat", sizeof(TItemInfo)},
                                        {"info\\contents.dat", sizeof(TContentsRecord)},
                                        {"info\\workload.dat", sizeof(TWorkloadRecord)},
                                        {"info\\intact.dat", sizeof(int32_t)},
                                        {"info\\drill.dat", sizeof(int32_t)},
                                        {"info\\RepHist.dat", sizeof(TRepetitionRecord)},
                                        {info + RetentionFileName, sizeof(TRetentionRecord)},
                                        {info + BackRetentionFileName, sizeof(TRetentionRecord)}};
  // Each use statistic adds one file of 4-byte records.
  for (const char* name : UseStatisticNames) files.push_back({"stats\\" + std::string(name) + ".dat", 4});
  return files;
}

}  // namespace kv
