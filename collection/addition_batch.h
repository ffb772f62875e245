#pragma once
// A run of many additions (an import of thousands of items): for its length
// the element records, the tree, the pending queue's file and the files of
// the text, word list and comment registries stay open, and what one
// addition writes to the element file, the tree, the pending queue and
// those registries is held in memory and reaches the files a chunk of
// AdditionsPerChunk additions at a time, in this order: the session
// journal's held notes, the registries' user links, names and member
// records (IRegistry::HoldAdditions), the element records
// (element_record_batch.h), the pending queue's new values, then the tree
// as one change (tree_journal.h): the former bytes of the tree records the
// chunk changed reach the tree's journal, the records the tree file,
// neighbours in one write, and the journal is emptied; last the members
// the chunk left without a use are deleted. An element older than the
// chunk that it renamed (an import renumbering its folders) names its new
// member on the disk only once the member is there, and its old member
// stays until then. One addition alone writes its element
// record three times (made, titled, commented), a journal note, a value of
// the queue, for each new member its name-index journal, name, user link
// and record, the tree's journal, three tree records and empties the
// journal again.
//
// A kill inside a chunk puts the tree back as it was when the chunk began:
// the elements the chunk added never reached the tree (their records may
// not have reached the element file, nor their members the registries'
// files), and the opening's recovery removes them as additions cut off,
// with the uses of their titles and comments, which the session journal
// names before the registries count them (session_journal.h); the pending
// queue it sets right from the journal's elements (session_recovery.h). A
// registry cut between its names and its records holds names of members
// beyond its member file, all at its end, which the opening passes over
// (registry_damage.cpp); its name index's journal names them before
// anything is held. The chunks before stay. An addition the tree refuses
// begins no change of the tree, so it never puts back the chunk it falls
// in.
#include <cstdint>
#include <optional>
#include <vector>

#include "collection/element_record_batch.h"
#include "collection/file_guard.h"
#include "collection/registry_services.h"
#include "collection/tree_count_hold.h"
#include "collection/tree_journal.h"
#include "foundation/queue.h"

namespace kv {

class TAdditionBatch {
 public:
  static constexpr int32_t AdditionsPerChunk = 4096;
  // Throws when the tree may not be changed (nothing is held then).
  explicit TAdditionBatch(TDatabase& db, int32_t chunk = AdditionsPerChunk);
  // Completes the chunk in hand; a failure is reported.
  ~TAdditionBatch();
  TAdditionBatch(const TAdditionBatch&) = delete;
  TAdditionBatch& operator=(const TAdditionBatch&) = delete;
  // After each addition: every `chunk` additions the chunk is completed and
  // the next begun. True when it completed one.
  bool AdditionDone();

 private:
  TDatabase& db_;
  TElementInfoGuard records_;
  TContentsGuard tree_;
  // The ancestors' descendant counts wait for the batch's end (or for a few
  // thousand elements whose ancestors wait), after the last chunk.
  TTreeCountHold counts_;
  TRegistryFiles texts_, words_, comments_;
  TQueueFileHold pending_;
  TQueueValueHold pendingValues_;
  std::optional<TTreeChange> change_;
  TElementRecordBatch held_;
  int32_t chunk_;
  int32_t additions_ = 0;
  // The held records, queue values and registry additions to their files,
  // then the tree's change completed.
  void CompleteChunk();
  // The registries whose additions are held (the word list after the texts
  // it indexes).
  std::vector<IRegistry*> registries_;
};

}  // namespace kv
