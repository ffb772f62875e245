/*
 * Keeps the elements' repetitions in one file of equal-sized records, where a chain runs from an
 * element's newest record back to its oldest through Next and the head stands in the element's
 * info. Record numbers start at 1 and 0 ends a chain. Reading turns a chain into a vector, oldest
 * first; the check sorts it and drops repeats, and a changed history is written back over the
 * records it came from. File access is nested: the call that opened the file is the one that
 * closes it. The rebuild copies the chains into a new file in three steps that share the marks in
 * reached_: gather strays, rebuild each element, export what is left.
 */
#include "collection/repetition_history.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "collection/repair_switch.h"
#include "foundation/clock.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/line_queue.h"
#include "foundation/file_ops.h"
#include "foundation/progress_box.h"
#include "foundation/rounding.h"
#include "foundation/stepwise_change.h"
#include "foundation/text_utils.h"
#include "platform/atomic_replace.h"
#include "platform/file_changes.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// The rebuild's marks of the records of the old file: reached by a chain of
// the element they name, or only by another element's chain (whose history
// drops them: they are put back into their own).
constexpr uint8_t ReachedByOwn = 255, ReachedByOther = 1;

// The mark only rises: a record its own element has reached stays at 255 when another chain runs
// into it later, so the order in which elements are followed does not matter.
void MarkReached(uint8_t& mark, const TRepetitionRecord& r, int32_t chainOf) {
  mark = r.Element == chainOf ? ReachedByOwn : std::max(mark, ReachedByOther);
}

// Repetition and lapse count together name a repetition. The callers add their own test of the
// dates, since the same pair may come back after a history is started afresh.
bool SameRepetition(const TRepetitionRecord& a, const TRepetitionRecord& b) {
  return a.Repetition == b.Repetition && a.Lapses == b.Lapses;
}

// A stray repeating a repetition the element's chain holds, graded, on
// another day contradicts its history (a record written over by another's):
// the history stands. Records of swapped chains never hold such a one.
void DropContradictingStrays(const TElementHistory& h, TElementHistory& strays) {
  std::erase_if(strays, [&](const TRepetitionRecord& r) {
    return std::any_of(h.begin(), h.end(), [&](const TRepetitionRecord& x) {
      // A match a day or less apart is no contradiction: it stays among the strays, and
      // MergeStrayRecords settles it as the same repetition.
      return x.Element == r.Element && SameRepetition(x, r) && std::abs(x.Date - r.Date) > 1 &&
             x.Grade != GradeUnknown && x.Grade != GradeNone;
    });
  });
}

// Writes a factor stored in thousandths as a plain decimal with no trailing zeros: 2000 gives "2",
// 1250 gives "1.25".
std::string ThousandthsText(uint16_t v) {
  std::string s = std::to_string(v / 1000);
  if (unsigned frac = v % 1000) {
    char digits[4];
    // Three digits with leading zeros keep the place value: 1050 has the fraction 50, written
    // "050" and cut to "05", so the text is "1.05" and not "1.5". The fraction is not zero here,
    // so the cutting loop stops before the text runs empty.
    std::snprintf(digits, sizeof digits, "%03u", frac);
    std::string d = digits;
    while (d.back() == '0') d.pop_back();
    s += "." + d;
  }
  return s;
}

// Empty text counts as no number whatever code the conversion returns, so an absent field and a
// malformed one look alike to the caller.
bool ParseNumber(const std::string& text, double& value) {
  int code = 0;
  ValDecimal(text, value, code);
  return code == 0 && !text.empty();
}

}  // namespace

// Works back from the present interval to the one before it, as the U-Factor is the ratio of the
// two. A first repetition has none and gives 0; a zero U-Factor or an exception shows a message
// and gives 0 too.
uint16_t PreviousInterval(const TItemInfo& info) {
  try {
    if (info.Repetitions <= 1) return 0;
    if (info.UFactor == 0) {
      ShowError("UFactor=0");
      return 0;
    }
    // The U-Factor is held in thousandths: an interval of 30 with a stored 2500 gives 30 / 2.5 =
    // 12.
    return CheckedNarrow<uint16_t>(RoundHalfEven(info.Interval / (info.UFactor / 1000.0)));
  } catch (const std::exception&) {
    ShowError("Error computing previous interval");
    return 0;
  }
}

// Factors are stored in thousandths, so 2.5 becomes 2500. Rounding instead of cutting keeps a
// product just under a whole number from losing a thousandth.
uint16_t StoredFactor(double factor) { return CheckedNarrow<uint16_t>(RoundHalfEven(factor * 1000)); }

// Keeps whole values from 1 to 95 and turns the rest, infinities and NaN included, into 0.
// Rounding comes before the range test: 95.4 is stored as 95, while 95.5 becomes 96 and so 0.
int8_t StoredForgettingIndex(double forgettingIndex) {
  const double fi = std::isfinite(forgettingIndex) ? RoundHalfEven(forgettingIndex) : 0;
  return fi < 1 || fi > 95 ? 0 : static_cast<int8_t>(fi);
}

namespace {
// The record of an item's last repetition as its info holds it, with no grade,
// U-Factor or chain link.
TRepetitionRecord CurrentStateRecord(int32_t element, const TItemInfo& info) {
  TRepetitionRecord r{};
  r.Element = element;
  r.Repetition = info.Repetitions;
  r.Lapses = info.Lapses;
  // A record holds the interval that led to its repetition, while the info holds the one that
  // follows it, so the value has to be worked back.
  r.Interval = PreviousInterval(info);
  r.Date = info.LastRepetition;
  r.AFactor = info.AFactor;
  r.ForgettingIndex = static_cast<int8_t>(info.ForgettingIndex);
  return r;
}
}  // namespace

TRepetitionHistory::TRepetitionHistory(ICollectionView& host) : host_(host) {}
TRepetitionHistory::~TRepetitionHistory() = default;

std::string TRepetitionHistory::Path() { return host_.CollectionFile("info\\RepHist.dat"); }

// ---- the file -----------------------------------------------------------------

void TRepetitionHistory::OpenRepHist(bool& opened) {
  // Comes back true only for the call that did the opening. A nested caller gets false, and its
  // CloseRepHist(false) leaves the file open for the outer one. After a failure both flags stay
  // false and the reads throw.
  opened = false;
  if (open_) return;
  try {
    const std::string path = Path();
    std::error_code ec;
    if (fs::exists(path, ec))
      file_.Open(path);
    else if (!host_.IsReadOnly())
      file_.Create(path);
    // A read-only collection without the file reads as an empty history.
    open_ = true;
    opened = true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot open RepHist.dat", e);
  }
}

// The state is cleared before the file is closed, so a failing close does not leave the history
// marked open. The inner test is for a read-only collection with no file, where open_ is set but
// file_ is not open.
void TRepetitionHistory::CloseRepHist(bool opened) {
  if (!opened || !open_) return;
  open_ = false;
  try {
    if (file_.IsOpen()) file_.Close();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot close RepHist.dat", e);
  }
}

// With no file open the count is 0, so every head lies beyond the end and the history reads as
// empty.
int64_t TRepetitionHistory::RecordCount() const { return file_.IsOpen() ? file_.RecordCount() : 0; }

TRepetitionRecord TRepetitionHistory::StoredRecord(int64_t n) {
  TRepHistGuard guard(*this);
  return ReadRecord(n);
}

std::vector<TRepetitionRecord> TRepetitionHistory::StoredRecords(std::span<const int64_t> numbers) {
  TRepHistGuard guard(*this);
  if (!file_.IsOpen()) throw std::runtime_error("RepHist.dat is not open");
  // A copy is lowered by one because file_ counts its records from 0 and the history from 1.
  std::vector<int64_t> indices(numbers.begin(), numbers.end());
  for (int64_t& i : indices) --i;
  return file_.ReadScattered(indices);
}

