/*
 * Keeps blocks of activity or sleep by day in memory and moves them to and from a .tim file.
 * Moments go through RecordActivityTime, which stretches one open block; CloseActivityBlock then
 * puts that block into the list of the day it starts on. Save writes the day lists alone, so the
 * open block has to be closed first to reach the file. Load clears the timeline and fills the
 * lists with the records it can place; a path it could not read is remembered, and Save refuses
 * it.
 */
#include "analysis/timeline.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "collection/database.h"
#include "foundation/clock.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "platform/atomic_replace.h"
#include "platform/file_handle.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace kv {

TTimeline Timeline;

fs::path SleepFolder() { return ProgramFolder() / "sleep"; }

// The base date itself is day 1, so 36527.5 gives trunc(2.5) = 2. The clamp works on the double,
// before the cast, because casting a value too large for int32_t is undefined.
int32_t TimelineDayOf(TDateTime date) {
  const double d = std::trunc(date - TimelineBaseDate + 1);
  return d < 1 ? 1 : d > TimelineLastDay ? TimelineLastDay : static_cast<int32_t>(d);
}

TDateTime TimelineDateOf(int32_t day) { return TimelineBaseDate + day - 1; }

// A value of 100.75 gives 18, whatever the day.
double HourOfValue(double value) { return (value - std::floor(value)) * 24; }

