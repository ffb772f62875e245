#pragma once
// The contents report: the knowledge tree as the window shows it, one line
// per node whose ancestors are all unfolded, top to bottom, indented two
// spaces a level, optionally with each node's descendant count and the
// burden of its branch.
#include <cstdint>
#include <string>

namespace kv {

struct TOutlineOptions {
  bool WithDescendants = false;
  bool WithBurden = false;
};

// The burden figures of one line: " (Burden=1.5 which is 37.5%)". A
// percentage that cannot be computed (a total burden of 0, or a burden that
// is no number) is "n/a", so that the report goes on.
std::string BurdenText(double branchBurden, double totalBurden);

// The name of the report file in the reports folder unless the user chooses
// another.
inline constexpr const char* ContentsReportName = "Contents";

}  // namespace kv