// Reads record n, counted from 1. During a rebuild it answers from readBlock_, which writes do not
// refresh: nothing may write to the old file while rebuilding_ is set. The new records go to a
// file of their own.
TRepetitionRecord TRepetitionHistory::ReadRecord(int64_t n) {
  TRepetitionRecord r;
  if (!file_.IsOpen()) throw std::runtime_error("RepHist.dat is not open");
  if (rebuilding_ && n >= 1 && n <= file_.RecordCount()) {
    constexpr int64_t block = 256;
    const int64_t i = n - 1;
    // When the rebuild holds the whole file, the block starts at 0 and covers every record, so
    // this test never asks for a refill.
    if (i < readBlockFirst_ || i >= readBlockFirst_ + static_cast<int64_t>(readBlock_.size())) {
      // Blocks start at multiples of 256: record 600 has index 599 and brings in the indices 512
      // to 767, or fewer at the end of the file.
      readBlockFirst_ = i / block * block;
      readBlock_.resize(static_cast<size_t>(std::min(block, file_.RecordCount() - readBlockFirst_)));
      file_.ReadRange(readBlockFirst_, static_cast<int64_t>(readBlock_.size()), readBlock_.data());
    }
    return readBlock_[static_cast<size_t>(i - readBlockFirst_)];
  }
  r = file_.Read(n - 1);
  return r;
}

// The number may be one past the last record, which is how AppendRecord and SaveElementHistory
// make the file grow. Access is checked on each write, so no path through here skips it.
void TRepetitionHistory::WriteRecord(int64_t n, const TRepetitionRecord& record) {
  host_.CheckWriteAccess(TWriteKind::Learning);
  if (!file_.IsOpen()) throw std::runtime_error("RepHist.dat is not open for writing");
  file_.Write(n - 1, record);
}

// Returns the number of the new record for use as a head or a Next link. The guard holds the file
// open from the count to the write, so the number still names the end when the record is written.
int32_t TRepetitionHistory::AppendRecord(const TRepetitionRecord& record) {
  TRepHistGuard guard(*this);
  const int64_t n = RecordCount() + 1;
  WriteRecord(n, record);
  return CheckedNarrow<int32_t>(n);
}

// Stores the record with the Next it came with and leaves head as it was on failure.
// AddRepetitionRecord, by contrast, sets the link itself and passes exceptions on to its caller.
void TRepetitionHistory::AppendRepetitionRecord(TRepetitionRecord record, int32_t& head) {
  try {
    head = AppendRecord(record);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot access repetition history data", e);
  }
}

// Puts a new repetition in front of the chain. Only head is handed back: the caller has to store
// it in the element's info, or the record stays out of the history.
void TRepetitionHistory::AddRepetitionRecord(TRepetitionRecord record, int32_t& head) {
  TRepHistGuard guard(*this);
  // A record with repetition 3, or with a lapse, cannot be the first of its element, so an empty
  // chain means that earlier ones are gone.
  if (head == 0 && (record.Repetition > 1 || record.Lapses > 0)) {
    // The older part of the history is lost: keep at least the last known repetition.
    TItemInfo info = host_.GetItemInfo(record.Element);
    // The info has to hold the state before the new repetition at this point, because its counts
    // and its last date become the older record.
    AddLastRepetitionRecord(record.Element, info);
    head = info.HistoryHead;
  }
  // The former newest record, or 0, becomes the next one back. The link has to be set before the
  // record is written, as it is stored inside it.
  record.Next = head;
  head = AppendRecord(record);
}

// Makes a one-record history out of the element's present state. The new head goes into the info
// passed in and is not stored with the element. An element without repetitions has no last one to
// record.
void TRepetitionHistory::AddLastRepetitionRecord(int32_t element, TItemInfo& info) {
  if (info.Repetitions == 0) return;
  try {
    TRepetitionRecord r = CurrentStateRecord(element, info);
    // The info does not tell how the last repetition was graded, and the mark lets a graded record
    // of the same repetition take its place in the check or the merge.
    r.Grade = GradeUnknown;
    info.HistoryHead = AppendRecord(r);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot add last repetition history record", e);
  }
}

// ---- reading and verifying -----------------------------------------------------------

void TRepetitionHistory::CollectElementHistory(int32_t element, TElementHistory& history) {
  // The history is gathered but not checked: order and repeats are left as found. On an error the
  // message is shown and the history keeps what was read up to then.
  history.clear();
  try {
    Collect(element, history, host_.GetItemInfo(element));
  } catch (const std::exception& e) {
    ShowExceptionError("Error collecting history of repetitions for " + host_.ElementCaption(element), e);
  }
}

// The strict reading: the chain exactly as stored, oldest first, with no merging and without the
// present state. A pointer out of range, a foreign record or a circle throws, and history then
// holds a part in reverse order that is not to be used. Records the caller already has are passed
// in known, with First as the number of the first one.
void TRepetitionHistory::ReadStoredChain(int32_t element, int32_t head, TElementHistory& history,
                                         const TKnownHistoryRecords& known) {
  TRepHistGuard guard(*this);
  history.clear();
  const int64_t size = RecordCount();
  // A chain stands most often in consecutive records, each after the one
  // it leads to (as the repair and the compaction write it): the records
  // before one not read yet come with it in one read, where each record
  // was a system call. The repair's rebuild reads through its own larger
  // blocks, which hold the chain already.
  constexpr int64_t kWindow = 8;
  std::array<TRepetitionRecord, kWindow> window;
  int64_t windowFirst = 0, windowEnd = 0;  // records [windowFirst, windowEnd)
  const auto read = [&](int64_t p) {
    if (rebuilding_) return ReadRecord(p);
    if (p >= known.First && p < known.First + static_cast<int64_t>(known.Records.size()))
      return known.Records[static_cast<size_t>(p - known.First)];
    if (p < windowFirst || p >= windowEnd) {
      // The window ends at the record asked for: record 20 brings in 13 to 20, and record 3 only 1
      // to 3.
      windowFirst = std::max<int64_t>(p - kWindow + 1, 1);
      windowEnd = p + 1;
      file_.ReadRange(windowFirst - 1, windowEnd - windowFirst, window.data());
    }
    return window[static_cast<size_t>(p - windowFirst)];
  };
  for (int64_t p = head; p != 0;) {
    // No chain can hold more records than the file, so a longer one runs in a circle and is
    // refused instead of followed for ever.
    if (p < 0 || p > size || history.size() > static_cast<size_t>(size))
      throw std::runtime_error("Repetition history pointer beyond the file size: " + std::to_string(p));
    const TRepetitionRecord r = read(p);
    if (r.Element != element)
      throw std::runtime_error("Record " + std::to_string(p) + " belongs to element #" + std::to_string(r.Element));
    history.push_back(r);
    p = r.Next;
  }
  std::reverse(history.begin(), history.end());
}

// The lenient reading: it merges repeats, reports damage where it can and goes on, and ends with
// the element's present state. ReadStoredChain is the one to use where the records must come back
// unaltered.
void TRepetitionHistory::Collect(int32_t element, TElementHistory& history, const TItemInfo& info) {
  TRepHistGuard guard(*this);
  history.clear();
  const int64_t size = RecordCount();
  int64_t p = info.HistoryHead;
  if (p > size) {
    if (!host_.OlderStructure() && ProgressBox)
      ProgressBox->AddMessage("Records beyond file end at " + host_.ElementCaption(element), true);
    p = 0;
  }
  int count = 0;
  // A zero or negative link ends the chain. The bound ends a circular one, whose records add
  // nothing on the second round because they match entries already in the history.
  while (p > 0 && count < MaxHistoryChain) {
    const TRepetitionRecord r = ReadRecord(p);
    // Marks exist only during a rebuild, one for each record. The index is within them because p
    // is tested against the file size before it is followed.
    if (!reached_.empty()) MarkReached(reached_[p - 1], r, element);
    ++RecordsRead;
    ++count;
    // Another element's record in the chain: its repetitions would be
    // taken for this element's. The rebuild's pass (reached_) reports what
    // it finds itself.
    if (r.Element != element && !host_.OlderStructure() && reached_.empty())
      host_.ReportDamageMet("Record " + std::to_string(p) + " of the repetition history belongs to element #" +
                            std::to_string(r.Element) + "\n" + host_.ElementCaption(element) + "\n" + RunRepairLine);
    // The chain comes newest first, so each record goes in at the front and the history ends up
    // oldest first.
    InsertRepetitionRecord(history, 1, r);
    p = r.Next;
    if (p > size) {
      host_.ReportDamageMet("Repetition history pointer beyond the file size\n" + host_.ElementCaption(element) +
                            "\nPointer=" + std::to_string(p) + "\nFile size=" + std::to_string(size) + "\n" +
                            RunRepairLine);
      // Leaves without the present state: the history ends with the records read before the broken
      // link.
      return;
    }
  }
  AppendCurrentState(history, element, info);
}

