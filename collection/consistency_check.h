#pragma once
// One check of the learning structures of an open collection against each
// other: the day chains and workload.dat counts, the element records, the
// pending queue and final drill, subset learning, the .kno totals and
// outstanding counts, the repetition history and the retention records.
// It reads only; repair work builds on its list of faults.
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class TDatabase;

struct TConsistencyOptions {
  // Compare the element records with their repetition histories.
  bool History = true;
  // Compare the retention records with the histories.
  bool Retention = true;
  // Retention counters may exceed what the live histories explain (deleted
  // elements release their history but stay counted). Exact asks for
  // equality, for a collection whose histories were never released and
  // which was learned with grades only.
  bool ExactRetention = false;
};

// What a fault concerns, and so which part of the collection would set it
// right.
enum class TFaultArea {
  Schedule, PendingQueue, FinalDrill, Subset, ElementRecord, Totals, Tree, RecordFile, History, Retention,
  MemberUses,  // what a registry member counts against what names it
  Filespace,   // a member's file slot against the filespace's slots
  FontLinks,   // a plain text's, an HTML component's or the default text font against the font registry
  Unreadable   // the check itself could not read the collection
};

// One fault: where it lies, for the person who reads of it, and what it is.
struct TConsistencyFault {
  TFaultArea Area = TFaultArea::Totals;
  // The file it lies in, as the collection folder names it ("info\\workload.dat";
  // empty for the collection file itself or what lives in memory alone).
  std::string File;
  int32_t Day = 0;      // the day of the schedule it concerns, or 0
  int32_t Element = 0;  // the element it concerns, or 0
  std::string Text;
};

// The faults found; empty when the structures agree.
std::vector<TConsistencyFault> FindConsistencyFaults(TDatabase& db, const TConsistencyOptions& options = {});
// The same, one line each (the faults' texts).
std::vector<std::string> CheckCollectionConsistency(TDatabase& db, const TConsistencyOptions& options = {});
std::vector<std::string> FaultTexts(const std::vector<TConsistencyFault>& faults);

// The registry members the live elements and templates name against the
// members: none named is deleted, and each live member counts the uses that
// name it (where no task's description may use it unseen); the font an
// HTML component names is a live font. Faults are added to the list.
void CheckMemberUses(TDatabase& db, std::vector<TConsistencyFault>& faults);

// The links registry members hold beyond their registry: each file
// member's filespace slot lies within the filespace's slots (a slot beyond
// them is handed out again to the next new file), and each plain text's
// font is a live member of the font registry, as is the default text font.
// Faults are added to the list.
void CheckMemberLinks(TDatabase& db, std::vector<TConsistencyFault>& faults);

// The knowledge tree: every branch reached once from the root, links that
// agree both ways, child and descendant counts, no deleted element linked
// and every live element linked. Faults are added to the list.
void CheckKnowledgeTree(TDatabase& db, std::vector<TConsistencyFault>& faults);

// The record files: whole records in each, a tree record for every element
// record and none more, an optimization record of its size. Faults are added
// to the list.
void CheckRecordFiles(TDatabase& db, std::vector<TConsistencyFault>& faults);

}  // namespace kv
