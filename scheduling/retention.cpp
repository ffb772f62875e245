/*
 * Keeps daily counts of repetitions by grade in two files with one record per day: Ret counts a
 * repetition under its own day, BackRet under the day of the repetition before it. Single
 * repetitions and whole element histories are added through the same counting routines, which read
 * a day's record, raise a counter and write it back. A rebuild counts every history into temporary
 * files and swaps them in at the end. The open collection is reached through CollectionViewSeam,
 * and a retention file it already holds open is shared, not opened again. The last part searches
 * the elements for repetitions made on a given day.
 */
#include "scheduling/retention.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "collection/collection_view.h"
#include "collection/item_info.h"
#include "foundation/codecs.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/progress_box.h"
#include "foundation/stepwise_change.h"
#include "platform/atomic_replace.h"

namespace kv {

namespace fs = std::filesystem;

// ---- TRetentionFile --------------------------------------------------------

void TRetentionFile::Open(const fs::path& path, bool writable) {
  // Also drops a file borrowed through Use, so that the object works on its own file from here on.
  Close();
  // With an error code exists does not throw; a path that cannot be examined counts as missing.
  std::error_code ec;
  if (fs::exists(path, ec))
    own_.Open(path);
  else if (writable)
    own_.Create(path);
  // else: reads as empty
}

// Borrows a file that is already open. The caller keeps ownership, and the file must outlive this
// use.
void TRetentionFile::Use(TRecordFile<TRetentionRecord>& held) {
  Close();
  file_ = &held;
}

void TRetentionFile::Close() {
  // A borrowed file is only let go and stays open for its owner; just the object's own file is
  // closed.
  file_ = &own_;
  own_.Close();
}

void ReadRetentionRecord(TRetentionFile& file, int32_t day, TRetentionRecord& record) {
  record = TRetentionRecord{};
  try {
    // Day 1 is record 0. A day outside the file leaves the zeros set above, so callers need not
    // tell an unwritten day from one without repetitions.
    if (day >= 1 && file.RecordCount() >= day) file.ReadAt(day - 1, record);
  } catch (const std::exception& e) {
    ShowExceptionError("Error reading retention record of day #" + std::to_string(day), e);
  }
}

void WriteRetentionRecord(TRetentionFile& file, int32_t day, const TRetentionRecord& record) {
  if (day <= 0) return;
  try {
    const TRetentionRecord zero{};
    // Fills the gap up to the day with zero records: with 3 records in the file and day 6, indexes
    // 3, 4 and 5 are zeroed before the day's record goes over index 5.
    for (int64_t n = file.RecordCount(); n < day; ++n) file.WriteAt(n, zero);
    file.WriteAt(day - 1, record);
  } catch (const std::exception& e) {
    StepFailed("Error writing retention record", e);
  }
}

void TRetentionFiles::Open(const fs::path& retPath, const fs::path& backRetPath) {
  Ret.Open(retPath, true);
  BackRet.Open(backRetPath, true);
}

// ---- Counting --------------------------------------------------------------

namespace {

void Add(uint16_t& counter) {
  // The counters have 16 bits; going on would wrap 65535 round to 0. The exception leaves before
  // the changed record is written.
  if (counter == 65535) throw std::overflow_error("Retention counter overflow");
  ++counter;
}

void CountGrade(TRetentionRecord& r, uint8_t grade) {
  // Grades 0 to 2 are failures. A grade above 5 matches no branch and is not counted.
  if (grade < 3) Add(r.Failed);
  else if (grade == 3) Add(r.Grade3);
  else if (grade == 4) Add(r.Grade4);
  else if (grade == 5) Add(r.Grade5);
}

// A retention file of the open collection's info folder, found whatever the
// case of its name (a collection copied from Windows).
fs::path RetentionPath(const char* name) {
  ICollectionView& c = *CollectionViewSeam;
  // Callers either run this within their try block or check for an open collection first.
  if (!c.CollectionOpen()) throw std::runtime_error("No collection is open");
  return c.CollectionFile(std::string("info\\") + name);
}

// The open collection's retention file: the one it holds open, else the file
// opened here.
void OpenRetentionFile(TRetentionFile& file, bool back, bool writable) {
  // A held file is used as it is, whatever writable says, so the collection and this code do not
  // work through two separate handles.
  if (TRecordFile<TRetentionRecord>* held = CollectionViewSeam->HeldRetentionFile(back))
    file.Use(*held);
  else
    file.Open(RetentionPath(back ? BackRetentionFileName : RetentionFileName), writable);
}

void RefuseReadOnly() {
  if (CollectionViewSeam->IsReadOnly()) throw std::runtime_error("The collection is read-only");
}

}  // namespace

// Adds a graded repetition to both files. With day 120, previous 110 and grade 4, Ret gets a
// Grade4 for day 120 and BackRet one for day 110. A new item counts in Ret as new and not by its
// grade. When previous equals day there is no earlier repetition to credit, and BackRet stays as
// it is.
void CountRepetitionInRetention(TRetentionFiles& files, int32_t day, int32_t previous, bool newItem, uint8_t grade) {
  if (IsUngraded(grade)) return;
  try {
    TRetentionRecord r;
    if (day > 0) {
      ReadRetentionRecord(files.Ret, day, r);
      if (newItem) Add(r.NewItems);
      else CountGrade(r, grade);
      WriteRetentionRecord(files.Ret, day, r);
    }
    if (previous != day && previous > 0) {
      ReadRetentionRecord(files.BackRet, previous, r);
      CountGrade(r, grade);
      WriteRetentionRecord(files.BackRet, previous, r);
    }
  } catch (const std::exception& e) {
    // Within a change (a grade) the change stops at this write.
    StepFailed("Error updating retention record", e);
  }
}

// Takes days below 1 without a check of its own: the read then gives a zero record and the write
// drops it.
void CountUngradedRepetition(TRetentionFiles& files, int32_t day, int32_t previous) {
  try {
    TRetentionRecord r;
    ReadRetentionRecord(files.Ret, day, r);
    Add(r.Ungraded);
    WriteRetentionRecord(files.Ret, day, r);
    if (previous != day) {
      ReadRetentionRecord(files.BackRet, previous, r);
      Add(r.Ungraded);
      WriteRetentionRecord(files.BackRet, previous, r);
    }
  } catch (const std::exception& e) {
    StepFailed("Error updating retention record", e);
  }
}

namespace {
// The open collection's two files, open for counting.
void OpenCountedFiles(TRetentionFiles& files) {
  // Comes before the files are opened, because opening them writable creates missing ones.
  RefuseReadOnly();
  OpenRetentionFile(files.Ret, false, true);
  OpenRetentionFile(files.BackRet, true, true);
}

void CountElementHistory(ICollectionView& c, TRetentionFiles& files, int32_t element, int type);
}  // namespace

void CountRepetition(const TRepetitionRecord& r) {
  const int32_t day = r.Date;
  if (day < 1) return;
  try {
    TRetentionFiles files;
    OpenCountedFiles(files);
    int32_t previous = day - r.Interval;
    // Date 5 with interval 8 gives -3, so previous becomes 5 and only Ret is touched.
    if (previous < 1) previous = day;  // no earlier day to count it under
    if (IsUngraded(r.Grade))
      CountUngradedRepetition(files, day, previous);
    else
      CountRepetitionInRetention(files, day, previous, r.Repetition == 1 && r.Lapses == 0, r.Grade);
  } catch (const std::exception& e) {
    StepFailed("Error updating retention record", e);
  }
}

// Adds an element's whole stored history to the existing counts. Nothing marks a history as
// counted, so a second call for the same element would double its share.
void CountElementRepetitions(int32_t element) {
  try {
    ICollectionView& c = *CollectionViewSeam;
    TRetentionFiles files;
    OpenCountedFiles(files);
    CountElementHistory(c, files, element, c.GetItemInfo(element).ElementType);
  } catch (const std::exception& e) {
    StepFailed("Error updating retention record", e);
  }
}

int GetNewItemsOfDay(int32_t day) {
  if (day < 1) return 0;
  try {
    TRetentionFile file;
    OpenRetentionFile(file, false, false);
    TRetentionRecord r{};
    // Reads directly and not through ReadRetentionRecord, so a failure reaches the catch below
    // with its own message and gives 0.
    if (file.RecordCount() >= day) file.ReadAt(day - 1, r);
    return r.NewItems;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get new items from day #" + std::to_string(day), e);
    return 0;
  }
}

void GetRetentionOfDay(bool back, int32_t day, double& retention, int32_t& graded, int32_t& total) {
  // The value -1 stays for an invalid day or a failed read, unlike the -0.01 of a day that was
  // read but has no graded repetitions.
  retention = -1;
  graded = 0;
  total = 0;
  if (day <= 0) return;
  try {
    TRetentionFile file;
    OpenRetentionFile(file, back, false);
    TRetentionRecord r{};
    if (file.RecordCount() >= day) file.ReadAt(day - 1, r);
    // Example: 3 fives, 4 fours, 1 three and 2 failures give 8 passed of 10 graded, a retention of
    // 0.8. With 5 new items and 1 ungraded repetition the total is 16.
    const int32_t passed = r.Grade5 + r.Grade4 + r.Grade3;
    graded = passed + r.Failed;
    retention = graded > 0 ? static_cast<double>(passed) / graded : -0.01;
    total = r.NewItems + graded + r.Ungraded;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot compute retention for day #" + std::to_string(day), e);
  }
}

void ClearRetentionOfDay(bool back, int32_t day) {
  try {
    RefuseReadOnly();
    TRetentionFile file;
    OpenRetentionFile(file, back, false);  // a missing file is not made for this
    // The record is overwritten with zeros, not removed, since a record's position is its day.
    if (day >= 1 && file.RecordCount() >= day) file.WriteAt(day - 1, TRetentionRecord{});
  } catch (const std::exception& e) {
    ShowExceptionError("Error deleting retention data", e);
  }
}

// ---- Rebuild ---------------------------------------------------------------

namespace {

// Counts one element's history; stops at the first record it cannot trust.
// The one routine of the rebuild and of the histories an import brings.
void CountElementHistory(ICollectionView& c, TRetentionFiles& files, int32_t element, int type) {
  const TElementHistory history = c.StoredHistory(element);
  // A repair silences the messages only; the counting stops at the same records.
  const bool quiet = RepairRunning;
  for (size_t i = 0; i < history.size(); ++i) {
    const TRepetitionRecord& h = history[i];
    // What was counted from the records before this one stays counted.
    if (h.Element != element) {
      if (!quiet)
        ShowError("Element number mismatch in repetition history\r\nHistory of " + c.ElementCaption(element) +
                  "\r\nRecord of " + c.ElementCaption(h.Element));
      return;
    }
    const int32_t day = h.Date;
    const int32_t previous = day - h.Interval;
    // Stricter than CountRepetition, which moves such a date to the day itself: here the rest of
    // the history is left out.
    if (previous < 1) {
      if (!quiet)
        ShowInformation("Date from before the first day found\r\n   " + c.ElementCaption(element) + "\r\n   " +
                        c.DayToString(previous));
      return;
    }
    // Only type 1 is counted by grade; the other types go to the ungraded counter.
    if (type == 1) {
      uint8_t grade = h.Grade;
      if (grade > 5) {
        // Not kept (none, or unknown: an export writes both as "?", which
        // reads back as unknown): a lapse shows in the next record; the
        // newest record has none after it and counts as passed.
        const bool lapsed = i + 1 < history.size() && history[i + 1].Repetition < 2 && history[i + 1].Lapses > 0;
        grade = lapsed ? 2 : 4;
      }
      CountRepetitionInRetention(files, day, previous, h.Repetition == 1 && h.Lapses == 0, grade);
    } else {
      CountUngradedRepetition(files, day, previous);
    }
  }
}

void BuildRetentionFiles() {
  ICollectionView& c = *CollectionViewSeam;
  // Outside the try block, so both callers first make sure that a collection is open.
  const fs::path ret = RetentionPath(RetentionFileName), backRet = RetentionPath(BackRetentionFileName);
  const fs::path info = ret.parent_path();

  // The counts grow in temporary files beside the real ones, which stay untouched until the
  // rebuild is complete.
  const fs::path retTemp = info / "Ret.tmp", backRetTemp = info / "BackRet.tmp";
  const int32_t count = c.GetElementCount();
  std::unique_ptr<TProgressBox> progress;
  bool cancelled = false;
  bool opened = false;
  try {
    if (count > RetentionProgressThreshold) {
      progress = std::make_unique<TProgressBox>(true);
      progress->Start("Collecting retention data", count);
      progress->AddMessage("Retention data errors can be ignored", false);
    }
    fs::create_directories(info);
    {
      // The inner block ends the life of files before the temporary files are renamed or removed.
      TRetentionFiles files;
      std::error_code ec;
      // Leftovers of an interrupted rebuild must go: Open would take up an existing file and add
      // to its counts.
      fs::remove(retTemp, ec);
      fs::remove(backRetTemp, ec);
      files.Open(retTemp, backRetTemp);
      c.OpenRepHist(opened);
      for (int32_t e = 1; e <= count; ++e) {
        if (progress && e % 500 == 0) {
          progress->ShowDone(e);
          if (progress->Break()) {
            cancelled = true;
            break;
          }
        }
        if (c.IsDeleted(e)) continue;
        CountElementHistory(c, files, e, c.GetItemInfo(e).ElementType);
      }
      c.CloseRepHist(opened);
      // Cleared so that the catch block does not close the history a second time if a rename
      // fails.
      opened = false;
    }
    // After a cancel the earlier files remain as they were; if one was missing,
    // EnsureRetentionData will build again at its next call.
    if (cancelled) {
      fs::remove(retTemp);
      fs::remove(backRetTemp);
    } else {
      RenameDurably(retTemp, ret);
      RenameDurably(backRetTemp, backRet);
    }
  } catch (const std::exception& e) {
    if (opened) c.CloseRepHist(opened);
    // The removals here take an error code, so a failure to clean up cannot throw out of the
    // handler.
    std::error_code ec;
    fs::remove(retTemp, ec);
    fs::remove(backRetTemp, ec);
    progress.reset();  // the failure is shown, not only logged in the box
    ShowExceptionError("Cannot rebuild retention data", e);
  }
}

}  // namespace

void EnsureRetentionData() {
  ICollectionView& c = *CollectionViewSeam;
  if (!c.CollectionOpen()) return;
  // One missing file is enough to rebuild both, as they are counted together from the same
  // histories.
  if (fs::exists(RetentionPath(RetentionFileName)) && fs::exists(RetentionPath(BackRetentionFileName))) return;
  if (c.IsReadOnly()) return;  // missing files read as empty; nothing is written
  BuildRetentionFiles();
}

void RebuildRetention() {
  ICollectionView& c = *CollectionViewSeam;
  if (!c.CollectionOpen() || c.IsReadOnly()) return;
  BuildRetentionFiles();
}

// ---- Repetitions of a day ----------------------------------------------------

namespace {

// Whether the repetition was the item's first matters to rkNewItems alone; an unknown kind matches
// nothing.
bool KindMatches(int kind, int type, bool firstRepetition) {
  switch (kind) {
    case rkItems: return type == etItem;
    case rkTopics: return type == etTopic;
    case rkNewItems: return type == etItem && firstRepetition;
    case rkAll:
    case 3:
    case 4: return true;
    default: return false;
  }
}

}  // namespace

// Writes the numbers of the elements repeated on the day to fileName. On success the finished file
// replaces the target. After a cancel the partial list stays in the temporary file and fileName is
// changed to point to it. On an error the temporary file is removed and fileName keeps its value.
void CollectRepetitionsOfDay(int32_t day, std::string& fileName, int kind) {
  ICollectionView& c = *CollectionViewSeam;
  const fs::path target(fileName);
  const fs::path temp = fs::path(target).replace_extension(".tmp");
  bool opened = false;
  TFileHandle out;
  bool cancelled = false;
  try {
    const int32_t count = c.GetElementCount();
    // Lives inside the try block, so the box is already gone when the catch shows a failure.
    TProgressBox progress(true);
    progress.Start("Searching for repetitions", count);
    c.OpenRepHist(opened);
    out = TFileHandle::Open(temp, TOpenMode::Create);
    for (int32_t e = 1; e <= count; ++e) {
      if (e % 800 == 0) {
        progress.ShowDone(e);
        if (progress.Break()) {
          cancelled = true;
          break;
        }
      }
      const TItemInfo info = c.GetItemInfo(e);
      if (info.Status == esDeleted) continue;
      const int32_t last = info.LastRepetition;
      // For day 100, a last repetition on day 100 is judged from the item's record, one on day 130
      // needs a search of its history, and one on day 90 rules the element out.
      if (!(last == day || (last > day && info.HistoryHead != 0))) continue;
      bool first = false;
      if (last == day)
        first = info.Repetitions == 1 && info.Lapses == 0;
      else if (!c.FindRepetitionOnDay(e, day, first))
        continue;
      if (!KindMatches(kind, info.ElementType, first)) continue;
      unsigned char record[4];
      // Each element is stored as four bytes in little-endian order, in ascending element order.
      StoreLE<int32_t>(record, e);
      out.Write(record, sizeof record);
    }
    c.CloseRepHist(opened);
    opened = false;
    out.Close();
    if (cancelled)
      fileName = temp.string();
    else
      RenameDurably(temp, target);
  } catch (const std::exception& e) {
    // Replacing the handle releases the temporary file before it is removed.
    out = TFileHandle();
    if (opened) c.CloseRepHist(opened);
    std::error_code ec;
    fs::remove(temp, ec);
    ShowExceptionError("Cannot collect repetitions of day #" + std::to_string(day), e);
  }
}

}  // namespace kv