void TRepetitionHistory::AppendCurrentState(TElementHistory& history, int32_t element, const TItemInfo& info) {
  // Only a memorized element has a repetition state of its own to add.
  if (info.Status != esMemorized) return;
  TRepetitionRecord r = CurrentStateRecord(element, info);
  // The info keeps the grade of the very first repetition alone, so repetition 1 without lapses is
  // the one case where the grade is known.
  r.Grade = info.Repetitions == 1 && info.Lapses == 0 ? info.FirstGrade : GradeUnknown;
  r.UFactor = info.UFactor;
  // When the newest stored record is already this repetition, the insertion finds it and adds no
  // second entry.
  InsertRepetitionRecord(history, history.size() + 1, r);
}

// Adds a record unless the history holds the same repetition at most one day away. Repetition 3 on
// day 100 takes in another repetition 3 with equal lapses on day 101, while one on day 102 becomes
// an entry of its own.
void TRepetitionHistory::InsertRepetitionRecord(TElementHistory& history, size_t position,
                                                const TRepetitionRecord& record) {
  for (TRepetitionRecord& h : history)
    if (std::abs(h.Date - record.Date) <= 1 && SameRepetition(h, record)) {
      // Grade bytes from 128 up are negative when read as signed and give way to the other
      // record's grade. The rest of the entry stays.
      if (static_cast<int8_t>(h.Grade) < 0) h.Grade = record.Grade;
      return;
    }
  // Positions count from 1. The clamp turns 0 into the front and a number too large into the end,
  // and keeps the subtraction below from wrapping round.
  position = std::clamp<size_t>(position, 1, history.size() + 1);
  history.insert(history.begin() + static_cast<ptrdiff_t>(position - 1), record);
}

// Positions count from 1 here too, and one outside the history is ignored.
void TRepetitionHistory::DeleteHistoryRecord(TElementHistory& history, size_t position) {
  if (position >= 1 && position <= history.size()) history.erase(history.begin() + static_cast<ptrdiff_t>(position - 1));
}

// Looks at the first entry alone; VerifyElementHistory is what drops foreign entries further on.
bool TRepetitionHistory::IsHistoryOf(const TElementHistory& history, int32_t element) {
  return !history.empty() && history.front().Element == element;
}

size_t TRepetitionHistory::HistoryInsertPosition(const TElementHistory& history, int32_t date) {
  if (history.empty()) return 1;
  for (size_t i = 0; i < history.size(); ++i)
    if (history[i].Date >= date) return i + 1;
  return history.size();
}

std::string TRepetitionHistory::DateText(int32_t day) { return host_.DayToString(day); }

// Rates how well record a follows record b, from days, interval, repetition number and lapses.
// Take b as repetition 2 on day 100 and a as repetition 3 on day 120 with interval 20 and equal
// lapses: the parts are 1, 2, 2 and 2, and (3 + 6 + 6 + 2) / 10 gives 1.7. The reverse order of
// such a pair scores close to 0. A null pointer stands for the end of the history.
double TRepetitionHistory::SuccessionScore(const TRepetitionRecord* a, const TRepetitionRecord* b) {
  try {
    if (!a) return 1;
    if (!b) return a->Repetition == 0 && a->Lapses == 0 ? 2 : 1;
    const int gap = a->Date - b->Date;
    const int r = a->Repetition - b->Repetition;
    const double d = gap < -1 ? 0 : gap == -1 ? 0.2 : gap == 0 ? 0.5 : gap == 1 ? 0.7 : 1;
    double i = 0;
    // An interval of 0 is unknown and earns nothing. One that matches the days between the dates
    // earns 2, and one a day off 0.6.
    if (a->Interval != 0) {
      const int diff = a->Interval - gap;
      i = diff == 0 ? 2 : std::abs(diff) == 1 ? 0.6 : 0;
    }
    // A later condition may overrule an earlier one, so their order matters. Repetition 1 with one
    // lapse after repetition 5 with none first gets 1 for the added lapse, then 2 for being
    // exactly the expected restart.
    double rep = 0;
    if (r == 1 && a->Lapses == b->Lapses) rep = 2;
    if (r > 1) rep = 0.6;
    if (r < 0 && a->Lapses > b->Lapses) rep = 1;
    if (r < 0 && a->Lapses == b->Lapses + 1 && a->Repetition == 1) rep = 2;
    if (r < 0 && a->Lapses == 0 && a->Repetition == 1) rep = 0.7;
    const double l = a->Lapses > b->Lapses ? 0.8 : (a->Lapses == b->Lapses && r == 1) ? 2 : 0;
    return (3 * d + 3 * i + 3 * rep + l) / 10;
  } catch (const std::exception&) {
    ShowError("Error determining succession of repetitions\n" + host_.ElementCaption(firstElement_));
    return 0.5;
  }
}

// Compares the three joints around the pair in both orders: f-c-n-g as it stands and f-n-c-g after
// a swap. Needs an entry at i + 1; the outer neighbours may be absent.
bool TRepetitionHistory::SwapImprovesSuccession(const TElementHistory& h, size_t i) {
  const TRepetitionRecord* f = i > 0 ? &h[i - 1] : nullptr;
  const TRepetitionRecord* c = &h[i];
  const TRepetitionRecord* n = &h[i + 1];
  const TRepetitionRecord* g = i + 2 < h.size() ? &h[i + 2] : nullptr;
  const double present = SuccessionScore(c, f) + SuccessionScore(n, c) + SuccessionScore(g, n);
  const double swapped = SuccessionScore(n, f) + SuccessionScore(c, n) + SuccessionScore(g, c);
  // A tie keeps the present order, so a pair with equal scores is not swapped to and fro.
  return swapped > present;
}

// Judges the pair at i and i + 1. The one thing it changes itself is a missing interval; swaps and
// drops are only named in the result and carried out by VerifyElementHistory.
TRepetitionHistory::TAction TRepetitionHistory::CheckSuccession(TElementHistory& h, size_t i) {
  TAction action = TAction::Keep;
  try {
    TRepetitionRecord& c = h[i];
    TRepetitionRecord& n = h[i + 1];
    // Repetition 1 without lapses has no interval before it, so its 0 is left alone. For the
    // others the days since the entry before are filled in: days 100 and 112 give 12.
    if (n.Interval == 0 && (n.Repetition > 1 || n.Lapses > 0)) {
      int d = n.Date - c.Date;
      if (d < 0) d = 1;
      // A gap of 0 days leaves the interval unknown; counting it as a change
      // would repeat the pass for ever.
      if (d != 0) {
        n.Interval = static_cast<uint16_t>(d);
        ShowInformation("Interval changed from zero to " + std::to_string(d) + "\nRepetition date=" + DateText(n.Date));
        action = TAction::IntervalFilled;
      }
    }
    // Two or more days apart in the right order needs no scoring, and two or more in the wrong
    // order is always swapped. Only records within a day of each other go on to the tests below,
    // where the dates alone do not settle the order.
    if (c.Date < n.Date - 1) return action;
    if (c.Date > n.Date + 1) return TAction::Swap;
    // Of two records of the same repetition, an ungraded first one goes; otherwise the second
    // does.
    if (SameRepetition(c, n)) return c.Grade == GradeUnknown || c.Grade == GradeNone ? TAction::DropC : TAction::DropN;
    if (SwapImprovesSuccession(h, i)) return TAction::Swap;
  } catch (const std::exception& e) {
    ShowExceptionError("Error swaping repetition records", e);
  }
  return action;
}

