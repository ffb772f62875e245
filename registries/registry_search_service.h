#pragma once
// The collection's search engine as the registry window uses it: a text is
// scanned for in a registry's names file and the members found become the
// subset above the one searched, in name order. The engine lives with the
// knowledge tree's searches; the main window installs it. The fallback finds
// nothing.
#include <cstdint>
#include <string>

#include "collection/registry_services.h"
#include "foundation/seam.h"

namespace kv {

struct TRegistrySearchRequest {
  TRegistryKind Kind = rkText;
  int Subset = 0;        // the subset searched (0 to 4); hits become Subset + 1
  std::string Text;      // UTF-8, at most 120 bytes are used
  bool CaseSensitive = false;
  bool MatchWords = false;
};

struct TRegistrySearchResult {
  int32_t Found = 0;
  bool Completed = false;  // false when cancelled or failed (reported)
};

class IRegistrySearch {
 public:
  virtual ~IRegistrySearch() = default;
  virtual TRegistrySearchResult SearchToSubset(const TRegistrySearchRequest& request) {
    return (void)request, TRegistrySearchResult{};
  }
};

extern TSeam<IRegistrySearch> RegistrySearchSeam;

}  // namespace kv
