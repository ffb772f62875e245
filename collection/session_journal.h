#pragma once
// The elements a session touched, so that the opening after it was cut off
// looks at them and not at the whole collection (session_recovery.h).
//
// While a collection is open for writing, info\session.jnl lists every
// element whose record the session writes: the first write of each element
// appends its number, before the record reaches the element file (a record
// held by a batch counts as written then). An element past the records the
// session began with is new, and touched without a note: only what it
// names while a batch holds its record is noted. A write that makes the record
// stop naming a member (a title, a comment, a template, or the component
// slot, whose members are read before the slot is given up) appends the
// members named before it: they may still count the element; while a batch
// holds the records, a write that makes it name a member appends that
// member too, since the member counts the element before the record reaches
// its file. So do a save
// of component data over its slot (the slot's members) and a change of a
// use by component data (the member), before they happen. So whatever a
// kill cuts off, an element whose record, slot or registry uses may
// disagree with the rest is listed, with the members it may be counted by.
// Against a kill the order of the writes is enough; against a power loss
// the periodic sync writes the journals before the other files.
//
// The first entry of an element holds its record as the session found it,
// and the journal begins with the collection record of then: the totals,
// averages and distributions are that record's, changed by what the
// touched elements became. It begins with the length of the pending queue
// then too, which held every pending element once: when the queue now
// holds as many untouched pending elements as there were less the touched
// ones pending then, none of them left it, and only the touched elements
// may be missing.
//
// The first write of a day of the schedule appends the day with the first
// element of its chain as the session found it, before the day changes.
// With the records as found, that gives each changed day's chain as the
// session began, so the opening after a cut-off session rebuilds only those
// days and the days its touched elements were or are due on.
//
// Layout (little-endian): a 20-byte header (the bytes "KVSJ", version 4,
// the element records, the length of the pending queue and the records of
// the repetition history when the session began) and the 790-byte
// collection record, then entries: the element (32-bit; 0 for a template's
// component slot), the number of members (16-bit), what it was (8-bit: 0
// said before, 1 its 47-byte record follows, 2 it had no record; in a later
// entry of the element, 2 says that an addition takes over the record the
// session deleted it with), and each
// member as its registry kind (8-bit) and position (32-bit). A day's entry
// has the day in place of the element, no members, 3 for what it was, and
// the day's first element (32-bit) as the session found it. A torn last
// entry is a write that never happened; any other fault makes the journal
// damaged, and the opening then checks every element as before.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "collection/component_data.h"
#include "collection/data_record.h"
#include "collection/item_info.h"
#include "collection/paged_bits.h"
#include "platform/file_handle.h"

