#pragma once
// The search engine over the text registry: a phrase is scanned for in the
// registry's names file (registry_scan.h); the members found become a
// registry subset and, for element searches, the elements that use them
// become the subset file "searched.sub" of the collection's subsets folder.
// A multi-term search adds up its May-find phrases and sifts the elements
// by their Must-find and Must-not-find phrases.
#include <cstdint>
#include <string>
#include <vector>

#include "contents/search_settings.h"

namespace kv {

class TDatabase;
class TRegistry;

class TSearchEngine {
 public:
  explicit TSearchEngine(TDatabase& db, TSearchDefinition& settings = SearchSettings) : db_(db), s_(settings) {}

  // The collection's "searched.sub"; empty without a subsets folder.
  std::string ResultFile() const;
  // One phrase: the members found become subset Subset + 1 of the
  // registry; for an element search their users go into resultFile. False
  // when cancelled or failed.
  bool SearchRegistry(const std::string& text, const std::string& resultFile, bool elementResult);
  // The search of the settings (a phrase, or the three lists of a
  // multi-term search) as an element search into ResultFile(), or as a
  // registry search. False when cancelled or failed.
  bool RunEngine(bool elementResult);
  // Keeps the elements of the result whose texts hold every Must-find
  // phrase and no Must-not-find phrase.
  void SiftResults();
  // Keeps the elements of the result that the branch file holds.
  void LimitToBranch(const std::string& branchFile);

  bool NothingFound() const { return s_.FoundCount == 0; }
  // The information when nothing was found.
  std::string NothingFoundText() const;
  // The caption of the browser that shows count elements found.
  std::string ResultCaption(int32_t count) const;

 private:
  // The found members become subset subset + 1 of the registry, with their
  // sort keys in stem.ord; an element search collects their users into
  // resultFile, a registry search sorts the subset into name order. False
  // when a file could not be written (reported).
  bool FinishRegistryResult(TRegistry& registry, int subset, const std::vector<int32_t>& found,
                            const std::string& resultFile, bool elementResult);
  // The texts of the element's text components, decoded, each after a
  // blank; folded unless case-sensitive.
  std::string SiftText(int32_t element);

  TDatabase& db_;
  TSearchDefinition& s_;
};

}  // namespace kv
