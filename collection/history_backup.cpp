// The text backup of the repetition history: export and import.
#include "collection/history_backup.h"

#include <QDateTime>
#include <QLocale>
#include <filesystem>
#include <memory>
#include <vector>

#include "collection/database.h"
#include "collection/file_guard.h"
#include "foundation/collection_info.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "platform/atomic_replace.h"
#include "platform/file_handle.h"

namespace kv {

namespace {

namespace fs = std::filesystem;

const char* const BackupHeader = "Repetition history backup";
// The import cuts this key off by its length, 11 characters, so a change here needs the same
// change there.
const char* const CollectionKey = "Collection=";

// ReadRecords knows this line by its leading run of at least 15 "=" and passes over it without a
// message; a shorter run would be reported as a stray line.
std::string StrayHeaderLine() { return std::string(15, '=') + " Stray repetition positions " + std::string(20, '='); }

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The export's moment as the system writes a long date and a long time.
std::string ExportMoment() {
  // Date and time come from one reading of the clock, so an export at midnight cannot pair the old
  // day with the new time.
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale = QLocale::system();
  return (locale.toString(now.date(), QLocale::LongFormat) + ", " + locale.toString(now.time(), QLocale::LongFormat))
      .toStdString();
}

// Lines into a file that replaces its target only when all is written.
class TLineWriter {
 public:
  // Lines gather in memory and go to the replacement file in blocks of at least 64 KB. Commit must
  // come last: it writes the remaining lines and only then puts the file in the target's place.
  explicit TLineWriter(const std::string& fileName) : replace_(fs::path(fileName)) {}
  void Line(const std::string& text) {
    buffer_ += text;
    buffer_ += "\r\n";
    if (buffer_.size() >= 1 << 16) Flush();
  }
  void Commit() {
    Flush();
    replace_.Commit();
  }

 private:
  void Flush() {
    replace_.File().Write(buffer_.data(), buffer_.size());
    buffer_.clear();
  }
  TAtomicReplace replace_;
  std::string buffer_;
};

// The caption of any element number a file may hold.
std::string CaptionOf(TDatabase& db, int32_t element) {
  // Numbers read from a backup or a damaged record can lie outside the collection, so they are
  // checked before the database is asked; 0 gives "Element #0".
  if (element < 1 || element > db.GetElementCount()) return "Element #" + std::to_string(element);
  return db.ElementCaption(element);
}

// The element number of a caption line: the text between "#" and ":".
int32_t CaptionElement(const std::string& line) {
  // For "Item #12: Mitosis" the rest is "12: Mitosis" and the token "12". The callers have already
  // matched a prefix that ends in "#".
  std::string rest = line.substr(line.find('#') + 1);
  std::string token;
  CutFirstToken(rest, ':', token);
  size_t used = 0;
  const long long n = std::stoll(token, &used);
  // stoll stops at the first character that is no digit, so "12a" would pass as 12 without the
  // length check. It throws by itself when there is no number at all.
  if (used != token.size() || n < INT32_MIN || n > INT32_MAX)
    throw std::invalid_argument("'" + token + "' is not a valid element number");
  return static_cast<int32_t>(n);
}

// The lines of a file read in blocks; CR LF, LF and a last line without a
// break all end a line.
class TLineReader {
 public:
  explicit TLineReader(const std::string& fileName) : file_(TFileHandle::Open(fileName, TOpenMode::Read)) {}
  int64_t Size() const { return file_.Size(); }
  // Gives the next line without its break and returns false only at the end of the file. The
  // position in the block and a CR still waiting are members, so a line or a CR LF pair may be
  // split between two blocks.
  bool Next(std::string& line) {
    line.clear();
    for (;;) {
      if (at_ == buffer_.size()) {
        buffer_.resize(1 << 16);
        const size_t n = file_.ReadSomeAt(offset_, buffer_.data(), buffer_.size());
        offset_ += static_cast<int64_t>(n);
        buffer_.resize(n);
        at_ = 0;
        // The buffer is empty now, so a further call reads again at the same offset and finds the
        // end again.
        if (n == 0) {
          // A lone CR ends the last line once; the next call finds the end.
          const bool last = !line.empty() || pendingCR_;
          pendingCR_ = false;
          return last;
        }
      }
      const char c = buffer_[at_++];
      if (c == '\n') {
        pendingCR_ = false;
        return true;
      }
      // A CR is held back until the next character shows whether it belongs to a line break. "a",
      // CR, CR, LF gives "a" and one CR: the second CR proves the first to be text, and the LF
      // takes the second.
      if (pendingCR_) line += '\r';
      pendingCR_ = c == '\r';
      if (!pendingCR_) line += c;
    }
  }

