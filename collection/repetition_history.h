#pragma once
// The repetition history: info\RepHist.dat, 20-byte records, one per
// repetition of an element (repetition_record.h). In memory one element's
// history is a TElementHistory, oldest first. The history reaches the
// element records and days of its collection through the collection's view.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "collection/collection_view.h"
#include "collection/item_info.h"
#include "collection/nested_open.h"
#include "collection/repetition_record.h"
#include "foundation/codecs.h"

namespace kv {

class TRepairSwitch;

// The interval before the last repetition of an element record.
uint16_t PreviousInterval(const TItemInfo& info);

// The factors of a repetition as its record stores them: x 1000, rounded
// (throws when the value does not fit), and the forgetting index in percent,
// 0 (unknown) outside 1..95.
uint16_t StoredFactor(double factor);
int8_t StoredForgettingIndex(double forgettingIndex);

// A line of an element text that ends its repetition history block (the
// block's own end, or the element's).
bool IsRepetitionHistoryEnd(const std::string& line);

// Repetition records a caller has read already: record number First and
// those after it.
struct TKnownHistoryRecords {
  int64_t First = 0;
  std::span<const TRepetitionRecord> Records;
};

class TRepetitionHistory {
 public:
  explicit TRepetitionHistory(ICollectionView& host);
  ~TRepetitionHistory();
  TRepetitionHistory(const TRepetitionHistory&) = delete;
  TRepetitionHistory& operator=(const TRepetitionHistory&) = delete;

  // Counters reported by the text backup.
  int32_t RecordsRead = 0;
  int32_t RecordsImported = 0;
  int32_t RecordsWritten = 0;
  int32_t RecordsExported = 0;

  // Opens RepHist.dat unless it is open; opened tells whether this call did.
  void OpenRepHist(bool& opened);
  void CloseRepHist(bool opened);
  bool IsOpen() const { return open_; }
  int64_t RecordCount() const;
  // Record n (from 1) as stored; throws beyond the end of the file.
  TRepetitionRecord StoredRecord(int64_t n);
  // Records n (from 1) as stored, in the order given; neighbours are read
  // together. Throws for a number beyond the end of the file.
  std::vector<TRepetitionRecord> StoredRecords(std::span<const int64_t> numbers);

  // Appends the record as it stands (its Next link included); head becomes
  // its number. Failures are reported.
  void AppendRepetitionRecord(TRepetitionRecord record, int32_t& head);
  // Appends a repetition of record.Element as the new head of its chain,
  // which starts at head (record.Next is set here). When the chain is lost
  // (head 0 on a later repetition), the element's last known repetition is
  // written first. Throws when the record cannot be stored.
  void AddRepetitionRecord(TRepetitionRecord record, int32_t& head);
  void AddLastRepetitionRecord(int32_t element, TItemInfo& info);
  void CollectElementHistory(int32_t element, TElementHistory& history);
  // The chain from head exactly as stored, oldest first; throws on a record
  // of another element or a pointer beyond the file. Records among `known`
  // are not read again.
  void ReadStoredChain(int32_t element, int32_t head, TElementHistory& history,
                       const TKnownHistoryRecords& known = {});
  void LoadElementHistory(int32_t element, TElementHistory& history, int32_t& head);
  // Writes the history into its element's chain; records of other elements
  // are never overwritten (what does not fit is appended).
  void SaveElementHistory(TElementHistory& history);
  void DeleteElementHistory(int32_t element, int32_t& head);
  void VerifyElementHistory(TElementHistory& history, int32_t element, bool& changed);

  // position counts from 1.
  static void InsertRepetitionRecord(TElementHistory& history, size_t position, const TRepetitionRecord& record);
  static void DeleteHistoryRecord(TElementHistory& history, size_t position);
  static bool IsHistoryOf(const TElementHistory& history, int32_t element);
  static size_t HistoryInsertPosition(const TElementHistory& history, int32_t date);
  void RenumberRepetitionHistory(TElementHistory& history, int32_t oldElement, int32_t newElement);

  std::string RepetitionRecordToText(const TRepetitionRecord& record);
  TRepetitionRecord TextToRepetitionRecord(const std::string& text);
  void WriteRepetitionHistoryList(int32_t element, std::vector<std::string>& list);
  void ReadRepetitionHistoryList(std::vector<std::string>& list, TElementHistory& history);

