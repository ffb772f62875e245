#include "registries/name_order.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kv {

namespace {

constexpr unsigned char UpperOf(unsigned char c) {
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

// Every comparison of a lookup goes through the upper case of both names,
// a byte at a time: one table instead of the branches for each byte.
struct TUpperTable {
  unsigned char Upper[256];
  constexpr TUpperTable() : Upper() {
    for (int c = 0; c < 256; ++c) Upper[c] = UpperOf(static_cast<unsigned char>(c));
  }
};
constexpr TUpperTable Table;

}  // namespace

unsigned char UpperCp1252(unsigned char c) { return Table.Upper[c]; }

std::string UpperCp1252(const std::string& s) {
  std::string u(s);
  for (auto& ch : u) ch = static_cast<char>(UpperCp1252(static_cast<unsigned char>(ch)));
  return u;
}

bool NameIndexLess(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  // Equal bytes have equal upper cases: the names of a lookup share long
  // beginnings, passed eight bytes at a time.
  size_t i = 0;
  for (uint64_t x = 0, y = 0; i + 8 <= n; i += 8) {
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) break;
  }
  for (; i < n; ++i) {
    const unsigned char ua = Table.Upper[static_cast<unsigned char>(a[i])];
    const unsigned char ub = Table.Upper[static_cast<unsigned char>(b[i])];
    if (ua != ub) return ua < ub;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Same upper case: the exact bytes in descending order (lower case first).
  return std::memcmp(a.data(), b.data(), n) > 0;
}

}  // namespace kv