namespace {

const std::vector<TTimelineBlock> noBlocks;

// A file of the collection that is open (or being opened) while nothing of
// it may be written: read-only access, or files or medium it cannot write.
// It is read as it is and never written, whether or not the opening has
// finished.
bool InReadOnlyCollection(const fs::path& path) {
  // The order matters: Database may be null, and the read-only question is asked only once KnoFile
  // is set.
  return Database && Database->KnoFile && Database->IsReadOnly() && PathIsInside(Database->CollectionPath, path);
}

bool WriteProtected(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

std::string ReadWholeFile(const fs::path& path) {
  TFileHandle file = TFileHandle::Open(path, TOpenMode::Read);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  if (!bytes.empty()) file.ReadAt(0, bytes.data(), bytes.size());
  return bytes;
}

// A record the chart can place: a start on days 1..65535 and an end not
// before it and within the next day.
bool Placeable(const TTimelineBlock& b) {
  // A start of 65535.5 passes and 65536 does not, so DayOfValue of an accepted record lies in
  // 1..65535. Load relies on this when it grows the timeline to that day; a damaged start could
  // otherwise ask for a negative or enormous size.
  return std::isfinite(b.Start) && std::isfinite(b.End) && b.Start >= 1 && b.Start < TimelineLastDay + 1.0 &&
         b.End >= b.Start && b.End < b.Start + 2;
}

}  // namespace

const std::vector<TTimelineBlock>& TTimeline::Day(int32_t day) const {
  if (day < 1 || day > DayCount()) return noBlocks;
  return days_[day - 1];
}

// The day must be at least 1. Growing can move the lists in memory, so a reference from an earlier
// call must not be used after the timeline has grown.
std::vector<TTimelineBlock>& TTimeline::GrowTo(int32_t day) {
  if (day > DayCount()) days_.resize(day);
  return days_[day - 1];
}

int64_t TTimeline::BlockCount() const {
  int64_t n = 0;
  for (const auto& d : days_) n += static_cast<int64_t>(d.size());
  return n;
}

TTimelineBlock& TTimeline::BlockAt(int32_t day, size_t index) { return days_.at(day - 1).at(index); }

void TTimeline::StartOpenBlock(double x) {
  open_.Start = static_cast<float>(x);
  open_.End = static_cast<float>(x + TimelineInitialLength);
  // The four bytes cover Awakening, Retirement and Reserved at once, which works because they lie
  // side by side at offsets 8 to 11.
  std::memcpy(&open_.Awakening, tail_, 4);
}

void TTimeline::RecordActivityTime(TDateTime moment) {
  const int32_t day = TimelineDayOf(moment);
  if (day < FirstDay) FirstDay = day;
  const double x = day + (moment - std::floor(moment));
  // With no block open, a stored block of the same day is resumed if the moment is near enough:
  // after an end at 100.500, a moment at 100.505 is 7.2 minutes on and resumes it. The open block
  // is a copy; the stored one changes only when CloseActivityBlock merges the two.
  if (!HasOpenBlock()) {
    for (const TTimelineBlock& b : Day(day))
      if (b.Start - TimelineJoinDistance <= x && x <= b.End + TimelineJoinDistance) {
        open_ = b;
        std::memcpy(tail_, &b.Awakening, 4);
        break;
      }
    if (!HasOpenBlock()) return StartOpenBlock(x);
  }
  const double s = open_.Start, e = open_.End;
  if (s <= x && x <= e) return;
  if (x > e && x - e <= TimelineJoinDistance) {
    open_.End = static_cast<float>(x);
  } else if (x >= s || s - x > TimelineJoinDistance) {
    // Reached when the moment is more than 12 minutes after the end or before the start. Closing
    // must come first, since StartOpenBlock overwrites the open block.
    CloseActivityBlock();
    StartOpenBlock(x);
  } else {
    // A moment up to 12 minutes before the start, possible when the clock was set back, pulls the
    // start to it.
    open_.Start = static_cast<float>(x);
  }
}

void TTimeline::CloseActivityBlock() {
  if (!HasOpenBlock()) return;
  Modified = true;
  // The start alone decides the day, even for a block that ends after midnight.
  std::vector<TTimelineBlock>& blocks = GrowTo(DayOfValue(open_.Start));
  for (TTimelineBlock& b : blocks)
    if (open_.End + TimelineJoinDistance >= b.Start && open_.Start - TimelineJoinDistance <= b.End) {
      // A resumed block is widened in place; it never shrinks.
      b.Start = std::min(b.Start, open_.Start);
      b.End = std::max(b.End, open_.End);
      return;
    }
  // A day that already holds 255 blocks takes no more, and the open block is then dropped.
  if (blocks.size() < TimelineMaxDayBlocks) blocks.push_back(open_);
  open_ = TTimelineBlock{};
}

uint64_t TTimeline::NextVersion() {
  // Being local to the function, the counter is ready when the global Timeline takes its first
  // version during start-up. The first number given is 1, so 0 is never a version.
  static uint64_t last = 0;
  return ++last;
}

void TTimeline::Clear() {
  version_ = NextVersion();
  days_.clear();
  open_ = TTimelineBlock{};
  FirstDay = TimelineDayOf(Date());
}

bool TTimeline::Unreadable(const std::string& path) const {
  return !unreadable_.empty() && SameButCase(unreadable_, path);
}

void TTimeline::Load(const std::string& path) {
  Clear();
  Modified = false;
  unreadable_.clear();
  fs::path file = path;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    file = SleepFolder() / fs::path(path).filename();
    if (!fs::is_regular_file(file, ec)) return;
  }
  // Nothing is written inside a read-only collection, so its files are loaded without asking to
  // lift the protection.
  if (WriteProtected(file) && !InReadOnlyCollection(file)) {
    if (AskYesNoCancel("Remove read-only protection?\r\n" + file.string()) != mrYes || !ClearReadOnly(file.string())) {
      // Left protected: what it holds must not be replaced by an empty log.
      unreadable_ = file.string();
      return;
    }
  }
  FileName = file.string();
  std::string bytes;
  try {
    bytes = ReadWholeFile(file);
  } catch (const std::exception& e) {
    unreadable_ = FileName;
    ShowExceptionError("Cannot read timeline file " + FileName, e);
    return;
  }
  // Whole records are counted here and the remainder further down: 30 bytes make 2 records and a
  // tail of 6.
  const size_t records = bytes.size() / sizeof(TTimelineBlock);
  size_t damaged = 0;
  for (size_t i = 0; i < records; ++i) {
    TTimelineBlock b;
    std::memcpy(&b, bytes.data() + i * sizeof b, sizeof b);
    if (!Placeable(b)) {
      ++damaged;
      continue;
    }
    const int32_t day = DayOfValue(b.Start);
    std::vector<TTimelineBlock>& blocks = GrowTo(day);
    if (blocks.size() >= TimelineMaxDayBlocks) {
      ++damaged;
      continue;
    }
    // Clear has set FirstDay to today, so it ends as the earliest day with a block, or stays today
    // if no block is earlier.
    if (day < FirstDay) FirstDay = day;
    blocks.push_back(b);
  }
  const size_t tail = bytes.size() % sizeof(TTimelineBlock);
  if (damaged > 0 || tail > 0) {
    std::string text = "Error in timeline file " + FileName + ":";
    if (damaged > 0) text += "\r\n" + std::to_string(damaged) + " damaged blocks left out";
    if (tail > 0) text += "\r\n" + std::to_string(tail) + " bytes at the end left out";
    text += "\r\nThe file is kept as it is until the timeline is saved; the previous version then stays in the .~ti file.";
    ShowError(text);
  }
}