 private:
  TFileHandle file_;
  std::string buffer_;
  size_t at_ = 0;
  int64_t offset_ = 0;
  bool pendingCR_ = false;
};

// Merges the records of a backup into the elements' histories. One element's history is held in
// memory at a time and saved when a record of another element arrives or the reading ends, so a
// block of records costs one load and one save.
class TBackupReader {
 public:
  TBackupReader(TDatabase& db, TProgressBox& box, TLineReader& in) : db_(db), h_(db.RepetitionHistory()), box_(box), in_(in) {}

  void ReadRecords() {
    std::string line;
    while (NextLine(line)) {
      if (StartsWith(line, "Item #") || StartsWith(line, "Topic #") || StartsWith(line, "Task #")) {
        ReadBlock(line);
      } else if (IsStrayCaption(line)) {
        int32_t element = 0;
        try {
          element = CaptionElement(line);
        } catch (const std::exception&) {
          box_.AddMessage("Stray line: " + line, true);
          continue;
        }
        std::string record;
        if (NextLine(record)) ImportStray(element, record, true);
      } else if (StartsWith(line, "Rep=")) {
        // A record outside any block has no caption to name its element; 0 tells ImportStray to
        // take the element from the record.
        ImportStray(0, line, true);
      } else if (!line.empty() && !(line.size() >= 15 && line.find_first_not_of('=') >= 15)) {
        // Empty lines and the stray header's rule of "=" are the file's own.
        box_.AddMessage("Stray line: " + line, true);
      }
      if (box_.Break()) break;
    }
    // The last element has no successor whose arrival would save it. After a break this also keeps
    // what was merged so far.
    SaveHeld();
  }

 private:
  bool NextLine(std::string& line) {
    // A break looks like the end of the file to the callers, which stops the loop inside a block
    // as well as the one over the blocks.
    box_.ShowDone(bytes_);
    if (box_.Break()) return false;
    if (!in_.Next(line)) return false;
    // The 2 stands for CR LF, which the reader has removed. In a file with bare LF the count runs
    // ahead, but it only feeds the progress display.
    bytes_ += static_cast<int64_t>(line.size()) + 2;
    return true;
  }

  // "Stray " and a caption; the export writes the element's own type name.
  static bool IsStrayCaption(const std::string& line) {
    for (const char* kind : {"Stray Element #", "Stray Item #", "Stray Topic #", "Stray Task #"})
      if (StartsWith(line, kind)) return true;
    return false;
  }

  // The line that ends a block is used up here, so blocks need the empty line the export writes
  // between them. When an exception ends a block early, its remaining "Rep=" lines return to
  // ReadRecords and are imported by the element they name.
  void ReadBlock(const std::string& caption) {
    try {
      const int32_t element = CaptionElement(caption);
      std::string line;
      while (NextLine(line) && StartsWith(line, "Rep=")) Import(element, h_.TextToRepetitionRecord(line), line);
      // After a break the line still holds the last record read, which is no incorrect line; hence
      // the second look at its prefix. At the end of the file the line is empty.
      if (!StartsWith(line, "Rep=") && !line.empty()) box_.AddMessage("Incorrect line: " + line, true);
    } catch (const std::exception& e) {
      ShowExceptionError("Error reading repetition history for " + caption, e);
    }
  }

  void Import(int32_t n, const TRepetitionRecord& r, const std::string& line) {
    if (n < 1 || n > db_.GetElementCount()) {
      box_.AddMessage("Element #" + std::to_string(n) + " not found", true);
      return;
    }
    if (db_.IsDeleted(n)) {
      box_.AddMessage(
          "Ignoring deleted element #" + std::to_string(n) + " repetition " + std::to_string(r.Repetition), false);
      return;
    }
    // Consecutive records of one element go on with the history already held. On a change the old
    // history must be saved before the load puts another one in its place.
    if (!TRepetitionHistory::IsHistoryOf(held_, n) || heldElement_ != n) {
      SaveHeld();
      int32_t head = db_.GetItemInfo(n).HistoryHead;
      db_.LoadElementHistory(n, held_, head);
      heldElement_ = n;
    }
    const size_t position = TRepetitionHistory::HistoryInsertPosition(held_, r.Date);
    // A record naming another element is reported and left out, so that a wrong caption cannot mix
    // two histories.
    if (r.Element != n) {
      box_.AddMessage("Wrong repetition history record ownership\r\n   Found: " + CaptionOf(db_, r.Element) +
                          "\r\n   Expected: " + CaptionOf(db_, n) + "\r\n   Record: " + line,
                      true);
      return;
    }
    ++h_.RecordsImported;
    TRepetitionHistory::InsertRepetitionRecord(held_, position, r);
  }

