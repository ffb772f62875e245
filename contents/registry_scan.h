#pragma once
// The scan of a registry's names file (stem.reg) for a phrase: the file is
// read in large chunks and walked entry by entry (text, a zero byte, the
// member's position as 32 bits, the byte 1), so that only entries holding
// the phrase touch the registry's records. Case is folded on the decoded
// characters of an entry that holds non-ASCII bytes, so that accented and
// non-Latin letters are found whatever their case. An entry is a hit only
// when it is the member's own (the member record points at it): entries a
// rename left behind are never found.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class TRegistry;

struct TRegistryScanRequest {
  // UTF-8; folded with FoldSearchCase unless CaseSensitive.
  std::string Pattern;
  bool CaseSensitive = false;
  bool MatchWords = false;
  // The member subset searched; 0: every live member.
  int Subset = 0;
  // Bytes read at a time; an entry longer than this is read whole.
  size_t ChunkSize = 2'000'000;
};

struct TRegistryScanResult {
  std::vector<int32_t> Positions;  // found members, in the order of the file
  bool Cancelled = false;
  bool Failed = false;  // reported
};

// Files larger than this show a progress box with a cancel button.
inline constexpr int64_t ScanProgressThreshold = 200'000;

TRegistryScanResult ScanRegistry(TRegistry& registry, const TRegistryScanRequest& request);

}  // namespace kv