// Goes over neighbouring pairs as a bubble sort does, until a pass finds nothing to do. Sets
// changed when the history no longer matches what was passed in, which tells the caller that the
// stored chain needs writing back.
void TRepetitionHistory::VerifyElementHistory(TElementHistory& h, int32_t element, bool& changed) {
  changed = false;
  if (h.empty()) return;
  try {
    // Named only when a message needs it: a caption is a registry lookup.
    firstElement_ = h.front().Element;
    // Each unclean pass sorts or shortens the history; the bound only guards
    // against a pair of records whose order the scores cannot settle.
    for (int pass = 0; pass < 1000; ++pass) {
      bool clean = true;
      size_t i = 0;
      while (i < h.size()) {
        if (h[i].Element != element) {
          if (!host_.OlderStructure())
            ShowError("Wrong element in repetition history\nFound: " + host_.ElementCaption(h[i].Element) +
                      "\nExpected: " + host_.ElementCaption(element));
          h.erase(h.begin() + static_cast<ptrdiff_t>(i));
          clean = false;
          // The erased entry's follower now stands at i, so the index must not move.
          continue;
        }
        // The last entry has no partner, but it had to pass the element test above first.
        if (i + 1 >= h.size()) break;
        if (SameRepetition(h[i], h[i + 1]) && std::abs(h[i].Date - h[i + 1].Date) == 1) {
          // The earlier day stands: of the same repetition on days 200 and 201, the record of day
          // 201 is dropped.
          const size_t later = h[i].Date > h[i + 1].Date ? i : i + 1;
          const size_t earlier = later == i ? i + 1 : i;
          ShowInformation("Ignoring record of backwardly rescheduled repetition\nFrom " + DateText(h[later].Date) +
                          " to " + DateText(h[earlier].Date) + "\n" + host_.ElementCaption(element));
          h.erase(h.begin() + static_cast<ptrdiff_t>(later));
          // Set directly, without asking for another pass: the entry kept is compared with its new
          // neighbour right below.
          changed = true;
          if (i + 1 >= h.size()) break;
        }
        switch (CheckSuccession(h, i)) {
          case TAction::Keep: break;
          case TAction::IntervalFilled: clean = false; break;
          case TAction::Swap:
            std::swap(h[i], h[i + 1]);
            clean = false;
            break;
          case TAction::DropC:
            h.erase(h.begin() + static_cast<ptrdiff_t>(i));
            clean = false;
            break;
          case TAction::DropN:
            h.erase(h.begin() + static_cast<ptrdiff_t>(i + 1));
            clean = false;
            break;
        }
        // The index moves on even after a swap or a drop. The pair formed by it is looked at in
        // the next pass, which the cleared clean flag brings about.
        ++i;
      }
      if (clean) break;
      changed = true;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot correct repetition history", e);
  }
}

void TRepetitionHistory::LoadElementHistory(int32_t element, TElementHistory& history, int32_t& head) {
  LoadElementHistory(element, nullptr, history, head);
}

// Reads, checks and, where the check changed something, writes the history back, so a call that
// looks like a read may write to the collection. An info the caller already has saves the lookup,
// but it must be the element's current one, since its head is the one followed.
void TRepetitionHistory::LoadElementHistory(int32_t element, const TItemInfo* known, TElementHistory& history,
                                            int32_t& head) {
  history.clear();
  try {
    TRepHistGuard guard(*this);
    const TItemInfo info = known ? *known : host_.GetItemInfo(element);
    head = info.HistoryHead;
    Collect(element, history, info);
    bool changed = false;
    VerifyElementHistory(history, element, changed);
    if (!changed) return;
    // While a repair runs the error is only reported: the rebuild writes its corrected chains to
    // the new file itself.
    if (RepairRunning || rebuilding_) {
      ShowError("Errors found in repetition history\n   " + host_.ElementCaption(element));
      return;
    }
    // A read-only collection is corrected in memory only.
    if (host_.IsReadOnly()) return;
    ShowInformation("Updating erroneous repetition history\n   " + host_.ElementCaption(element));
    if (!history.empty()) {
      SaveElementHistory(history);
      // Saving may have moved the head, and it stores the new one in the element's info, so it is
      // read back from there.
      head = host_.GetItemInfo(element).HistoryHead;
    } else {
      // The check left no entry. The records are released and the info's head is cleared, so that
      // it does not lead to a blank record. The deletion moves its argument along the chain, hence
      // the copy.
      int32_t h = head;
      DeleteElementHistory(element, h);
      TItemInfo cleared = host_.GetItemInfo(element);
      cleared.HistoryHead = 0;
      host_.SetItemInfo(element, cleared);
      head = 0;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error collecting history of repetitions for " + host_.ElementCaption(element), e);
  }
}

// ---- writing ----------------------------------------------------------------------

void TRepetitionHistory::SaveElementHistory(TElementHistory& history) {
  // Writes the history over its own stored chain, newest entry first. With 9, 5, 2 stored, four
  // entries take 9, 5 and 2 and one new record at the end of the file; two entries take 9 and 5,
  // the link of 5 becomes 0 and record 2 is blanked. The element is taken from the first entry.
  if (history.empty()) {
    ShowError("Cannot save empty element history");
    return;
  }
  const int32_t element = history.front().Element;
  if (element == 0) {
    ShowError("ElementNo=0 in SaveElementHistory");
    return;
  }
  try {
    TRepHistGuard guard(*this);
    bool changed = false;
    VerifyElementHistory(history, element, changed);
    // Counted after the check, which may have dropped entries.
    const size_t length = history.size();
    TItemInfo info = host_.GetItemInfo(element);
    const int32_t oldHead = info.HistoryHead;
    std::set<int64_t> visited;  // a circular stored chain ends where it returns

    // A stored record this chain may reuse: within the file, of this
    // element, not yet written by this save. A record of another element
    // ends the reuse (reported) and what remains is appended.
    auto reusable = [&](int64_t p) {
      // The count is asked for each time because the file grows during the save.
      if (p <= 0 || p > RecordCount() || visited.count(p)) return false;
      const TRepetitionRecord r = ReadRecord(p);
      if (r.Element == element) return true;
      if (r.Element != 0 && !host_.OlderStructure())
        ShowError("Erroneous repetition history record found\n   Writing " + host_.ElementCaption(element) +
                  "\n   Overwriting " + host_.ElementCaption(r.Element));
      return false;
    };

    constexpr int64_t New = 0;  // the entry goes to the end of the file
    // An unusable old head means the whole history is appended as a new chain.
    int64_t cur = reusable(oldHead) ? oldHead : New;
    for (size_t k = 1;; ++k) {
      TRepetitionRecord stored{};
      if (cur == New) {
        if (k > length) break;
        cur = RecordCount() + 1;
      } else {
        stored = ReadRecord(cur);
      }
      // Entered before the next link is tested, so a record linking to itself counts as used and
      // the chain goes on at the end of the file.
      visited.insert(cur);
      // Taken from the stored record before it is overwritten. An appended record starts out
      // blank, so after the first one all further entries are appended.
      const int64_t next = reusable(stored.Next) ? stored.Next : New;
      TRepetitionRecord out;
      if (k <= length) {
        // Step k writes entry length - k: with four entries, step 1 writes index 3 and step 4
        // writes index 0.
        out = history[length - k];  // newest first
        if (k == length) {
          out.Next = 0;
        } else if (next != New) {
          out.Next = CheckedNarrow<int32_t>(next);
        } else {
          // The next entry is appended: right behind this record when this
          // one is appended too.
          const int64_t end = RecordCount() + 1;
          // With 50 records in the file, a reused record 9 whose follower is new links to 51. When
          // 51 itself is being appended the count is still 50, so its follower is 52.
          out.Next = CheckedNarrow<int32_t>(end == cur ? end + 1 : end);
        }
      } else {
        out = stored;  // surplus of the stored chain: released
        out.Element = 0;
        out.Next = 0;
      }
      if (k == 1) info.HistoryHead = CheckedNarrow<int32_t>(cur);
      WriteRecord(cur, out);
      ++RecordsWritten;
      // Both have to run out: the entries to write and the stored records to reuse or blank.
      if (k >= length && next == New) break;
      cur = next;
    }
    // The info is stored last, once the records it leads to are written, and only if the head has
    // moved.
    if (info.HistoryHead != oldHead) host_.SetItemInfo(element, info);
  } catch (const std::exception& e) {
    ShowExceptionError("Error saving repetition history\n" + host_.ElementCaption(element), e);
  }
}

// Blanks the chain record by record and moves head along with it, so that head ends at 0 when the
// whole chain is gone.
void TRepetitionHistory::DeleteElementHistory(int32_t element, int32_t& head) {
  try {
    TRepHistGuard guard(*this);
    for (;;) {
      if (head <= 0 || head > RecordCount()) {
        head = 0;
        break;
      }
      const TRepetitionRecord r = ReadRecord(head);
      // A record of another element ends the deletion untouched, and head stays pointing at it.
      if (r.Element != element) {
        if (!host_.OlderStructure())
          ShowError("Wrong repetition history record found\n   Writing " + host_.ElementCaption(element) +
                    "\n   Overwriting " + host_.ElementCaption(r.Element));
        break;
      }
      // The link has to be taken before the record is blanked, as it is lost with it.
      const int32_t next = r.Next;
      WriteRecord(head, TRepetitionRecord{});
      head = next;
    }
  } catch (const std::exception& e) {
    StepFailed("Error deleting repetition history of " + host_.ElementCaption(element), e);
  }
}

void TRepetitionHistory::EraseRepHist() {
  try {
    // Access is checked before anything is closed, so a refusal leaves the history as it was.
    host_.CheckWriteAccess(TWriteKind::Learning);
    if (open_) {
      // With the flag cleared, an outer caller's CloseRepHist finds nothing left to close.
      open_ = false;
      if (file_.IsOpen()) file_.Close();
    }
    std::error_code ec;
    RemoveFile(Path(), ec);
    if (ec) throw std::runtime_error(ec.message());
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot erase RepHist.dat file", e);
  }
}

// ---- text lines -------------------------------------------------------------------

std::string TRepetitionHistory::RepetitionRecordToText(const TRepetitionRecord& r) {
  try {
    std::string date = "0";
    // Day 0 means no date and is written as a bare "0".
    if (r.Date != 0) {
      int y, m, d;
      DecodeDate(host_.DayToDate(r.Date), y, m, d);
      char buf[16];
      std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", d, m, y % 100);
      date = buf;
    }
    const std::string grade = r.Grade == GradeUnknown || r.Grade == GradeNone ? "?" : std::to_string(r.Grade);
    // The order of the fields and the single spaces are part of the format: TextToRepetitionRecord
    // finds the values by position. A change here needs the same change there.
    return "Rep=" + std::to_string(r.Repetition) + " Date=" + date + " Int=" + std::to_string(r.Interval) +
           " Grade=" + grade + " Laps=" + std::to_string(r.Lapses) + " ElNo=" + std::to_string(r.Element) +
           " AFactor=" + ThousandthsText(r.AFactor) + " UFactor=" + ThousandthsText(r.UFactor) +
           " FI=" + std::to_string(r.ForgettingIndex);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot export repetition history record", e);
    return {};
  }
}

// The reverse of RepetitionRecordToText. A field that cannot be read shows a message and ends the
// conversion, and the record comes back with the fields set up to then.
TRepetitionRecord TRepetitionHistory::TextToRepetitionRecord(const std::string& text) {
  TRepetitionRecord r{};
  try {
    std::string rest = text;
    // The lengths of "Rep=", "Date=", "Int=", "Grade=", "Laps=", "ElNo=", "AFactor=", "UFactor="
    // and "FI=". That many characters are cut from each token without comparing them, so "Grade=4"
    // leaves "4". A shorter token leaves an empty value.
    static constexpr size_t keyLengths[9] = {4, 5, 4, 6, 5, 5, 8, 8, 3};
    std::string v[9];
    for (int i = 0; i < 9; ++i) {
      std::string token;
      CutFirstToken(rest, ' ', token);
      v[i] = token.size() >= keyLengths[i] ? token.substr(keyLengths[i]) : std::string();
    }
    auto integer = [](const std::string& s) -> long long {
      size_t used = 0;
      const long long n = std::stoll(s, &used);
      // The conversion stops at the first character that is no digit, so the length used is
      // compared to refuse text such as "12x".
      if (used != s.size()) throw std::invalid_argument("'" + s + "' is not a valid integer value");
      return n;
    };
    r.Repetition = CheckedNarrow<uint8_t>(integer(v[0]));
    r.Interval = CheckedNarrow<uint16_t>(integer(v[2]));
    double g = 0;
    // The "?" written for an ungraded repetition is no number and becomes GradeUnknown again.
    r.Grade = ParseNumber(v[3], g) ? CheckedNarrow<uint8_t>(static_cast<long long>(g)) : GradeUnknown;
    r.Lapses = CheckedNarrow<uint8_t>(integer(v[4]));
    r.Element = CheckedNarrow<int32_t>(integer(v[5]));
    double a = 0;
    if (!ParseNumber(v[6], a)) throw std::invalid_argument("'" + v[6] + "' is not a valid A-Factor");
    r.AFactor = CheckedNarrow<uint16_t>(RoundHalfEven(a * 1000));
    double u = 0;
    // U-Factor and forgetting index may be absent and then stay 0, while an unreadable A-Factor
    // above is an error.
    if (ParseNumber(v[7], u)) r.UFactor = CheckedNarrow<uint16_t>(RoundHalfEven(u * 1000));
    double fi = 0;
    if (ParseNumber(v[8], fi)) r.ForgettingIndex = CheckedNarrow<int8_t>(RoundHalfEven(fi));
    // Read last because the date conversion also takes the element number, set above.
    r.Date = CheckedNarrow<int16_t>(host_.DateTextToDay(v[1], r.Element));
  } catch (const std::exception& e) {
    ShowExceptionError("Error converting text to repetition history record", e);
  }
  return r;
}

// Adds one line for each entry, oldest first, to what the list already holds. The entries come
// from the reading for use, so a memorized element's present state is among them.
void TRepetitionHistory::WriteRepetitionHistoryList(int32_t element, std::vector<std::string>& list) {
  try {
    TRepHistGuard guard(*this);
    TElementHistory h;
    CollectElementHistory(element, h);
    for (const TRepetitionRecord& r : h) list.push_back(RepetitionRecordToText(r));
  } catch (const std::exception& e) {
    ShowExceptionError("Error converting repetition history to text at element #" + std::to_string(element), e);
  }
}

// The start of another element ends the history as well, so a list without its end line does not
// run on into the next element's records.
bool IsRepetitionHistoryEnd(const std::string& line) {
  return line.find("End RepHist #") != std::string::npos || line.find("End Element #") != std::string::npos ||
         line.find("Begin Element #") != std::string::npos;
}

void TRepetitionHistory::ReadRepetitionHistoryList(std::vector<std::string>& list, TElementHistory& history) {
  history.clear();
  // The lines read leave the list at once (see line_queue.h).
  TLineQueue lines(list);
  try {
    while (!lines.Empty()) {
      const std::string line = lines.Pop();
      // The end line is taken off the list together with the records.
      if (IsRepetitionHistoryEnd(line)) break;
      // A line without all three keys is passed over, so headings and blank lines do no harm.
      if (line.find("Rep=") != std::string::npos && line.find("Date=") != std::string::npos &&
          line.find("Int=") != std::string::npos)
        history.push_back(TextToRepetitionRecord(line));
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error reading repetition history list", e);
  }
}

// Changes the entries in memory alone; the stored chain keeps its element numbers until the
// history is saved.
void TRepetitionHistory::RenumberRepetitionHistory(TElementHistory& history, int32_t oldElement, int32_t newElement) {
  if (history.empty() || oldElement == newElement) return;
  for (TRepetitionRecord& r : history) {
    if (r.Element != oldElement) {
      ShowError("Wrong repetition history\nElement expected: " + std::to_string(oldElement) +
                "\nElement found: " + std::to_string(r.Element) + "\nRenumbering to: " + std::to_string(newElement));
      return;
    }
    r.Element = newElement;
  }
}

// ---- services -----------------------------------------------------------------------

bool TRepetitionHistory::FindRepetitionOnDay(int32_t element, int32_t day, bool& first) {
  // Answers whether the element was repeated on the given day and whether that was its first
  // repetition. It goes through LoadElementHistory, so a faulty history is corrected in the
  // collection on the way.
  first = false;
  TElementHistory h;
  int32_t head = 0;
  LoadElementHistory(element, h, head);
  for (const TRepetitionRecord& r : h) {
    if (r.Date == day) {
      first = r.Repetition == 1 && r.Lapses == 0;
      return true;
    }
    // An interval points back to the repetition before: a record of day 120 with interval 20 tells
    // of one on day 100 even if that has no record. It was the first if the present record is
    // repetition 2 without lapses.
    if (r.Date - r.Interval == day) {
      first = r.Repetition == 2 && r.Lapses == 0;
      return true;
    }
  }
  return false;
}

double TRepetitionHistory::InspectElementHistory(int32_t element, int32_t& graded, double& firstReview,
                                                 double& lastOutcome) {
  // The share of passed repetitions expected from the measured forgetting index, 0.9 for an index
  // of 10. It is returned only when the history cannot be inspected.
  double result = 1 - host_.MeasuredForgettingIndex() / 100;
  firstReview = -1;
  lastOutcome = -1;
  try {
    TElementHistory h;
    CollectElementHistory(element, h);
    graded = 0;
    int32_t passes = 0;
    for (size_t i = 0; i < h.size(); ++i) {
      const TRepetitionRecord& r = h[i];
      // Grades 0 to 5 count, and 3 or more is a pass. Three passes in four graded repetitions give
      // 0.75, and ungraded records change neither number.
      if (r.Grade <= 5) {
        ++graded;
        if (r.Grade >= 3) ++passes;
      }
      // Reaching repetition 2 without a lapse means the first review succeeded; being back at
      // repetition 1 with one lapse means it failed. With neither in the history the value stays
      // -1.
      if (r.Repetition == 2 && r.Lapses == 0) firstReview = 1;
      if (r.Repetition == 1 && r.Lapses == 1) firstReview = 0;
      // Read as signed, so that a grade byte from 128 up does not pass for a high grade.
      if (i + 1 == h.size()) lastOutcome = static_cast<int8_t>(r.Grade) >= 3 ? 1 : 0;
    }
    result = graded == 0 ? 0 : static_cast<double>(passes) / graded;
  } catch (const std::exception& e) {
    ShowExceptionError("Error inspecting repetition history of " + host_.ElementCaption(element), e);
  }
  return result;
}

// ---- rebuild ---------------------------------------------------------------------------

namespace {
// Blocks of the rebuild's reads: element records, and the old history file,
// held whole up to a bound (20 bytes a record; 80 MB for 4,000,000, at most
// 320 MB). A larger file is read through the small window: slower, but the
// repair must not be the program that runs out of memory.
constexpr int32_t ElementBlock = 65536;
constexpr int64_t HistoryBlock = 65536;
constexpr int64_t HeldHistoryRecords = int64_t{1} << 24;
}  // namespace

// Records are collected and written 65536 at a time, so the last ones stay in memory until Flush
// is called.
void TRepetitionHistory::TRebuiltFile::Append(const TRepetitionRecord& record) {
  Pending.push_back(record);
  if (Pending.size() >= 65536) Flush();
}

// The pending records go right behind the last one written. It has to run once more before the
// file is closed, or the end of the history is lost.
void TRepetitionHistory::TRebuiltFile::Flush() {
  if (Pending.empty()) return;
  File.WriteRange(File.RecordCount(), static_cast<int64_t>(Pending.size()), Pending.data());
  Pending.clear();
}

// Writes one element's history to the new file and returns its new head, or 0 when there is
// nothing to keep. Strays are put back before the check, which then sorts them in with the rest.
// Needs GatherStrayRecords to have run.
int32_t TRepetitionHistory::RebuildElementHistory(int32_t element, const TItemInfo& info, TRebuiltFile& out) {
  const auto found = strays_.find(element);
  const bool strays = found != strays_.end();
  if (info.HistoryHead == 0 && !strays) return 0;
  TElementHistory h;
  bool changed = false;
  try {
    TRepHistGuard guard(*this);
    if (info.HistoryHead != 0) Collect(element, h, info);
    if (strays) {
      // A copy, since contradicting records are removed from it while strays_ stays as gathered.
      TElementHistory put = found->second;
      DropContradictingStrays(h, put);
      MergeStrayRecords(h, put);
      if (ProgressBox && !put.empty())
        ProgressBox->AddMessage("Stray repetition history records put back into the history of\n   " +
                                    host_.ElementCaption(element) + "\n   Records: " + std::to_string(put.size()),
                                true);
    }
    VerifyElementHistory(h, element, changed);
  } catch (const std::exception& e) {
    ShowExceptionError("Error collecting history of repetitions for " + host_.ElementCaption(element), e);
    // Keeps the code below from taking the chain for a sound one; what was collected up to the
    // error goes over.
    changed = true;
  }
  if (changed) {
    ShowError("Errors found in repetition history\n   " + host_.ElementCaption(element));
  } else if (!strays) {
    // A sound chain goes over as stored. Reading it for use merges records
    // a day apart and adds the element's present state: neither is
    // damage, and the repair keeps every repetition as it was made.
    TElementHistory stored;
    try {
      ReadStoredChain(element, info.HistoryHead, stored);
      if (stored.size() <= static_cast<size_t>(MaxHistoryChain)) h = std::move(stored);
    } catch (const std::exception&) {
      // Not readable as stored: the chain as read for use goes over.
    }
  }
  // Oldest first, so the record each one links to already has its number. If the new file holds 40
  // records, three entries become 41, 42 and 43 with the links 0, 41 and 42, and 43 is returned as
  // the head.
  int32_t previous = 0;
  for (TRepetitionRecord r : h) {
    r.Next = previous;
    out.Append(r);
    // The count has to include the records still pending, or the links would point at the wrong
    // ones.
    previous = CheckedNarrow<int32_t>(out.RecordCount());
  }
  return previous;
}

void TRepetitionHistory::ExportStrayRecords() {
  // Runs after the elements are rebuilt and looks at each record that no chain of its own element
  // reached.
  const int64_t count = RecordCount();
  const int32_t elements = host_.GetElementCount();
  std::ofstream report;
  std::string reportFile;
  int64_t free = 0;
  for (int64_t p = 1; p <= count; ++p) {
    if (reached_[p - 1] == ReachedByOwn) continue;
    const TRepetitionRecord r = ReadRecord(p);
    if (r.Element == 0) {
      ++free;
      continue;
    }
    // Records of live elements went back into their histories: what is left
    // names a deleted element, or one the collection does not have, whose
    // records alone are exported.
    const bool exists = r.Element >= 1 && r.Element <= elements;
    const std::string caption = exists ? host_.ElementCaption(r.Element) : "Element #" + std::to_string(r.Element);
    if (exists) {
      // The number is within the collection, yet the record was not put back, so it belongs to a
      // deleted element: it is reported but not exported.
      ShowError("Non-empty repetition history of " + caption);
      continue;
    }
    const std::string line = RepetitionRecordToText(r);
    // The report is made when the first stray turns up, so a clean history leaves an earlier
    // report in place.
    if (!report.is_open()) {
      fs::create_directories(host_.CollectionFile("reports"));
      reportFile = host_.CollectionFile("reports\\StrayRepetitions.txt");
      // Opened as binary so that the line ends go out just as written below.
      report.open(reportFile, std::ios::binary | std::ios::trunc);
      if (!report) throw std::runtime_error("Cannot create " + reportFile);
      int y, m, d, hh, mm, ss, ms;
      const TDateTime now = Now();
      DecodeDate(now, y, m, d);
      DecodeTime(now, hh, mm, ss, ms);
      static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
      static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};
      char stamp[96];
      std::snprintf(stamp, sizeof stamp, "%s, %d %s %d, %02d:%02d:%02d", days[DayOfWeek(now) - 1], d, months[m - 1], y,
                    hh, mm, ss);
      report << "Repetition history backup\r\nCollection=" << host_.CollectionPath() << "\r\nDate=" << stamp
             << "\r\n"
             << std::string(15, '=') << " Stray repetition positions " << std::string(20, '=') << "\r\n";
    }
    if (ProgressBox) ProgressBox->AddMessage("Stray repetition history record\n   " + caption + "\n   " + line, true);
    report << "Stray " << caption << "\r\n" << line << "\r\n";
  }
  if (report.is_open()) {
    if (ProgressBox) ProgressBox->AddMessage("Storing stray repetition history records in: " + reportFile, false);
    report.close();
  }
  // Released records (a deleted element's, a shortened history's) hold no
  // repetition; the rebuilt file leaves them out.
  if (free > 0 && ProgressBox)
    ProgressBox->AddMessage(std::to_string(free) + " records of no element left out of the repetition history", false);
}

void TRepetitionHistory::GatherStrayRecords(int32_t elements) {
  // Works in two passes, because a record can be called stray only when all chains are marked: a
  // later element may still reach it.
  strays_.clear();
  const int64_t size = RecordCount();
  // The records every chain reaches, followed as Collect follows them; a
  // record reached only through another element's chain (records swapped,
  // element records swapped) is marked apart: its own history lost it.
  std::vector<TItemInfo> infos;
  // One entry more than there are elements, as their numbers start at 1.
  std::vector<bool> live(static_cast<size_t>(elements) + 1, false);
  for (int32_t first = 1; first <= elements; first += ElementBlock) {
    const int32_t count = std::min(ElementBlock, elements - first + 1);
    infos.resize(static_cast<size_t>(count));
    host_.GetItemInfoBlock(first, count, infos.data());
    for (int32_t i = 0; i < count; ++i) {
      const TItemInfo& info = infos[static_cast<size_t>(i)];
      // A deleted element is not live: its chain is not followed and its records are not put back.
      if (info.Status == esDeleted) continue;
      live[static_cast<size_t>(first + i)] = true;
      int64_t p = info.HistoryHead > size ? 0 : info.HistoryHead;
      for (int n = 0; p > 0 && n < MaxHistoryChain; ++n) {
        const TRepetitionRecord r = ReadRecord(p);
        MarkReached(reached_[static_cast<size_t>(p - 1)], r, first + i);
        p = r.Next;
        if (p > size) break;
      }
    }
  }
  // A record no chain of its own element reaches that names a live element
  // is that element's (a link cut or crossed by damage): it goes back into
  // its history, wherever the chains led.
  for (int64_t p = 1; p <= size; ++p) {
    if (reached_[static_cast<size_t>(p - 1)] == ReachedByOwn) continue;
    const TRepetitionRecord r = ReadRecord(p);
    if (r.Element < 1 || r.Element > elements || !live[static_cast<size_t>(r.Element)]) continue;
    // Collected in the order of the file; MergeStrayRecords sorts them by date.
    strays_[r.Element].push_back(r);
    // Marked as reached, so the export passes over a record that is going back into its history.
    reached_[static_cast<size_t>(p - 1)] = ReachedByOwn;
  }
}

void TRepetitionHistory::MergeStrayRecords(TElementHistory& h, TElementHistory strays) {
  // Records of the same day keep their order, which is that of the file.
  std::stable_sort(strays.begin(), strays.end(),
                   [](const TRepetitionRecord& a, const TRepetitionRecord& b) { return a.Date < b.Date; });
  for (const TRepetitionRecord& r : strays) {
    // A stored record takes the place of the one made up from the
    // element's present state (its grade unknown) for the same repetition.
    // Another element's records the chain led into go after this; one of
    // them may match a stray in all but the element.
    const auto same = std::find_if(h.begin(), h.end(), [&](const TRepetitionRecord& x) {
      return x.Element == r.Element && std::abs(x.Date - r.Date) <= 1 && SameRepetition(x, r);
    });
    if (same != h.end()) {
      // A graded entry stays and the stray is passed over, so a repetition does not appear twice.
      if (same->Grade == GradeUnknown || same->Grade == GradeNone) *same = r;
      continue;
    }
    // The record goes behind the entries of the same day. The search relies on the dates being in
    // order, and the check that follows sorts what is not.
    const auto after = std::upper_bound(h.begin(), h.end(), r.Date,
                                        [](int32_t date, const TRepetitionRecord& x) { return date < x.Date; });
    h.insert(after, r);
  }
}

// Writes all histories to a new file and notes in change the move and the heads that differ. The
// old file is only read. On a break or an error the change is abandoned and the collection keeps
// its old file and heads.
void TRepetitionHistory::RecoverRepetitionHistory(bool& cancelled, TRepairSwitch& change) {
  cancelled = false;
  const int32_t elements = host_.GetElementCount();
  std::unique_ptr<TProgressBox> ownBox;
  if (!ProgressBox) {
    ownBox = std::make_unique<TProgressBox>(true);
    ownBox->Start("Recovering repetition history", elements);
  }
  ProgressBox->AddMessage("Verifying repetition history", false);
  const std::string path = Path();
  const std::string newPath = host_.CollectionFile("info\\NewRepHist.dat");
  int64_t oldSize = 0, newSize = 0;
  bool opened = false;
  try {
    host_.CheckWriteAccess(TWriteKind::Learning);
    OpenRepHist(opened);
    if (!open_) return;
    rebuilding_ = true;
    const int64_t stored = RecordCount();
    // One mark for each record, 0 for not reached. Collect also takes a filled reached_ as the
    // sign that the rebuild does the reporting.
    reached_.assign(static_cast<size_t>(stored), 0);
    oldSize = stored * 20;
    // The old file is read once, front to back, and the chains are followed
    // in memory; a file too large to hold is read through the small window.
    if (stored <= HeldHistoryRecords) {
      readBlock_.resize(static_cast<size_t>(stored));
      readBlockFirst_ = 0;
      for (int64_t i = 0; i < stored; i += HistoryBlock)
        file_.ReadRange(i, std::min(HistoryBlock, stored - i), readBlock_.data() + i);
    }
    // Has to come before the elements are rebuilt, as each of them takes its strays from here.
    GatherStrayRecords(elements);
    // The new file replaces the old one, and the records get their new
    // heads, in one switch: noted before the file is made.
    change.Move(newPath, path);
    change.BeginStaging();
    TRebuiltFile out;
    out.File.Create(newPath);
    ProgressBox->SetReportText("Reviewing repetition history");
    std::vector<TItemInfo> infos;
    for (int32_t first = 1; first <= elements && !cancelled; first += ElementBlock) {
      const int32_t count = std::min(ElementBlock, elements - first + 1);
      infos.resize(static_cast<size_t>(count));
      host_.GetItemInfoBlock(first, count, infos.data());
      for (int32_t i = 0; i < count; ++i) {
        const int32_t n = first + i;
        // The break is asked for at every 300th element only; the outer loop stops on the same
        // flag.
        if (n % 300 == 0) {
          ProgressBox->ShowIncrement(21000);
          if (ProgressBox->Break()) {
            cancelled = true;
            break;
          }
        }
        const TItemInfo& info = infos[static_cast<size_t>(i)];
        // A deleted element's chain is left out of the new file and its head becomes 0.
        const int32_t head = info.Status == esDeleted ? 0 : RebuildElementHistory(n, info, out);
        // Only heads that changed are noted.
        if (head != info.HistoryHead)
          change.SetPointer({n, static_cast<uint8_t>(TPointerKind::HistoryHead), head, 0});
      }
    }
    if (!cancelled) {
      ProgressBox->SetReportText("Exporting stray repetition records");
      // Left until all elements are done and skipped on a break. An error while exporting also
      // leaves the old file in place.
      ExportStrayRecords();
    }
    // The last records may still be pending, and the new size is right only once they are written.
    out.Flush();
    newSize = out.RecordCount() * 20;
    out.File.Close();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot recover repetition history", e);
    cancelled = true;  // nothing is replaced
  }
  // Cleared on the error path as well: with marks or rebuilding_ left over, later reads would
  // answer from the old block and keep silent about foreign records.
  rebuilding_ = false;
  reached_.clear();
  reached_.shrink_to_fit();
  strays_.clear();
  // Swapping with an empty vector gives the memory back, which clear alone would not do.
  std::vector<TRepetitionRecord>().swap(readBlock_);
  readBlockFirst_ = 0;
  // The old file is closed before the new one can take its place.
  CloseRepHist(opened);
  if (cancelled) {
    change.Abandon();
    return;
  }
  ShowInformation("Repetition history compressed from " + FormatByteSize(oldSize) + " to " + FormatByteSize(newSize));
  ProgressBox->SetReportText("Updating ItemInfo with new repetition history pointers");
}

// Tells whether record n was added to the file but never became part of its element's history: the
// record is newer than the element's state and leads to the chain the element holds without being
// in it. In doubt the answer is false, which keeps the record. Takes no guard, so the caller has
// to hold the file open.
bool TRepetitionHistory::NeverTaken(int64_t n, const TRepetitionRecord& r, const TItemInfo& element) {
  if (element.Status == esDeleted) return true;
  // Newer: a later day, or the same day and further on in repetitions.
  const bool newer = r.Date > element.LastRepetition ||
                     (r.Date == element.LastRepetition &&
                      std::pair{r.Lapses, r.Repetition} > std::pair{element.Lapses, element.Repetitions});
  // Lapses are compared before repetitions: on the same day, repetition 1 with one lapse is newer
  // than repetition 4 with none. The element's head is in use whatever the dates say.
  if (!newer || n == element.HistoryHead) return false;
  const int64_t count = RecordCount();
  // Leads the chain the element holds (a head of 0 holds none)...
  int64_t p = r.Next;
  for (int steps = 0; p != element.HistoryHead; ++steps) {
    // Several such records may stand in a row: with the head at 30 and the links 41 to 40 to 30,
    // both 41 and 40 lead to it. A link out of range, a circle or a foreign record on the way
    // gives no proof.
    if (p < 1 || p > count || p == n || steps >= MaxHistoryChain) return false;
    const TRepetitionRecord link = ReadRecord(p);
    if (link.Element != r.Element) return false;
    p = link.Next;
  }
  // ...and is no part of it.
  p = element.HistoryHead;
  // The held chain is walked from its head, as a circular one could lead back to the record. A
  // foreign record ends the walk.
  for (int steps = 0; p >= 1 && p <= count && steps < MaxHistoryChain; ++steps) {
    if (p == n) return false;
    const TRepetitionRecord link = ReadRecord(p);
    if (link.Element != r.Element) break;
    p = link.Next;
  }
  return true;
}

// Gives up records no chain needs. Those at the end of the file are cut off and the others blanked
// in place, since moving a record would break the links to it.
void TRepetitionHistory::ReleaseRecords(std::vector<int64_t> numbers) {
  TRepHistGuard guard(*this);
  std::sort(numbers.begin(), numbers.end());
  int64_t end = RecordCount();
  // Sorted numbers let the end be peeled off: of 12, 49 and 50 in a file of 50, the last two go,
  // the file is cut to 48 and record 12 is blanked.
  while (!numbers.empty() && numbers.back() == end) {
    numbers.pop_back();
    --end;
  }
  // Truncating does not pass through WriteRecord, so access is checked here.
  host_.CheckWriteAccess(TWriteKind::Learning);
  if (end < RecordCount()) file_.Truncate(end);
  for (int64_t n : numbers)
    if (n >= 1 && n <= end) WriteRecord(n, TRepetitionRecord{});
}

void TRepetitionHistory::FileReplaced() {
  // A file held open by the collection is the old one now.
  if (open_ && file_.IsOpen()) file_.Open(Path());
}

// ---- interval fitting -------------------------------------------------------------------

void EstimateIntervalGrowth(uint16_t interval, uint16_t repetitions, double& factor, uint16_t& firstInterval) {
  // Finds a first interval and a constant growth that lead to the given interval in repetitions -
  // 1 steps. A single repetition shows no growth, so the interval is the first one and the factor
  // a fixed 1.5.
  if (repetitions <= 1) {
    firstInterval = interval;
    factor = 1.5;
    return;
  }
  // A threefold growth is assumed to choose the first interval, and the factor is then fitted to
  // the whole-day value: interval 90 at repetition 3 gives 90 / 9 = 10 and a factor of 3.
  const int64_t first = RoundHalfEven(interval / std::pow(3.0, repetitions - 1));
  // At least one day, which also keeps the division below from a zero: 4 days at repetition 4
  // would round to 0.
  firstInterval = static_cast<uint16_t>(std::max<int64_t>(first, 1));
  factor = std::pow(static_cast<double>(interval) / firstInterval, 1.0 / (repetitions - 1));
  // Intervals are not to shrink; an interval of 0 would otherwise give a factor of 0.
  if (factor < 1) factor = 1;
}

// Tries to place the repetitions made between two known states in the days between them, with
// growing intervals. Returns false when they do not fit; the output values are then not to be
// used.
bool FitRepetitionsBetween(uint16_t oldLastDay, uint16_t newLastDay, uint16_t oldRepetitions,
                           uint16_t newRepetitions, uint16_t oldLapses, uint16_t newLapses, double& factor,
                           uint16_t& firstInterval, uint16_t& gapInterval, uint16_t& interval) {
  // The days still to be filled; each interval placed is taken off. It also bounds interval, which
  // the caller gets back lowered: 60 days against a span of 10 become 40.
  int64_t span = static_cast<int64_t>(newLastDay) - oldLastDay;
  if (span < 0) {
    ShowError("New last repetitions is the same as old last repetition");
    return false;
  }
  // With no days between the states no interval fits in 4 spans.
  if (span == 0 ? interval > 0 : static_cast<double>(interval) / span > 4)
    interval = static_cast<uint16_t>(TruncToward0(4.0 * span));
  EstimateIntervalGrowth(interval, newRepetitions, factor, firstInterval);
  const int d = static_cast<int8_t>(newLapses - oldLapses);
  if (d > 1) {
    // Each lapse before the last one needs at least one first interval: three new lapses with a
    // first interval of 4 take 8 days.
    span -= static_cast<int64_t>(d - 1) * firstInterval;
    if (span < 0) return false;
  }
  int64_t cur = firstInterval;
  // With days 100 and 150, repetitions 1 and 3, no new lapse and interval 90, the intervals are 10
  // and 30: the span goes from 50 to 40 to 10 and they fit. With 35 days it would go to 25 and
  // then below zero.
  for (int i = 1; i < newRepetitions; ++i) {
    // A single new repetition without a lapse leaves one interval to place, and it has to be the
    // whole gap.
    if (i == oldRepetitions && i + 1 == newRepetitions && d == 0) cur = newLastDay - oldLastDay;
    // After a new lapse the count began again, so all intervals from the first on fall within the
    // span. Without one, only those after the old state do.
    if (d > 0 || i >= oldRepetitions) {
      span -= cur;
      if (span < 0) return false;
    }
    if (i == oldRepetitions && d == 0) gapInterval = static_cast<uint16_t>(std::min<int64_t>(cur, 65535));
    int64_t grown = TruncToward0(cur * factor);
    // Each interval is at least a day longer than the last: 1 day at a factor of 1.5 is cut back
    // to 1 and so becomes 2.
    if (grown == cur) ++grown;
    cur = grown;
  }
  // After a lapse the days left over lie between the old state and the first new lapse: with 30
  // days, one lapse and a single interval of 4 placed, the gap is 26.
  if (d > 0) gapInterval = static_cast<uint16_t>(std::min<int64_t>(span, 65535));
  return true;
}

}  // namespace kv
