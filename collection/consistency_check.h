#pragma once
// One check of the learning structures of an open collection against each
// other: the day chains and workload.dat counts, the element records, the
// pending queue and final drill, subset learning, the .kno totals and
// outstanding counts, the repetition history and the retention records.
// It reads only; repair work builds on its list of faults.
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

// The faults found, one line each; empty when the structures agree.
std::vector<std::string> CheckCollectionConsistency(TDatabase& db, const TConsistencyOptions& options = {});

// The knowledge tree: every branch reached once from the root, links that
// agree both ways, child and descendant counts, no deleted element linked
// and every live element linked. Faults are added to the list.
void CheckKnowledgeTree(TDatabase& db, std::vector<std::string>& faults);

// The record files: whole records in each, a tree record for every element
// record and none more, an optimization record of its size. Faults are added
// to the list.
void CheckRecordFiles(TDatabase& db, std::vector<std::string>& faults);

}  // namespace kv
