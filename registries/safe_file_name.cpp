#include "registries/safe_file_name.h"

#include <cstdint>
#include <cstdio>

namespace kv {

namespace {

uint32_t Fnv1a(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

bool Unsafe(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
         c == '<' || c == '>' || c == '|';
}

}  // namespace

std::string SafeFileName(const std::string& name) {
  constexpr size_t MaxLength = 100;
  bool plain = !name.empty() && name.size() <= MaxLength && name[0] != '.' && name.back() != ' ' &&
               name.back() != '.';
  for (unsigned char c : name) plain = plain && !Unsafe(c);
  if (plain) return name;
  // What can be kept of the name stays readable; a hash of the whole name
  // keeps it apart from any other.
  std::string mapped;
  for (unsigned char c : name.substr(0, MaxLength)) mapped += Unsafe(c) ? '_' : static_cast<char>(c);
  if (!mapped.empty() && mapped[0] == '.') mapped[0] = '_';
  char hash[16];
  std::snprintf(hash, sizeof hash, "~%08x", Fnv1a(name));
  return mapped + hash;
}

}  // namespace kv
