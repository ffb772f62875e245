#include "registries/name_order.h"

#include <algorithm>
#include <cstring>

namespace kv {

unsigned char UpperCp1252(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
  }
}

std::string UpperCp1252(const std::string& s) {
  std::string u(s);
  for (auto& ch : u) ch = static_cast<char>(UpperCp1252(static_cast<unsigned char>(ch)));
  return u;
}

bool NameIndexLess(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char ua = UpperCp1252(static_cast<unsigned char>(a[i]));
    unsigned char ub = UpperCp1252(static_cast<unsigned char>(b[i]));
    if (ua != ub) return ua < ub;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Same upper case: the exact bytes in descending order (lower case first).
  return std::memcmp(a.data(), b.data(), n) > 0;
}

}  // namespace kv
