#pragma once
// The search engine behind the registry window's registry search: the
// window's find settings become the program's search settings, and the
// engine's hits the subset above the one searched, in name order.
#include "registries/registry_search_service.h"

namespace kv {

class TEngineRegistrySearch final : public IRegistrySearch {
 public:
  TRegistrySearchResult SearchToSubset(const TRegistrySearchRequest& request) override;
};

}  // namespace kv
