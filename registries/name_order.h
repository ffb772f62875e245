#pragma once
// The order of a registry's name index, fixed so that an index file written
// by any build stays valid: names (the stored 8-bit bytes) compare first by
// their upper case through one fixed Windows-1252 table (not the locale's),
// then by their exact bytes in descending order, so that a lower-case name
// stands before the same name in upper case.
#include <string>
#include <string_view>

namespace kv {

unsigned char UpperCp1252(unsigned char c);
std::string UpperCp1252(const std::string& s);

// True when `a` stands before `b` in the name index.
bool NameIndexLess(std::string_view a, std::string_view b);

}  // namespace kv
