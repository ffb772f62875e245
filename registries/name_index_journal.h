#pragma once
// The name index of a registry (S.ptr) lists a million positions in name
// order: a member added in the middle shifts every place after it, so the
// file can only be written whole (4 MB at a million members, with its
// sync). It is written whole only when its journal has grown long or the
// index was rebuilt; between two such writes the index file lacks the
// members added, renamed, deleted or merged since, and the journal S.pjn
// names them. The index in memory is always the file with the journal
// replayed.
//
// Write order of a change (each step before the next; nothing here syncs):
// 1. Before the change writes a member record, the member's position goes
//    to the journal (once per position; the journal itself is made at the
//    first change after the index was written). A member added at the end
//    of the member file is noted as its position negated, which names that
//    position and every one after it: the run of additions that follows
//    (each at the end) writes nothing more to the journal.
// 2. The member's record and name, then its place in the index in memory.
// A crash of the program keeps every write that returned, and the open
// collection's periodic sync puts journals on the disk before the files
// whose changes they list (collection_sync.h), so the first change of a
// session waits for no disk.
//
// Saving the index (closing, after a batch, when idle):
// - while the journal names few positions (at most one place in 64 of the
//   index), the index file stays as it is and the journal is sealed: an
//   entry 0 goes at its end. The closing then syncs the journals before
//   every other file and removes the session's marker last;
// - otherwise the seal is taken off the journal (its last entry cut),
//   the index is written whole (an atomic replace, synced), and then the
//   journal goes.
// A change after a seal appends to the journal after it, so a journal is
// sealed while its last entry is 0.
//
// A sealed journal found at opening lists every change since its index
// file was written when the session that sealed it ended regularly (no
// marker of a session is left: its closing synced every file before it
// removed the marker) or was cut off by a kill that kept every write
// (session_recovery.h): it is the index's own, replayed silently when the
// index is first used, and continued. A positive position (a change of a
// member the file may list) is taken out of the file's places first; the
// additions at the end were never in the file, so a journal of additions
// alone costs no pass over the file (the index's first check, which reads
// blocks of the file, counts such a position found there as damage). An
// unsealed journal, or a sealed one after a power loss, belongs to a
// session that ended without writing the index. Its replay takes every
// position it names out of the index file's list and puts each back, while
// its record holds a name, at the place its name takes: the index is then
// what a rebuild from the member records would give, at the cost of the
// positions named, not of the whole registry. Replaying so is right for
// any journal, because a position named is always placed by its record as
// it is now:
// - a journal left beside an index written after it (a crash between the
//   two writes; the seal came off before the write) moves nothing;
// - a last entry cut off names a change that never wrote its record;
// - positions beyond the member file or repeated are passed over, and 0 (a
//   seal) names nothing, also to a build that knows no seals.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/file_handle.h"

namespace kv {

inline constexpr const char* NameIndexJournalExtension = ".pjn";

// The positions a journal names, up to the end of the member file: those
// named one by one below From, ascending and distinct, and every position
// from From on (From is past the end when the journal names no addition at
// the end).
struct TNameIndexNotes {
  std::vector<int32_t> Single;
  int32_t From = 0;
  int32_t Highest = 0;
  // The journal's last whole entry is the seal.
  bool Sealed = false;
  int64_t Count() const { return static_cast<int64_t>(Single.size()) + (From <= Highest ? Highest - From + 1 : 0); }
  // Every position named, ascending.
  std::vector<int32_t> Positions() const;
};

class TNameIndexJournal {
 public:
  explicit TNameIndexJournal(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& Path() const { return path_; }
  // The journal exists on disk (made by this object or left by a session).
  bool Started() const { return file_.IsOpen(); }
  // Makes the journal (empty). Throws when it cannot be made.
  void Start();
  // Takes over the journal left on disk, whose `notes` the index in memory
  // holds (or will hold when it is read) while the index file does not:
  // new positions go after them, so that the file stays what a replay onto
  // the index file needs. Throws when it cannot be opened for writing.
  void Continue(const TNameIndexNotes& notes);
  // Appends the position unless it was noted since the journal was started;
  // starts the journal first when needed. Throws when it cannot be written.
  void Note(int32_t position);
  // As Note, for a record about to be appended to the member file: the note
  // names the position and every one after it, so that later additions at
  // the end are noted already.
  void NoteFromOn(int32_t position);
  // Note, or NoteFromOn for a position beyond `highest` (the end of the
  // member file), for each position, the new entries in one write.
  void NoteEach(const std::vector<int32_t>& positions, int32_t highest);
  // The positions noted up to `highest`, the end of the member file.
  int64_t Named(int32_t highest) const;
  // Ends the journal with the seal, unless it ends with it already.
  // Throws when it cannot be written.
  void Seal();
  // Takes the seal off the journal's end, before the index file is
  // written whole. Throws when it cannot be cut.
  void Unseal();
  bool Sealed() const { return sealed_; }
  // The index file holds every change noted: the journal goes.
  void Remove();

 private:
  void Append(int32_t entry);  // throws
  // Whether the position is to be noted, and its entry.
  bool Noting(int32_t position, int32_t highest, int32_t& entry);
  std::filesystem::path path_;
  TFileHandle file_;
  int64_t size_ = 0;
  std::vector<bool> noted_;  // by position
  int64_t single_ = 0;       // positions noted one by one
  int32_t from_ = 0;         // this position and those after it are noted (0: none)
  bool sealed_ = false;      // the last entry is the seal
};

// What a journal file names up to `highest` (nothing for a missing file),
// read in blocks: its size costs memory only for the positions it names one
// by one, and never more than a flag per position. Throws when it cannot be
// read.
TNameIndexNotes ReadNameIndexNotes(const std::filesystem::path& path, int32_t highest);

// The distinct positions from 1 to `highest` that a journal file names, in
// ascending order (none for a missing file).
std::vector<int32_t> ReadNameIndexJournal(const std::filesystem::path& path, int32_t highest);

}  // namespace kv