namespace kv {

class TDatabase;
class ICollectionView;

inline constexpr const char* SessionJournalFile = "info\\session.jnl";

// A member an element may still be counted by.
struct TReleasedMember {
  int32_t User = 0;  // 0: a template's component data
  TNamedMember Member;
};

// A touched element as the session found it (none: it had no record).
struct TFoundElement {
  int32_t Element = 0;
  std::optional<TItemInfo> Record;
};

// A day of the schedule the session wrote, with the first element of its
// chain as the session found it (0: none, or the day was beyond the file).
struct TStartDay {
  int32_t Day = 0;
  int32_t FirstScheduled = 0;
};

// What a journal holds.
struct TTouchedElements {
  int32_t BaseCount = 0;          // element records when the session began
  int32_t BasePending = 0;        // the pending queue's length then
  int32_t BaseHistory = 0;        // the repetition history's records then
  TDataRecord Base{};             // the collection record then
  std::vector<int32_t> Elements;  // touched, ascending, each once; 0: a template slot
  std::vector<TFoundElement> Found;  // each touched element once (not 0)
  std::vector<TReleasedMember> Released;
  std::vector<TStartDay> Days;  // each written day once, in the order written
  // Elements the session deleted whose records an addition then took over,
  // as written (an element may be there more than once).
  std::vector<int32_t> TakenOver;
};

// Reads a journal's bytes: nothing, with the fault in `fault`, when it is
// damaged.
std::optional<TTouchedElements> ParseSessionJournal(std::span<const uint8_t> bytes, std::string& fault);
// Reads the journal of the open collection; nothing, with the fault, when
// it is missing, unreadable or damaged.
std::optional<TTouchedElements> ReadSessionJournal(TDatabase& db, std::string& fault);

class TSessionJournal {
 public:
  // A new journal for a session of a collection of `elements` records, a
  // pending queue of that length, a repetition history of that many records
  // and that collection record: the file made anew with its header. Throws
  // when it cannot be written.
  TSessionJournal(const std::string& path, int32_t elements, int32_t pending, int32_t history,
                  const TDataRecord& base);
  // Before element e's record is written: `before` is its record (none for
  // a new one).
  void NoteRecordWrite(TDatabase& db, int32_t element, const TItemInfo* before, const TItemInfo& after);
  // Members that may count the element (0: a template) whatever a kill cuts
  // off next: those of a slot about to be saved over, or of a use about to
  // change.
  void NoteMembers(TDatabase& db, int32_t element, std::span<const TNamedMember> members);
  // Before day d of the schedule (open in the collection object) is
  // written: its first element as the session found it, the first time.
  void NoteDayWrite(TDatabase& db, int32_t day);
  // The same, for a day whose first write follows the next note (an
  // element's record joining the day's chain, noted before the record is
  // written): the day's note waits to go out in one write with that note,
  // or alone at the day's own write (NoteDayWrite), whichever comes first.
  // A grade after a sync thus writes the journal once, not twice.
  void NoteDayWriteWithNext(TDatabase& db, int32_t day);
  // Forgets a day's note still waiting (the writes it came for failed):
  // a later write of the day notes it then.
  void DropWaitingDay() { waitingDay_ = 0; }
  // The collection record as the opening leaves it, while no element is
  // touched yet: the checks of the opening may have set its counts right.
  void Rebase(const TDataRecord& base);
  // From HoldNotes to the matching ReleaseNotes (they nest) the first note
  // of an element's record write that stops naming no member stays in
  // memory, for a batch that holds the element records too: the held notes
  // reach the file in one write at WriteHeldNotes (which the batch calls
  // before its held records reach their file), before any other note, and
  // at the outermost ReleaseNotes. Notes that name members, and days, are
  // written at once, in one write with the held ones before them: what they
  // guard is not held. Held notes that cannot be written stay held (with the
  // note that came to write them), and the failure is thrown.
  void HoldNotes() { ++holding_; }
  void ReleaseNotes();
  void WriteHeldNotes();
  // Inside HoldNotes, a batch whose registry of a kind holds its additions
  // too (IRegistry::HoldAdditions, which writes these notes before them)
  // lets the notes of uses of that kind's members wait with the rest; a
  // slot of component data written over writes them first
  // (WriteHeldSessionNotes). Until EndHeldUses.
  void HoldUsesOf(uint8_t kind) { heldUseKinds_ |= uint64_t{1} << (kind & 63); }
  void EndHeldUses() { heldUseKinds_ = 0; }

 private:
  // takenOver: an addition takes over the record the session deleted the
  // element with.
  void Append(int32_t element, const TItemInfo* found, bool first, std::span<const TNamedMember> members,
              bool mayHold, bool takenOver);
  bool Known(int32_t element) const { return element >= 0 && touched_.Test(static_cast<size_t>(element)); }
  void Write(const std::vector<uint8_t>& entry, bool mayHold);
  // The entry of a day's note.
  std::vector<uint8_t> DayEntry(TDatabase& db, int32_t day) const;
  void Touch(int32_t element);
  TFileHandle file_;
  int holding_ = 0;
  std::vector<uint8_t> held_;
  int64_t size_ = 0;
  bool elementNoted_ = false;
  int32_t baseCount_ = 0;
  TPagedBits touched_;
  TPagedBits filed_;  // with an entry
  std::vector<bool> days_;
  int32_t waitingDay_ = 0;  // noted, not written yet (0: none)
  TDatabase* waitingDb_ = nullptr;
  // The element and the member of the last use noted alone (NoteMembers).
  std::pair<int32_t, TNamedMember> lastUse_{};
  uint64_t heldUseKinds_ = 0;  // a bit per registry kind (HoldUsesOf)
};

// The journal of a collection object's session, none while it has none.
// It is kept beside the object, which every part of the program includes.
TSessionJournal* SessionJournalOf(const TDatabase& db);
// Begins the journal of the open collection's session (throws when it
// cannot be written); ends it (the file stays for the caller).
void BeginSessionJournal(TDatabase& db);
void EndSessionJournal(const TDatabase& db);
// Before the component data of an element (0: a template) of the
// collection the view shows is saved over its slot at the position: the
// members the slot names now go to its journal.
void NoteSlotRewrite(ICollectionView* view, int32_t element, int64_t position);
// Before component data of an element (0: a template) changes the uses of
// a member, before its slot is saved: the member goes to the journal.
void NoteMemberUse(ICollectionView* view, int32_t element, TNamedMember member);
// Before a slot of component data of the collection the view shows is
// written over: the notes a batch holds go to the journal (they may name
// the members the slot stops naming).
void WriteHeldSessionNotes(ICollectionView* view);

}  // namespace kv
