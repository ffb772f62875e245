#pragma once
// Daily retention records of a collection: info/Ret.dat counts each stored
// repetition under the day it was made, info/BackRet.dat under the day of the
// item's previous repetition. Collection day N is record N - 1; the files
// grow as needed with zero records.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "collection/repetition_history.h"
#include "collection/retention_record.h"
#include "platform/record_file.h"

namespace kv {

// One open file of retention records. A file opened for reading that does
// not exist reads as empty; one opened for writing is created when missing.
// It may also work on a file that the open collection holds open (Use):
// then it neither opens nor closes it.
class TRetentionFile {
 public:
  TRetentionFile() = default;
  TRetentionFile(const TRetentionFile&) = delete;
  TRetentionFile& operator=(const TRetentionFile&) = delete;
  // Throws when the file cannot be opened.
  void Open(const std::filesystem::path& path, bool writable);
  void Use(TRecordFile<TRetentionRecord>& held);
  void Close();
  int64_t RecordCount() const { return file_->IsOpen() ? file_->RecordCount() : 0; }
  void ReadAt(int64_t index, TRetentionRecord& record) const { record = file_->Read(index); }
  void WriteAt(int64_t index, const TRetentionRecord& record) { file_->Write(index, record); }

 private:
  TRecordFile<TRetentionRecord> own_;
  TRecordFile<TRetentionRecord>* file_ = &own_;
};

void ReadRetentionRecord(TRetentionFile& file, int32_t day, TRetentionRecord& record);
void WriteRetentionRecord(TRetentionFile& file, int32_t day, const TRetentionRecord& record);

// Ret.dat and BackRet.dat, open for counting.
struct TRetentionFiles {
  TRetentionFile Ret;
  TRetentionFile BackRet;
  void Open(const std::filesystem::path& retPath, const std::filesystem::path& backRetPath);
};

inline bool IsUngraded(uint8_t grade) { return grade >= 128; }

void CountRepetitionInRetention(TRetentionFiles& files, int32_t day, int32_t previous, bool newItem, uint8_t grade);
void CountUngradedRepetition(TRetentionFiles& files, int32_t day, int32_t previous);

// Counts a repetition of the history in both files as the learning counts
// it when it is made: under its day and under the day of the previous
// repetition (its date less its interval); a first repetition without
// lapses counts as a new item. Failures are reported.
void CountRepetition(const TRepetitionRecord& record);
// Counts the stored history of an element brought in from outside (an
// import) in both files, as the rebuild of the files counts each element's
// history (EnsureRetentionData): one routine, so that an import and the
// rebuild of the same histories give the same figures.
void CountElementRepetitions(int32_t element);

int GetNewItemsOfDay(int32_t day);
// retention = passed / graded, -0.01 when nothing was graded, -1 for day <= 0.
void GetRetentionOfDay(bool back, int32_t day, double& retention, int32_t& graded, int32_t& total);
void ClearRetentionOfDay(bool back, int32_t day);

// At the opening of a collection: rebuilds both files from the repetition
// history when either is missing. The new files are built under temporary
// names and replace the old ones only when the rebuild ran to its end.
void EnsureRetentionData();
// Both files built anew from the repetition histories, as EnsureRetentionData
// builds them. Used after histories came in from outside, which were never
// counted here. Replaces the files only when it ran to its end.
void RebuildRetention();
// Element count above which the rebuild shows its progress.
inline constexpr int32_t RetentionProgressThreshold = 5000;

// What CollectRepetitionsOfDay keeps of the elements repeated on a day.
enum TRepetitionKind : int {
  rkAll = 0,
  rkItems = 1,
  rkTopics = 2,
  rkAllElements3 = 3,  // 3 and 4 keep every element too
  rkAllElements4 = 4,
  rkNewItems = 5,  // items whose repetition on the day was their first
};

// Writes the numbers of the elements of the kind repeated on the day into
// the file, as 32-bit records. The list is built under the name with the
// extension ".tmp" and takes the file's name when the search ran to its end;
// after a cancel the file name becomes the ".tmp" name, which holds the part
// found, and the file of the given name is left as it was.
void CollectRepetitionsOfDay(int32_t day, std::string& fileName, int kind);

}  // namespace kv
