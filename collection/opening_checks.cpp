#include "collection/opening_checks.h"

#include "collection/contents_record.h"
#include "collection/database.h"
#include "collection/repetition_record.h"
#include "collection/workload_guard.h"
#include "platform/file_handle.h"

namespace kv {

namespace {
std::string Num(int64_t n) { return std::to_string(n); }

// Values of the queue outside the element numbers.
int64_t Strangers(const TQueue* queue, int32_t count) {
  int64_t n = 0;
  if (queue)
    for (int32_t i = 1; i <= queue->Count(); ++i) {
      const int32_t e = queue->GetItem(i);
      n += e < 1 || e > count;
    }
  return n;
}
}  // namespace

std::vector<std::string> CheckOpeningFiles(TDatabase& db) {
  std::vector<std::string> damage;
  struct TRecordFileSize {
    const char* File;
    int64_t RecordSize;
  };
  for (const TRecordFileSize& f : {TRecordFileSize{"info\\elinfo.dat", sizeof(TItemInfo)},
                                   TRecordFileSize{"info\\contents.dat", sizeof(TContentsRecord)},
                                   TRecordFileSize{"info\\workload.dat", sizeof(TWorkloadRecord)},
                                   TRecordFileSize{"info\\RepHist.dat", sizeof(TRepetitionRecord)}}) {
    const int64_t size = FileSizeOf(db.CollectionFile(f.File));
    if (size > 0 && size % f.RecordSize != 0) damage.push_back(std::string(f.File) + " ends in a torn record");
  }
  const int32_t count = db.GetElementCount();
  const int64_t tree = FileSizeOf(db.CollectionFile("info\\contents.dat")) / static_cast<int64_t>(sizeof(TContentsRecord));
  if (tree < count) damage.push_back(Num(count - tree) + " elements have no place in the knowledge tree (info\\contents.dat)");
  if (const int64_t n = Strangers(db.PendingQueue.get(), count))
    damage.push_back("The pending queue (info\\intact.dat) names " + Num(n) + " elements the collection does not have");
  if (const int64_t n = Strangers(db.FinalDrillQueue.get(), count))
    damage.push_back("The final drill (info\\drill.dat) names " + Num(n) + " elements the collection does not have");
  // One read of the schedule: every day's first element is an element.
  TWorkloadGuard workload(db);
  const int64_t days = db.WorkloadFile.RecordCount();
  std::vector<TWorkloadRecord> schedule(static_cast<size_t>(days));
  if (days > 0) db.WorkloadFile.ReadRange(0, days, schedule.data());
  int64_t badDays = 0;
  for (const TWorkloadRecord& w : schedule) badDays += w.FirstScheduled < 0 || w.FirstScheduled > count;
  if (badDays)
    damage.push_back("The schedule (info\\workload.dat) names elements the collection does not have on " + Num(badDays) +
                     " days");
  return damage;
}

}  // namespace kv
