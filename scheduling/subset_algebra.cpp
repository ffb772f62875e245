/*
 * Combines and sorts lists of element numbers that live in files. Each set operation loads both
 * operands whole, builds its result in a vector and saves it as the last step, so the result may
 * go to the same path as an operand. Sorting works on the queues directly and writes back to the
 * subset file. Nothing is kept between calls, and a standard exception ends in a message instead
 * of reaching the caller.
 */
#include "scheduling/subset_algebra.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/clock.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/queue.h"

namespace kv {

namespace {

// Copies the numbers out, because the queue that owns them ends with this function.
std::vector<int32_t> LoadSubset(const std::string& file) {
  TQueue q(file, false);
  return std::vector<int32_t>(q.Items().Data(), q.Items().Data() + q.Count());
}

// A failure to write is reported by the queue.
void SaveSubset(const std::vector<int32_t>& values, const std::string& file) {
  TQueue q("", false);
  // The count must be set before the copy, which writes straight into the queue's items.
  q.SetCount(static_cast<int32_t>(values.size()));
  // An empty vector may return a null data pointer, which memcpy must not get even for zero bytes.
  if (!values.empty()) std::memcpy(q.Items().Data(), values.data(), values.size() * sizeof(int32_t));
  q.SaveToFile(file);
}

// Appends values that were not appended before, in the order given; the
// membership test is a hash lookup, so long subsets combine in linear time.
class TDistinctList {
 public:
  void Add(int32_t v) {
    if (seen_.insert(v).second) values_.push_back(v);
  }
  const std::vector<int32_t>& Values() const { return values_; }

 private:
  // Holds the same numbers as values_, which alone keeps their order.
  std::unordered_set<int32_t> seen_;
  std::vector<int32_t> values_;
};

}  // namespace

void SortSubsetFile(const std::string& subsetFile, const std::string& ordinalFile) {
  try {
    if (StoredFileSize(subsetFile) != StoredFileSize(ordinalFile))
      ReportBug("Ordinal and Subset filesize mismatch in SortSubsetFile");
    TQueue subset(subsetFile, false);
    TQueue keys(ordinalFile, false);
    keys.SetCount(subset.Count());  // keys beyond the key file are 0, surplus keys go
    subset.SortQueue(keys);
    subset.SaveToFile(subsetFile);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot sort subset", e);
  }
}

void AddSubsets(const std::string& a, const std::string& b, const std::string& c) {
  try {
    std::vector<int32_t> result = LoadSubset(a);
    // Seeded from A without touching the result, so A's own repeats stay while repeats within B
    // are dropped.
    std::unordered_set<int32_t> present(result.begin(), result.end());
    for (int32_t v : LoadSubset(b))
      if (present.insert(v).second) result.push_back(v);
    SaveSubset(result, c);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot add subsets", e);
  }
}

void SubtractSubsets(const std::string& a, const std::string& b, const std::string& c) {
  try {
    std::unordered_map<int32_t, int64_t> toRemove;
    for (int32_t v : LoadSubset(b)) ++toRemove[v];
    std::vector<int32_t> result;
    for (int32_t v : LoadSubset(a)) {
      auto it = toRemove.find(v);
      // A used-up count stays in the map as 0, hence the second test. With A = 7, 1, 7, 7 and B =
      // 7, 7 the first two 7s go and 1, 7 remain.
      if (it != toRemove.end() && it->second > 0) {
        --it->second;
        continue;
      }
      result.push_back(v);
    }
    SaveSubset(result, c);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot substract subsets", e);
  }
}

void IntersectSubsets(const std::string& a, const std::string& b, const std::string& c) {
  try {
    const std::vector<int32_t> first = LoadSubset(a);
    const std::unordered_set<int32_t> inA(first.begin(), first.end());
    TDistinctList result;
    for (int32_t v : LoadSubset(b))
      if (inA.count(v)) result.Add(v);
    SaveSubset(result.Values(), c);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot intersect subsets", e);
  }
}

void IntersperseSubsets(const std::string& a, const std::string& b, const std::string& c, double x) {
  try {
    const std::vector<int32_t> first = LoadSubset(a), second = LoadSubset(b);
    // Equals 1/(x + 1): x = 3 gives 0.25, so draws above it take from A.
    const double threshold = 1 - x / (x + 1);
    TDistinctList result;
    size_t i = 0, j = 0;
    while (i < first.size() && j < second.size()) {
      if (RandomReal() > threshold) {
        result.Add(first[i++]);
      } else {
        result.Add(second[j++]);
      }
    }
    while (i < first.size()) result.Add(first[i++]);
    while (j < second.size()) result.Add(second[j++]);
    SaveSubset(result.Values(), c);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot intersperse a subset", e);
  }
}

}  // namespace kv
