#pragma once
// What the collection object needs of the scheduling module: the algorithm
// with its optimization record and file, the plug-in, the retention records
// and the statistics window. The scheduling module installs its
// implementation (scheduling/scheduling_install.h).
//
// Without it (a headless collection, tests of the collection alone) the
// statistics calls do nothing, the optimization record is an opaque block of
// zeros of the default size that cannot be stored, no plug-in loads, and the
// algorithm's computations throw, so that a repetition is never committed
// without an algorithm.
#include <cstdint>
#include <string>
#include <vector>

#include "collection/changed_cells.h"
#include "foundation/seam.h"

namespace kv {

struct TRepetitionData;
struct TRepetitionRecord;

// Size of the optimization record as the algorithm defines it.
inline constexpr uint32_t DefaultOptimizationRecordSize = 18876;

// What reading the optimization record file found.
enum class TOptimizationFileState : uint8_t {
  Whole,       // one record, read
  Missing,     // no file: start values
  WrongSize,   // shorter or longer than a record: its first bytes over start values
  Unreadable,  // there, but it could not be read: start values
};
struct TOptimizationFileRead {
  TOptimizationFileState State = TOptimizationFileState::Missing;
  int64_t FileSize = -1;  // bytes in the file; -1 when it was not found or read
};

class ISchedulingServices {
 public:
  virtual ~ISchedulingServices() = default;

  // --- The statistics window ---
  // Refreshes every row of the statistics window from the open collection;
  // long element operations call it so that the window follows the counters.
  virtual void UpdateStatistics() {}
  // The statistics window's caption names the open collection.
  virtual void SetStatisticsCaption(const std::string& caption) { (void)caption; }

  // --- The optimization record and its file ---
  virtual uint32_t OptimizationRecordSize() { return DefaultOptimizationRecordSize; }
  // Fills a record of OptimizationRecordSize bytes with the start values.
  virtual void CreateOptimizationRecord(void* record);
  // Reads the record file into record: what a file of another size holds
  // over start values, start values when it is missing (reported, and
  // written unless the collection is read only) or cannot be read
  // (reported). A file that is there is never written here.
  virtual TOptimizationFileRead ReadOptimizationFile(const std::string& file, void* record, bool readOnlyCollection);
  // Replaces the record file; false when writing failed (reported).
  virtual bool WriteOptimizationFile(const std::string& file, const void* record, bool readOnlyCollection);
  // The runs of the record's cells that differ between two records, in file
  // order: what a record file that holds `before` needs written to hold
  // `after`. Without the algorithm every byte is a cell.
  virtual std::vector<TRecordRun> ChangedOptimizationCells(const void* before, const void* after);
  // Sets right the counts of a record of OptimizationRecordSize bytes that
  // contradict each other; the cells mended. Without the algorithm the
  // record is an opaque block: none.
  virtual int MendOptimizationCounts(void* record) { return (void)record, 0; }
  // Binds the committed record and makes the working copy from it.
  virtual void AllocateOptimizationRecord(void* committed) { (void)committed; }
  virtual void FreeOptimizationRecord() {}

  // --- The plug-in ---
  // Loads the plug-in that the collection's "Plug-in" setting names and,
  // when asked, initialises it with the collection folder; false when none
  // was loaded (reported, or declined by the user).
  virtual bool LoadPlugIn(const std::string& setting, const std::string& collectionPath, bool initialize);
  // Unloads the plug-in; nothing when none is loaded.
  virtual void UnloadPlugIn() {}
  // Tells the plug-in of a computed item repetition (commit: it is being
  // stored); the plug-in may replace its new interval, and the next
  // repetition and the new U-Factor then follow from that interval. An
  // interval the schedule cannot hold (below one day, or past its last day)
  // is a failure of the plug-in: reported, and the built-in results stand.
  virtual void PlugInRepetition(int32_t element, TRepetitionData& data, bool commit);
  virtual void ResetPlugInAlgorithm();
  // Whether a plug-in library is loaded now.
  virtual bool PlugInLoaded() { return false; }

  // --- The repetition algorithm (on its working copy until committed) ---
  virtual void GetRepetitionData(TRepetitionData& data);
  virtual void CommitRepetitionData(TRepetitionData& data);
  virtual void AdjustTopicAFactorForIntervalChange(double& afactor, int32_t oldInterval, int32_t newInterval,
                                                   bool flag);
  virtual double DisperseInterval(double interval, double spread);

  // --- Retention records and the algorithm's small computations ---
  // Counts a repetition the collection has stored in its history: under its
  // day, and under the day of the previous repetition (its date less its
  // interval). Failures are reported.
  virtual void CountRepetition(const TRepetitionRecord& record);
  // Rebuilds the retention files from the repetition history when missing.
  virtual void EnsureRetentionData() {}
  // The retention files count each repetition as it is committed, so that
  // their counts can be held against the histories.
  virtual bool KeepsRetentionRecords() { return false; }
  // Items memorized on the learning day.
  virtual int GetNewItemsOfDay(int32_t day);
  // Of Ret.dat, or BackRet.dat with back set: retention = passed / graded
  // (-0.01 when nothing was graded, -1 for days below 1).
  virtual void GetRetentionOfDay(bool back, int32_t day, double& retention, int32_t& graded, int32_t& total);
  // Category 1..20 of an A-Factor; kind 1 items, any other kind topics.
  virtual int AFactorToCategory(int kind, double afactor);
  // Class 1..13 of an interval in days.
  virtual int IntervalCategory(double interval);
  // Average retention in percent over an interval ending at the forgetting index.
  virtual double RetentionFromForgettingIndex(double forgettingIndex);
};

extern TSeam<ISchedulingServices> SchedulingServicesSeam;

}  // namespace kv
