#pragma once
// The name index of a registry (S.ptr) is written whole only at closing,
// after a batch and when idle, so between two writes it lacks the members
// added, renamed, deleted or merged since. Before such a change writes a
// member record, the member's position goes to S.pjn (once per position; the
// journal itself is made at the first change after the index was written).
// A member added at the end of the member file is noted as its position
// negated, which names that position and every one after it: the run of
// additions that follows (each at the end) writes nothing more to the
// journal. Writing the index removes the journal.
//
// Nothing here syncs: a crash of the program keeps every write that
// returned, and the open collection's periodic sync puts journals on the
// disk before the files whose changes they list (collection_sync.h), so the
// first change of a session waits for no disk.
//
// A journal found at opening belongs to a session that ended without
// writing the index. Its replay takes every position it names out of the
// index file's list and puts each back, while its record holds a name, at
// the place its name takes: the index is then what a rebuild from the member
// records would give, at the cost of the positions named, not of the whole
// registry. Replaying is right for any journal, because a position named is
// always placed by its record as it is now:
// - a journal left beside an index written after it (a crash between the
//   two writes) moves nothing;
// - a last entry cut off names a change that never wrote its record;
// - positions beyond the member file or repeated are passed over.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/file_handle.h"

namespace kv {

inline constexpr const char* NameIndexJournalExtension = ".pjn";

class TNameIndexJournal {
 public:
  explicit TNameIndexJournal(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& Path() const { return path_; }
  // The journal exists on disk (made by this object or left by a session).
  bool Started() const { return file_.IsOpen(); }
  // Makes the journal (empty). Throws when it cannot be made.
  void Start();
  // Takes over the journal left on disk, whose `noted` positions the index
  // in memory holds while the index file does not (a replay at opening that
  // did not write the index): new positions go after them, so that the file
  // stays what a replay onto the index file needs. Throws when it cannot be
  // opened for writing.
  void Continue(const std::vector<int32_t>& noted);
  // Appends the position unless it was noted since the journal was started;
  // starts the journal first when needed. Throws when it cannot be written.
  void Note(int32_t position);
  // As Note, for a record about to be appended to the member file: the note
  // names the position and every one after it, so that later additions at
  // the end are noted already.
  void NoteFromOn(int32_t position);
  // The index file holds every change noted: the journal goes.
  void Remove();

 private:
  void Append(int32_t entry);  // throws
  std::filesystem::path path_;
  TFileHandle file_;
  int64_t size_ = 0;
  std::vector<bool> noted_;  // by position
  int32_t from_ = 0;         // this position and those after it are noted (0: none)
};

// The distinct positions from 1 to `highest` that a journal file names, in
// ascending order (none for a missing file); a negated position names every
// one from it to `highest`. The file is read in blocks: its
// size costs no memory beyond one flag per position. Throws when it cannot
// be read.
std::vector<int32_t> ReadNameIndexJournal(const std::filesystem::path& path, int32_t highest);

}  // namespace kv
