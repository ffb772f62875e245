#pragma once
// Operations on subset files: queue files of element numbers (raw 32-bit
// little-endian values, no header). The element browser saves its set as the
// first operand and shows the result; the registry window sorts its hits and
// member lists by a parallel key file. Every operation reports its own
// failure; the result file is written only when the operation got that far,
// and it is replaced whole (an empty result deletes it).
#include <string>

namespace kv {

// Sorts the subset file in place by the n-th 32-bit keys of the ordinal
// file, largest key first. Files of different sizes are reported as a bug;
// missing keys count as 0.
void SortSubsetFile(const std::string& subsetFile, const std::string& ordinalFile);
// A followed by the elements of B not yet in it.
void AddSubsets(const std::string& a, const std::string& b, const std::string& c);
// A without the elements of B: each element of B takes away one occurrence,
// the first, of that element in A.
void SubtractSubsets(const std::string& a, const std::string& b, const std::string& c);
// The elements of B that A holds, in B's order, without repeats.
void IntersectSubsets(const std::string& a, const std::string& b, const std::string& c);
// A and B merged at random, taking from A with the probability x/(x + 1)
// while both last, then the rest of A and of B; without repeats.
void IntersperseSubsets(const std::string& a, const std::string& b, const std::string& c, double x);

}  // namespace kv