  bool FindRepetitionOnDay(int32_t element, int32_t day, bool& first);
  double InspectElementHistory(int32_t element, int32_t& graded, double& firstReview, double& lastOutcome);
  void EraseRepHist();
  // Rebuilds the file with every chain compacted into info\NewRepHist.dat,
  // staged in `change` with the element records' new heads: the caller
  // commits the switch (repair_switch.h), which puts both in place
  // together. A record no chain reaches goes back into the history of the
  // live element it names, in date order; only records of elements that do
  // not exist are exported. Cancelled: nothing is staged.
  void RecoverRepetitionHistory(bool& cancelled, TRepairSwitch& change);
  // After the switch: a file held open is opened again.
  void FileReplaced();
  // Whether record r (number n), which names an element of the collection,
  // holds a repetition that element's record never took: the element is
  // deleted (its history was being released), or it is live and r is newer
  // than its record's last repetition, made to lead its chain (r's chain
  // comes to the element's head) and not reached from that head. A change
  // stopped or cut off between its repetition and its element's record
  // leaves such a record; the opening after it releases them, so that no
  // repair takes one for a lost piece of a history. (The repair itself
  // cannot tell: a damaged element record looks the same.)
  bool NeverTaken(int64_t n, const TRepetitionRecord& r, const TItemInfo& element);
  // Releases records (numbers from 1) no chain reaches: each holds no
  // repetition any more, as a deleted element's records, and those that
  // end the file are cut off. Throws when the file cannot be written.
  void ReleaseRecords(std::vector<int64_t> numbers);

 private:
  enum class TAction { Keep, IntervalFilled, Swap, DropC, DropN };
  std::string Path();
  TRepetitionRecord ReadRecord(int64_t n);
  void WriteRecord(int64_t n, const TRepetitionRecord& record);
  int32_t AppendRecord(const TRepetitionRecord& record);
  // known: the element's record when the caller has read it.
  void LoadElementHistory(int32_t element, const TItemInfo* known, TElementHistory& history, int32_t& head);
  void Collect(int32_t element, TElementHistory& history, const TItemInfo& info);
  void AppendCurrentState(TElementHistory& history, int32_t element, const TItemInfo& info);
  TAction CheckSuccession(TElementHistory& history, size_t i);
  bool SwapImprovesSuccession(const TElementHistory& history, size_t i);
  double SuccessionScore(const TRepetitionRecord* a, const TRepetitionRecord* b);
  // The rebuilt history file, appended to in blocks (a write per record
  // was most of the rebuild's time).
  struct TRebuiltFile {
    TRecordFile<TRepetitionRecord> File;
    std::vector<TRepetitionRecord> Pending;
    int64_t RecordCount() const { return File.RecordCount() + static_cast<int64_t>(Pending.size()); }
    void Append(const TRepetitionRecord& record);
    void Flush();
  };
  int32_t RebuildElementHistory(int32_t element, const TItemInfo& info, TRebuiltFile& out);
  // Marks what every live element's chain reaches and gathers, by element,
  // the records no chain reaches that name a live element.
  void GatherStrayRecords(int32_t elements);
  // The strays into the history in date order; a record made up from the
  // element's present state gives way to the stored one.
  void MergeStrayRecords(TElementHistory& h, TElementHistory strays);
  void ExportStrayRecords();
  std::string DateText(int32_t day);

  ICollectionView& host_;
  TRecordFile<TRepetitionRecord> file_;
  bool open_ = false;        // open, possibly without a file (read-only, none yet)
  bool rebuilding_ = false;  // loads report and write nothing
  std::vector<uint8_t> reached_;
  std::unordered_map<int32_t, TElementHistory> strays_;
  // While rebuilding (nothing written to the file) records are read in
  // small blocks: a history's records mostly lie together.
  std::vector<TRepetitionRecord> readBlock_;
  int64_t readBlockFirst_ = 0;  // index of readBlock_[0] in the file
  int32_t firstElement_ = 0;  // of the history being verified
};

// Opens the history for a scope with the nesting rule.
using TRepHistGuard =
    TNestedOpenGuard<TRepetitionHistory, &TRepetitionHistory::OpenRepHist, &TRepetitionHistory::CloseRepHist>;

void EstimateIntervalGrowth(uint16_t interval, uint16_t repetitions, double& factor, uint16_t& firstInterval);
bool FitRepetitionsBetween(uint16_t oldLastDay, uint16_t newLastDay, uint16_t oldRepetitions,
                           uint16_t newRepetitions, uint16_t oldLapses, uint16_t newLapses, double& factor,
                           uint16_t& firstInterval, uint16_t& gapInterval, uint16_t& interval);

}  // namespace kv
