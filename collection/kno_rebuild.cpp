#include "collection/kno_rebuild.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "collection/collection_statistics.h"
#include "collection/filespace_slots.h"
#include "collection/item_info.h"
#include "collection/password_marker.h"
#include "collection/repetition_record.h"
#include "foundation/file_kinds.h"
#include "platform/file_handle.h"
#include "platform/paths.h"
#include "platform/record_file.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

fs::path InfoFile(const fs::path& folder, const char* name) {
  return ResolveCaseInsensitive(folder / "info" / name);
}

// Element n at n; none when the file is missing.
std::vector<TItemInfo> ReadElementRecords(const fs::path& folder) {
  std::vector<TItemInfo> records(1);
  const fs::path file = InfoFile(folder, "elinfo.dat");
  if (FileSizeOf(std::filesystem::path(file)) < 0) return records;
  TRecordFile<TItemInfo> elements;
  elements.Open(file);
  const int64_t count = std::min<int64_t>(elements.RecordCount(), INT32_MAX - 1);
  records.resize(static_cast<size_t>(count) + 1);
  if (count > 0) elements.ReadRange(0, count, &records[1]);
  return records;
}

struct THistorySummary {
  int32_t Repetitions = 0;
  int32_t LastDay = 0;  // the last learning day a repetition names
};

THistorySummary ReadHistory(const fs::path& folder) {
  THistorySummary h;
  const fs::path file = InfoFile(folder, "RepHist.dat");
  if (FileSizeOf(std::filesystem::path(file)) < 0) return h;
  TRecordFile<TRepetitionRecord> history;
  history.Open(file);
  std::vector<TRepetitionRecord> chunk(1 << 16);
  for (int64_t at = 0, count = history.RecordCount(); at < count;) {
    const int64_t n = std::min<int64_t>(count - at, static_cast<int64_t>(chunk.size()));
    history.ReadRange(at, n, chunk.data());
    for (int64_t i = 0; i < n; ++i) {
      if (chunk[i].Element == 0) continue;  // a free record
      if (h.Repetitions < INT32_MAX) ++h.Repetitions;
      h.LastDay = std::max<int32_t>(h.LastDay, chunk[i].Date);
    }
    at += n;
  }
  return h;
}

// The highest slot number that names a file (or a link) in the elements
// folder: slot files are named by their number.
int32_t LastSlotInFilespace(const fs::path& folder) {
  int32_t last = 0;
  std::error_code ec;
  const fs::path elements = ResolveCaseInsensitive(folder / "elements");
  for (auto it = fs::recursive_directory_iterator(elements, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_directory(ec)) continue;
    const std::string stem = it->path().stem().string();
    if (stem.empty() || stem.size() > 9 || !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const int32_t slot = std::stoi(stem);
    if (slot <= FilespaceCapacity) last = std::max(last, slot);
  }
  return last;
}

TDayNumber ClampedDayNumber(double days) {
  return static_cast<TDayNumber>(std::clamp(days, 0.0, 65535.0));
}

}  // namespace

bool FolderHoldsCollection(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return false;
  for (const char* name : {"elinfo.dat", "contents.dat", "compon.dat", "RepHist.dat", "kv8opt.dat"})
    if (FileSizeOf(std::filesystem::path(InfoFile(folder, name))) > 0) return true;
  return false;
}

TDataRecord RebuildDataRecord(const fs::path& folder, TDateTime now, uint8_t midnightShift) {
  const double shift = midnightShift / 24.0;
  const double today = std::floor(now - shift);
  const std::vector<TItemInfo> records = ReadElementRecords(folder);
  const THistorySummary history = ReadHistory(folder);

  TDataRecord r = NewDataRecord(ClampedDayNumber(today - DayZero));
  const TElementTotals totals = CountElementTotals(records);
  r.TotalElements = totals.Elements;
  r.TotalItems = totals.Items;
  r.MemorizedElements = totals.Memorized;
  r.MemorizedItems = totals.MemorizedItems;
  r.ItemBurden = DoubleToReal48(totals.ItemBurden);
  r.TopicBurden = DoubleToReal48(totals.TopicBurden);
  DeriveLearningAverages(records, r);
  r.RepetitionCount = history.Repetitions;
  r.LastSlot = LastSlotInFilespace(folder);

  // The last learning day anything was learned on, and the date it is
  // taken to have been: when the history was last written (each repetition
  // writes it), else the schedule; never after today.
  int32_t lastDay = history.LastDay;
  for (size_t e = 1; e < records.size(); ++e)
    if (records[e].Status == esMemorized) lastDay = std::max<int32_t>(lastDay, records[e].LastRepetition);
  if (lastDay < 1) return r;  // nothing learned: the first day is today's
  double learnedOn = today;
  for (const char* name : {"RepHist.dat", "workload.dat"}) {
    TDateTime written = 0;
    if (FileSizeOf(std::filesystem::path(InfoFile(folder, name))) > 0 && GetFileDate(InfoFile(folder, name).string(), written)) {
      learnedOn = std::min(today, std::floor(written - shift));
      break;
    }
  }
  r.FirstDay = ClampedDayNumber(learnedOn - DayZero - lastDay + 1);
  return r;
}

TRebuiltPassword RebuiltPassword(const fs::path& kno, int64_t cutSize, const fs::path& folder) {
  // The marker's length byte is what tells whether it is set.
  if (cutSize > static_cast<int64_t>(PasswordFieldOffset)) {
    uint8_t length = 0;
    if (TFileHandle::Open(kno, TOpenMode::Read).ReadSomeAt(PasswordFieldOffset, &length, 1) == 1)
      return length != 0 ? TRebuiltPassword::Marked : TRebuiltPassword::None;
  }
  // A hash left by a change of the password cut short marks it too: asked
  // for the old password, the user knows it.
  if (!StoredPasswordHash(folder).empty()) return TRebuiltPassword::Marked;
  std::error_code ec;
  return fs::is_regular_file(ResolveCaseInsensitive(folder / "collection.ini"), ec) ? TRebuiltPassword::None
                                                                                     : TRebuiltPassword::Unknown;
}

}  // namespace kv
