#pragma once
// The loaded timeline: the blocks of each day of the collection's repetition
// timeline (stats/time.tim) or of a sleep log opened in the chart, the block
// that repetitions are folding into, and the file it came from.
//
// Repetition moments are folded into blocks of activity: a moment within 12
// minutes of the open block extends it, a later one closes it into its day
// and opens a new one. Loading reads the .tim file (12-byte records, no
// header); a damaged record (a start outside days 1..65535, not a number, a
// short tail) is left out and reported, so the rest of the log survives. A
// file that cannot be read at all is never saved over. Saving keeps the old
// file as .~ti and replaces the file atomically.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/timeline_block.h"

namespace kv {

// What adding a block with two clicks came to.
enum class TAddBlockResult : uint8_t { Added, SamePoint, Conflict, TooLong, DayFull };

class TTimeline {
 public:
  // The file loaded or last saved.
  std::string FileName;
  // Days before it are neither shown nor saved.
  int32_t FirstDay = 1;
  bool Modified = false;
  // False when the user is to be asked before a changed timeline is saved.
  bool SaveSilently = true;

  // N: the highest day touched; days 1..N exist (possibly empty).
  int32_t DayCount() const { return static_cast<int32_t>(days_.size()); }
  // The blocks of a day in list order; empty outside 1..N.
  const std::vector<TTimelineBlock>& Day(int32_t day) const;
  // The day's list, growing the timeline to that day.
  std::vector<TTimelineBlock>& GrowTo(int32_t day);
  int64_t BlockCount() const;

  bool HasOpenBlock() const { return open_.Start >= 0; }
  const TTimelineBlock& OpenBlock() const { return open_; }

  // A repetition at that moment.
  void RecordActivityTime(TDateTime moment);
  // Puts the open block into its day (widening the block it overlaps).
  void CloseActivityBlock();

  // Loads the file (or the file of that name in the program's sleep folder);
  // a missing file leaves the timeline empty. Reports its own failures.
  void Load(const std::string& path);
  // False after a failure, reported; the timeline stays as it was.
  bool Save(const std::string& path);
  // An empty timeline starting today (the chart's New).
  void Clear();
  // Whether path lies in a collection open read-only (never written).
  bool ReadOnly(const std::string& path) const;
  // Whether saving to path would overwrite a file that could not be read.
  bool Unreadable(const std::string& path) const;
  // Changes whenever the timeline is replaced by another (loaded, cleared),
  // so that what was derived from the one before is known as such.
  uint64_t Version() const { return version_; }

  // --- editing in the chart ---
  // A new block [e, l] would touch a block already stored.
  bool BlockConflicts(double e, double l) const;
  // A block between two clicked moments, in either order.
  TAddBlockResult AddBlock(double t1, double t2);
  void DeleteBlock(int32_t day, size_t index);
  void SetAwakening(int32_t day, size_t index, uint8_t mark);
  void SetRetirement(int32_t day, size_t index, uint8_t mark);

 private:
  void StartOpenBlock(double x);
  TTimelineBlock& BlockAt(int32_t day, size_t index);

  std::vector<std::vector<TTimelineBlock>> days_;
  TTimelineBlock open_;
  // The marks and reserved bytes of the block last resumed, given to the
  // blocks opened after it.
  uint8_t tail_[4] = {0, 0, 0, 0};
  std::string unreadable_;
  uint64_t version_ = NextVersion();
  static uint64_t NextVersion();
};

// The one timeline of the program.
extern TTimeline Timeline;

// Where sleep logs are kept: the program folder's "sleep" folder.
std::filesystem::path SleepFolder();

}  // namespace kv
