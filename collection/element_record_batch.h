#pragma once
// A run that changes a field or two of many element records (new ordinals,
// A-Factors or forgetting indexes over a set): for its length the element
// records written are held in memory (HoldWrites), and so are the session
// journal's first notes of them (session_journal.h). Every few thousand
// elements, and at the end of the run, the notes reach the journal in one
// write, then the records the element file in runs of neighbours: two
// writes for thousands of elements, where one at a time costs a note and a
// record write each.
//
// A kill before the held records reach the file loses the changes held,
// as if the run had stopped earlier: the records are as they were, and the
// notes already written list more elements than changed, which costs the
// opening only a look. Records that cannot be written are reported when the
// run ends.
//
// Inside another run that holds the element records, the records reach the
// file when the outer run writes them, the notes before.
#include "collection/file_guard.h"

namespace kv {

class TSessionJournal;

class TElementRecordBatch {
 public:
  explicit TElementRecordBatch(TDatabase& db);
  ~TElementRecordBatch();
  TElementRecordBatch(const TElementRecordBatch&) = delete;
  TElementRecordBatch& operator=(const TElementRecordBatch&) = delete;
  // After each element: every few thousand, what is held is written. Far
  // fewer records than the element file writes of itself (record_file.h):
  // each element writes its own record only.
  // True when it wrote what was held.
  bool ElementDone();
  // The held notes, then the held records; when the notes cannot be
  // written, the records stay held and the failure is thrown.
  void Write();

 private:
  TDatabase& db_;
  int32_t elements_ = 0;
  TElementInfoGuard info_;
  TSessionJournal* journal_;
};

}  // namespace kv
