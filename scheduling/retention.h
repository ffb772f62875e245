#pragma once
// Daily retention records of a collection: info/Ret.dat counts each stored
// repetition under the day it was made, info/BackRet.dat under the day of the
// item's previous repetition. Collection day N is record N - 1; the files
// grow as needed with zero records.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "collection/retention_record.h"
#include "foundation/seam.h"

namespace kv {


// One open file of retention records. A file opened for reading that does
// not exist reads as empty.
class TRetentionFile {
 public:
  TRetentionFile() = default;
  ~TRetentionFile() { Close(); }
  TRetentionFile(const TRetentionFile&) = delete;
  TRetentionFile& operator=(const TRetentionFile&) = delete;

  // Throws std::runtime_error when the file cannot be opened.
  void Open(const std::filesystem::path& path, bool writable);
  void Close();
  int64_t RecordCount() const;
  void ReadAt(int64_t index, TRetentionRecord& record);
  void WriteAt(int64_t index, const TRetentionRecord& record);

 private:
  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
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

// Appends the repetition to the repetition history (head moves to the new
// record) and, unless noRetention, counts it in both files.
void RecordRepetition(int32_t element, uint8_t repetitions, uint8_t lapses, bool noRetention, int32_t& head,
                      double ufactor, double forgettingIndex, double afactor, uint8_t grade, uint16_t day,
                      uint16_t interval);

int GetNewItemsOfDay(int32_t day);
// retention = passed / graded, -0.01 when nothing was graded, -1 for day <= 0.
void GetRetentionOfDay(bool back, int32_t day, double& retention, int32_t& graded, int32_t& total);
void ClearRetentionOfDay(bool back, int32_t day);

// Progress of the rebuild: a count, and the learner's cancel.
class IRetentionProgress {
 public:
  virtual ~IRetentionProgress() = default;
  virtual void Start(const std::string& caption, int64_t total, const std::string& logLine) = 0;
  // false when the learner pressed cancel.
  virtual bool Step(int64_t done) = 0;
  virtual void Finish() = 0;
};
extern TSeam<IRetentionProgress> RetentionProgressSeam;

// At the opening of a collection: rebuilds both files from the repetition
// history when either is missing. The new files are built under temporary
// names and replace the old ones only when the rebuild ran to its end.
void EnsureRetentionData();
// Element count from which the rebuild shows its progress.
inline constexpr int32_t RetentionProgressThreshold = 5000;

}  // namespace kv
