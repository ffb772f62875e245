#pragma once
// What the repetition histories say the retention files (info\Ret.dat and
// info\BackRet.dat) count: each graded repetition on its day in Ret.dat (a
// first one as a new item, the others by grade), and by grade under the day
// of the repetition before in BackRet.dat. The files may count more than
// the histories at hand explain (a deleted element releases its history but
// stays counted, and a check may look at some histories only); fewer is
// damage.
#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "collection/repetition_record.h"
#include "collection/retention_record.h"

namespace kv {

struct TRetentionCounts {
  int64_t NewItems = 0, Grade5 = 0, Grade4 = 0, Grade3 = 0, Failed = 0;
};

struct TExpectedRetention {
  std::map<int32_t, TRetentionCounts> Ret, Back;
  // Adds the graded repetitions of one element's history.
  void Count(const TElementHistory& history);
};

// The records of a retention file, day N at index N - 1; empty when there is
// no file.
std::vector<TRetentionRecord> ReadRetention(const std::filesystem::path& path);

struct TRetentionDaysAmiss {
  // Days whose record counts fewer repetitions than expected (exact: other
  // counts than expected), in day order.
  std::vector<int32_t> Disagreeing;
  // With exact: days that count repetitions where none is expected.
  std::vector<int32_t> Unexplained;
};
TRetentionDaysAmiss RetentionDaysAmiss(const std::vector<TRetentionRecord>& actual,
                                       const std::map<int32_t, TRetentionCounts>& expected, bool exact);

}  // namespace kv