  // Takes a record found outside an element's block. With e = 0 and a record of element 7, the
  // record goes to 7. With e = 5 and the same record, the mismatch is reported and Import then
  // turns the record down, as 7 is not the owner expected.
  void ImportStray(int32_t e, const std::string& line, bool announce) {
    const TRepetitionRecord r = h_.TextToRepetitionRecord(line);
    if (e == r.Element && announce) box_.AddMessage("Adding stray repetition: " + line, false);
    if (e == 0) {
      box_.AddMessage("Abandoned repetition record!\r\n   " + CaptionOf(db_, r.Element) + "\r\n   " + line, true);
      e = r.Element;
    }
    if (e != r.Element) box_.AddMessage("Element number mismatch!\r\n   " + CaptionOf(db_, e) + "\r\n   " + line, true);
    box_.AddMessage("Adding stray repetition to " + CaptionOf(db_, e) + "\r\n   " + line, false);
    Import(e, r, line);
  }

  // Resets the holder even when there was nothing to save. Element 0 never equals a number that
  // passed Import's range check, so the next record loads its history afresh.
  void SaveHeld() {
    if (heldElement_ != 0 && !held_.empty()) db_.SaveElementHistory(held_);
    held_.clear();
    heldElement_ = 0;
  }

  TDatabase& db_;
  TRepetitionHistory& h_;
  TProgressBox& box_;
  TLineReader& in_;
  int64_t bytes_ = 0;
  TElementHistory held_;
  int32_t heldElement_ = 0;
};

}  // namespace

bool IsSameCollectionPath(const std::string& backupPath, const std::string& collectionPath) {
  if (SameTextAscii(backupPath, collectionPath)) return true;
  const auto name = [](const std::string& path) {
    // Both separators are looked for in both paths, since a backslash is an ordinary character to
    // the file system library outside Windows. "C:\KV\systems\biology" gives "biology"; a path
    // without separators is its own name.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
  };
  return SameTextAscii(name(backupPath), name(collectionPath));
}

// Works in two passes: the first follows each live element's chain and marks the records it meets,
// the second writes the unmarked ones as strays. The marks decide what is a stray, so the passes
// cannot be swapped.
int32_t WriteRepetitionHistoryBackup(TDatabase& db, const std::string& fileName) {
  TRepetitionHistory& h = db.RepetitionHistory();
  h.RecordsExported = 0;
  TRepHistGuard history(h);
  TElementInfoGuard elements(db);
  TLineWriter out(fileName);
  out.Line(BackupHeader);
  out.Line(CollectionKey + db.CollectionPath);
  out.Line("Date=" + ExportMoment());
  out.Line("");
  const int32_t count = db.GetElementCount();
  const int64_t records = h.RecordCount();
  // The records a chain reaches; the others are written as strays.
  std::vector<uint8_t> reached(static_cast<size_t>(records) + 1, 0);
  bool cancelled = false;
  {
    TProgressBox box;
    box.Start("Exporting repetition history", count);
    try {
      for (int32_t n = 1; n <= count; ++n) {
        if (n % 100 == 0) {
          box.ShowDone(n);
          if ((cancelled = box.Break())) break;
        }
        const TItemInfo info = db.GetItemInfo(n);
        if (info.Status == esDeleted || info.HistoryHead == 0) continue;
        out.Line("");
        out.Line(db.ElementCaption(n));
        // The date at which the next older record should lie: a record of day 100 with interval 30
        // leads to day 70. A free record there still belongs to the chain.
        int32_t expected = 0;
        for (int64_t p = info.HistoryHead; p != 0;) {
          TRepetitionRecord r = h.StoredRecord(p);
          // A free record where the chain's next repetition should lie is
          // taken as the element's (the file is not changed).
          if (r.Element == 0 && r.Date == expected) r.Element = n;
          out.Line(h.RepetitionRecordToText(r));
          expected = r.Date - r.Interval;
          ++h.RecordsExported;
          reached[static_cast<size_t>(p)] = 1;
          // Following stops at a number outside the file or at a record already marked, so a chain
          // that loops back on itself still ends.
          p = r.Next >= 1 && r.Next <= records && !reached[static_cast<size_t>(r.Next)] ? r.Next : 0;
        }
      }
    } catch (const std::exception& e) {
      ShowExceptionError("Error exporting repetitions", e);
    }
  }
  // After a cancelled first pass many records are unmarked only because their chains were not
  // followed; they would all be written as strays.
  if (!cancelled) {
    TProgressBox box;
    box.Start("Exporting stray repetitions", records);
    try {
      bool headed = false;
      for (int64_t r = 1; r <= records; ++r) {
        if (r % 500 == 0) {
          box.ShowDone(r);
          if (box.Break()) break;
        }
        if (reached[static_cast<size_t>(r)]) continue;
        // The heading is written at the first unmarked record, before its element is looked at. It
        // can stand alone when only free records or those of deleted elements are left.
        if (!headed) {
          out.Line("");
          out.Line(StrayHeaderLine());
          out.Line("");
          headed = true;
        }
        const TRepetitionRecord record = h.StoredRecord(r);
        if (record.Element < 1 || record.Element > count || db.IsDeleted(record.Element)) continue;
        out.Line("");
        out.Line("Stray " + db.ElementCaption(record.Element));
        out.Line(h.RepetitionRecordToText(record));
        ++h.RecordsExported;
      }
    } catch (const std::exception& e) {
      ShowExceptionError("Error exporting stray repetitions", e);
    }
  }
  // Reached after a cancel or a reported failure in a pass too: the target is then replaced by
  // what was written up to there.
  out.Commit();
  return h.RecordsExported;
}

void ExportRepetitionHistory(TDatabase& db) {
  std::string fileName;
  ShellSeam->AskTextFileName(db.Settings.LastFolders[lfTransfer], "Repetition History", fileName);
  if (fileName.empty()) return;
  db.Settings.LastFolders[lfTransfer] = fs::path(fileName).parent_path().string();
  int32_t count = 0;
  try {
    count = WriteRepetitionHistoryBackup(db, fileName);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write " + fileName, e);
    return;
  }
  ShowInformation("Records exported: " + std::to_string(count));
  ShowFinishedFile(fileName);
}

void ReadRepetitionHistoryBackup(TDatabase& db, const std::string& fileName) {
  TRepetitionHistory& h = db.RepetitionHistory();
  // The closing message shows these counts for this import alone, so they start from zero each
  // time.
  h.RecordsRead = h.RecordsImported = h.RecordsWritten = 0;
  try {
    db.CheckWriteAccess(TWriteKind::Learning);
    TLineReader in(fileName);
    std::string line;
    in.Next(line);
    if (line.find(BackupHeader) == std::string::npos &&
        AskYesNo("Wrong repetition history backup header\r\nContinue?") != mrYes)
      return;
    in.Next(line);
    // A line shorter than the key gives an empty source instead of an exception from substr. An
    // empty source does not match a named collection, so the user is asked.
    const std::string source = line.substr(std::min(line.size(), size_t{11}));
    if (!IsSameCollectionPath(source, db.CollectionPath) &&
        AskYesNo("Source collection mismatch!\r\nCurrent=" + db.CollectionPath + "\r\nSource=" + source +
                 "\r\nContinue?") != mrYes)
      return;
    in.Next(line);  // the date
    TRepHistGuard history(h);
    TElementInfoGuard elements(db);
    // Opened after both questions, so an import the user declines leaves no report behind.
    OpenReportFile("Rep History Import", false);
    {
      TProgressBox box;
      box.Start("Importing repetition history", in.Size());
      TBackupReader reader(db, box, in);
      reader.ReadRecords();
      box.AddMessage("\r\nRecords read from history: " + std::to_string(h.RecordsRead) +
                         "\r\nRecords imported from file: " + std::to_string(h.RecordsImported) +
                         "\r\nRecords written back: " + std::to_string(h.RecordsWritten),
                     false);
    }
    CloseReportFile(true);
  } catch (const std::exception& e) {
    // The failure may have come before the report was opened, for example while the backup itself
    // was being opened.
    if (ReportToFile) CloseReportFile(false);
    ShowExceptionError("Cannot import repetition history from " + fileName, e);
  }
}

void ImportRepetitionHistory(TDatabase& db) {
  const std::string fileName = ShellSeam->PickTextFileIn(db.Settings.LastFolders[lfTransfer]);
  if (fileName.empty()) return;
  ReadRepetitionHistoryBackup(db, fileName);
}

}  // namespace kv
