/*
 * Runs a registry search by copying the request into the shared SearchSettings, and reads the
 * number of hits back from there once the engine has finished.
 */
#include "contents/engine_registry_search.h"

#include "collection/database.h"
#include "contents/search_engine.h"
#include "contents/search_settings.h"

namespace kv {

TRegistrySearchResult TEngineRegistrySearch::SearchToSubset(const TRegistrySearchRequest& request) {
  // Without an open collection the settings stay untouched.
  if (!Database || !Database->CollectionOpen) return {};
  TSearchDefinition& s = SearchSettings;
  TakeFindSettings(s, request.Text, request.CaseSensitive, request.MatchWords);
  s.Kind = TSearchKind::RegistryFindAll;
  s.RegistryKind = request.Kind;
  s.Subset = request.Subset;
  TSearchEngine engine(*Database);
  const bool completed = engine.SearchRegistry(s.SearchText, {}, false);
  return {s.FoundCount, completed};
}

}  // namespace kv
