// The retention records against the repetition history, after the history
// step: a day of info\Ret.dat or info\BackRet.dat that counts fewer graded
// repetitions than the histories hold, or one overwritten (a counter at its
// largest value, more new items than elements, new items in the back file),
// gets the day's counts from the histories; days a cut file lost are added
// from them. A day that counts more than the live histories is left alone:
// a deleted element's repetitions stay counted.
#include <algorithm>
#include <vector>

#include "collection/file_guard.h"
#include "collection/repair_database.h"
#include "collection/repetition_history.h"
#include "collection/retention_record.h"
#include "foundation/errors.h"
#include "platform/record_file.h"
#include "foundation/errors.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

constexpr uint8_t FirstUngradedGrade = 128;

void Add(uint16_t& counter) {
  if (counter < UINT16_MAX) ++counter;
}

// Day d of the counts, made when missing.
TRetentionRecord& DayOf(std::vector<TRetentionRecord>& days, int32_t d) {
  if (static_cast<size_t>(d) > days.size()) days.resize(static_cast<size_t>(d));
  return days[static_cast<size_t>(d) - 1];
}

// One repetition as the learning counts it when it is made: under its day,
// and under the previous repetition's day when that lies on or after day 1.
void CountAsLearned(const TRepetitionRecord& h, std::vector<TRetentionRecord>& ret,
                    std::vector<TRetentionRecord>& back) {
  const int32_t day = h.Date;
  if (day < 1) return;
  const int32_t previous = day - h.Interval >= 1 ? day - h.Interval : day;
  const auto grade = [&](TRetentionRecord& r) {
    if (h.Grade < 3) Add(r.Failed);
    else if (h.Grade == 3) Add(r.Grade3);
    else if (h.Grade == 4) Add(r.Grade4);
    else if (h.Grade == 5) Add(r.Grade5);
  };
  // A record of a memorization or a repetition moved by hand has a grade
  // the learning never counts.
  if (h.Grade > 5 && h.Grade < FirstUngradedGrade) return;
  if (h.Grade >= FirstUngradedGrade) {
    Add(DayOf(ret, day).Ungraded);
    if (previous != day) Add(DayOf(back, previous).Ungraded);
    return;
  }
  if (h.Repetition == 1 && h.Lapses == 0) Add(DayOf(ret, day).NewItems);
  else grade(DayOf(ret, day));
  if (previous != day) grade(DayOf(back, previous));
}

// Whether a stored day cannot be what the learning counted: fewer graded
// repetitions than the histories hold, or a record overwritten.
bool DayIsDamaged(const TRetentionRecord& stored, const TRetentionRecord& counted, bool back, uint32_t elements) {
  const uint16_t fields[] = {stored.NewItems, stored.Grade5, stored.Grade4, stored.Grade3, stored.Failed,
                             stored.Ungraded};
  if (std::any_of(std::begin(fields), std::end(fields), [](uint16_t v) { return v == UINT16_MAX; })) return true;
  if (stored.NewItems > std::max<uint32_t>(elements, 1) || (back && stored.NewItems != 0)) return true;
  return stored.NewItems < counted.NewItems || stored.Grade5 < counted.Grade5 || stored.Grade4 < counted.Grade4 ||
         stored.Grade3 < counted.Grade3 || stored.Failed < counted.Failed;
}

}  // namespace

void TRDatabase::VerifyRetention() {
  const std::string nl = RepairNewLine;
  std::vector<TRetentionRecord> counted[2];
  try {
    TElementInfoGuard records(*this);
    for (uint32_t e = 1; e <= ElementCount && !Cancelled; ++e) {
      if (e % 1000 == 0 && PollCancel()) break;
      const TItemInfo r = ReadItemInfo(static_cast<int32_t>(e));
      if (r.Status == esDeleted || r.HistoryHead == 0) continue;
      TElementHistory history;
      try {
        RepetitionHistory().ReadStoredChain(static_cast<int32_t>(e), r.HistoryHead, history);
      } catch (const std::exception&) {
        continue;  // the history step reported it
      }
      for (const TRepetitionRecord& h : history) CountAsLearned(h, counted[0], counted[1]);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot count the repetitions of the retention records", e);
    return;
  }
  if (Cancelled) return;
  for (const bool back : {false, true}) {
    const char* name = back ? BackRetentionFileName : RetentionFileName;
    const std::string file = "info\\" + std::string(name);
    try {
      TRecordFile<TRetentionRecord> own;
      TRecordFile<TRetentionRecord>* f = back ? &BackRetentionFile : &RetentionFile;
      if (!f->IsOpen()) {
        own.Open(CollectionFile(file));
        f = &own;
      }
      std::vector<TRetentionRecord> stored(static_cast<size_t>(f->RecordCount()));
      if (!stored.empty()) f->ReadRange(0, f->RecordCount(), stored.data());
      const std::vector<TRetentionRecord>& histories = counted[back ? 1 : 0];
      const size_t days = std::max(stored.size(), histories.size());
      const size_t had = stored.size();
      stored.resize(days);
      size_t mended = 0, added = 0;
      for (size_t i = 0; i < days; ++i) {
        const TRetentionRecord want = i < histories.size() ? histories[i] : TRetentionRecord{};
        if (!DayIsDamaged(stored[i], want, back, ElementCount)) continue;
        stored[i] = want;
        if (i >= had) {
          ++added;
          continue;
        }
        ++mended;
        ReportError(file + " of day " + Num(static_cast<int64_t>(i + 1)) +
                    " disagrees with the repetition history" + nl + "Its counts were rebuilt from the history");
      }
      if (added > 0)
        ReportError(file + " holds " + Num(static_cast<int64_t>(had)) + " days, the repetition history counts " +
                    "repetitions up to day " + Num(static_cast<int64_t>(days)) + nl + "The " +
                    Num(static_cast<int64_t>(added)) + " missing days were rebuilt from the history");
      if (mended + added > 0) f->WriteRange(0, static_cast<int64_t>(days), stored.data());
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot rebuild " + file + " from the repetition history", e);
    }
  }
}

}  // namespace kv