bool TTimeline::ReadOnly(const std::string& path) const { return InReadOnlyCollection(path); }

bool TTimeline::Save(const std::string& path) {
  if (Unreadable(path)) {
    ShowError("Cannot save timeline file\r\n" + path + " could not be read; saving would lose what it holds");
    return false;
  }
  if (InReadOnlyCollection(path)) {
    ShowInformation("The timeline is not saved: the collection is open read-only.\r\n" + path +
                    "\r\nOpen the collection for learning or with full access to keep changes to its timeline.");
    return false;
  }
  try {
    std::error_code ec;
    // The backup comes before the replacement, so an exception here ends the save with the old
    // file still in place. The backup of log.tim is log.~ti.
    if (fs::exists(path, ec)) ReplaceFile(fs::path(path).replace_extension(".~ti"), ReadWholeFile(path));
    std::string bytes;
    for (int32_t day = std::max(FirstDay, 1); day <= DayCount(); ++day)
      for (const TTimelineBlock& b : days_[day - 1])
        bytes.append(reinterpret_cast<const char*>(&b), sizeof b);
    ReplaceFile(path, bytes);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save timeline file", e);
    return false;
  }
  FileName = path;
  Modified = false;
  return true;
}

// Expects e <= l. Touching ends count as a conflict: a stored block ending at 11.25 refuses a new
// one starting at 11.25. The third test finds a stored block lying wholly inside the new one,
// which the first two miss.
bool TTimeline::BlockConflicts(double e, double l) const {
  // Every day the new block can meet: the day before (a block crossing
  // midnight into it) to the day it ends on; an empty day between them does
  // not end the search.
  for (int32_t day = DayOfValue(e) - 1; day <= DayOfValue(l); ++day)
    for (const TTimelineBlock& b : Day(day))
      if ((b.Start <= e && e <= b.End) || (b.Start <= l && l <= b.End) || (e <= b.Start && b.Start <= l)) return true;
  return false;
}

TAddBlockResult TTimeline::AddBlock(double t1, double t2) {
  if (t1 == t2) return TAddBlockResult::SamePoint;
  const double e = std::min(t1, t2), l = std::max(t1, t2);
  if (BlockConflicts(e, l)) return TAddBlockResult::Conflict;
  // A span of 0.7 days is 16.8 hours and is refused; 0.5 days is 12 hours and passes.
  if ((l - e) * 24 > 16) return TAddBlockResult::TooLong;
  const int32_t day = DayOfValue(e);
  // Tested before GrowTo, so a refused block does not lengthen the timeline. A day outside
  // 1..65535 is answered with DayFull as well.
  if (day < 1 || day > TimelineLastDay || Day(day).size() >= TimelineMaxDayBlocks) return TAddBlockResult::DayFull;
  TTimelineBlock b;
  b.Start = static_cast<float>(e);
  b.End = static_cast<float>(l);
  // Blocks are appended, so a day's list follows the order of adding, not of time, and the chart's
  // Next and Previous step through it in that order.
  GrowTo(day).push_back(b);
  Modified = true;
  return TAddBlockResult::Added;
}

// The index is not checked and must exist. Later blocks of the day move down by one, so an index
// kept by a caller may then mean another block.
void TTimeline::DeleteBlock(int32_t day, size_t index) {
  std::vector<TTimelineBlock>& blocks = days_.at(day - 1);
  blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(index));
  Modified = true;
}

void TTimeline::SetAwakening(int32_t day, size_t index, uint8_t mark) {
  BlockAt(day, index).Awakening = mark;
  Modified = true;
}

void TTimeline::SetRetirement(int32_t day, size_t index, uint8_t mark) {
  BlockAt(day, index).Retirement = mark;
  Modified = true;
}

}  // namespace kv
