/*
 * Gives the search seam a fallback that lives throughout the run.
 */
#include "registries/registry_search_service.h"

namespace kv {

namespace {
IRegistrySearch noSearch;
}  // namespace

TSeam<IRegistrySearch> RegistrySearchSeam(&noSearch);

}  // namespace kv
