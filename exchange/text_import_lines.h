#pragma once
// Line reading shared by the text imports: CR LF and LF end a line, a last
// line without a break still counts, and no line keeps its CR.
#include <istream>
#include <string>

namespace kv {

inline bool NextImportLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace kv
