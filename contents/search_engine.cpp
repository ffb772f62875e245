// The search engine: registry scans, multi-term searches and sifting.
#include "contents/search_engine.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <unordered_set>
#include <vector>

#include "collection/component_data.h"
#include "collection/database.h"
#include "contents/registry_scan.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"
#include "registries/registry.h"
#include "scheduling/subset_algebra.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::vector<int32_t> ReadSubset(const std::string& file) {
  TQueue q(file, false);
  std::vector<int32_t> out;
  out.reserve(static_cast<size_t>(q.Count()));
  for (int32_t i = 1; i <= q.Count(); ++i) out.push_back(q.GetItem(i));
  return out;
}

// An empty list is written as well; SearchRegistry and LimitToBranch use that to leave an empty
// result in place of an old one.
void WriteSubset(const std::string& file, const std::vector<int32_t>& elements) {
  TQueue q("", false);
  for (int32_t e : elements) q.Add(e, true);
  q.SaveToFile(file);
}

}  // namespace

// An empty path means there is nowhere to put a result, so callers test for it before they read or
// write the file.
std::string TSearchEngine::ResultFile() const {
  std::string folder;
  if (!db_.CollectionOpen || !db_.GetSubsetsFolder(folder)) return {};
  return (fs::path(folder) / "searched.sub").string();
}

// Scans for one phrase and passes the hits to FinishRegistryResult. The pattern and the count stay
// in the shared settings, where RunEngine and the message texts read them, so each call overwrites
// those of the one before.
bool TSearchEngine::SearchRegistry(const std::string& text, const std::string& resultFile, bool elementResult) {
  if (text.empty()) return true;
  // The scan folds the entries but not the pattern, so the pattern has to be folded here under the
  // same CaseSensitive flag.
  s_.SearchPattern = s_.CaseSensitive ? CutAtCharacter(text) : FoldSearchCase(CutAtCharacter(text));
  s_.FoundCount = 0;
  auto* registry = dynamic_cast<TRegistry*>(db_.GetRegistry(s_.RegistryKind));
  if (!registry) {
    ShowError("Error searching for " + Quoted(s_.SearchPattern));
    return false;
  }
  TRegistryScanRequest request;
  request.Pattern = s_.SearchPattern;
  request.CaseSensitive = s_.CaseSensitive;
  request.MatchWords = s_.MatchWords;
  // Keeps the subset that receives the hits, one higher, within 1 to 5: a setting of 7 is searched
  // as 4 and stored as 5.
  request.Subset = std::clamp(s_.Subset, 0, 4);
  const TRegistryScanResult found = ScanRegistry(*registry, request);
  s_.FoundCount = static_cast<int32_t>(found.Positions.size());
  // A result of an earlier search must not stand for this one.
  if (elementResult && !resultFile.empty()) WriteSubset(resultFile, {});
  if (s_.FoundCount > 0) {
    try {
      if (!FinishRegistryResult(*registry, request.Subset, found.Positions, resultFile, elementResult)) return false;
    } catch (const std::exception& e) {
      ShowExceptionError("Error displaying search results", e);
      return false;
    }
  }
  // Hits gathered before a cancel have been stored by now; false still tells the caller that the
  // scan did not run to its end.
  return !found.Cancelled && !found.Failed;
}

bool TSearchEngine::FinishRegistryResult(TRegistry& registry, int subset, const std::vector<int32_t>& found,
                                         const std::string& resultFile, bool elementResult) {
  // The hits become the next subset, with a key file beside it that puts
  // them in name order: the highest position less the member's place in the
  // searched subset's name index, so that the largest key is the first name.
  registry.SetSubset(subset);
  const int32_t highest = registry.HighestPosition();
  TQueue keys("", false);
  // With a highest position of 10, the first name gets 10 - 1 + 1 = 10 and the third 10 - 3 + 1 =
  // 8. Keys are added in the order of found, the same list that is stored as the subset, so that
  // each key lines up with its member.
  for (int32_t p : found) keys.Add(highest - registry.IndexOfPosition(p) + 1, true);
  const int n = subset + 1;
  registry.StoreSubset(n, found);
  const std::string keyFile = registry.GetFileStem() + ".ord";
  if (!keys.SaveToFile(keyFile)) return false;  // reported
  if (elementResult) {
    // The users are collected with the new subset selected; afterwards the registry goes back to
    // the whole set.
    registry.SetSubset(n);
    registry.CollectSubsetUsers(resultFile, Quoted(s_.SearchPattern));
    registry.SetSubset(0);
    return true;
  }
  // The sort works on the subset's file, so the members are reloaded after it to take up the new
  // order. Only then is the key file removed.
  SortSubsetFile(registry.GetSubsetFileName(n).string(), keyFile);
  registry.ReloadMembers(n);
  fs::remove(keyFile);
  return true;
}

// Runs a single phrase directly. A multi-term search first gathers candidates by scanning, from
// the first Must-find phrase or else from the May-find phrases together, and then lets SiftResults
// test their texts.
bool TSearchEngine::RunEngine(bool elementResult) {
  const std::string result = elementResult ? ResultFile() : std::string();
  if (elementResult && result.empty()) return false;
  if (!s_.MultiTerm) return SearchRegistry(s_.SearchText, result, elementResult);
  try {
    const fs::path tmp = fs::path(result).parent_path() / "tmp";
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    bool ok = true;
    if (!s_.MustFind.empty()) {
      // One Must-find phrase is enough for the candidates: an element that holds them all is among
      // the users of the first. The others are left to the sift.
      ok = SearchRegistry(s_.MustFind.front(), result, true);
    } else {
      int32_t total = 0;
      std::vector<std::string> files;
      for (size_t i = 0; i < s_.MayFind.size() && ok; ++i) {
        // The first phrase writes straight into the result and the others into files of their own:
        // three phrases give the result, mayfind1.sub and mayfind2.sub. Sharing one file would
        // lose hits, since SearchRegistry empties its target first.
        files.push_back(i == 0 ? result : (tmp / ("mayfind" + std::to_string(i) + ".sub")).string());
        ok = SearchRegistry(s_.MayFind[i], files.back(), true);
        total += s_.FoundCount;
      }
      // Starts at 1 because files[0] is the result itself, to which the others are added.
      for (size_t i = 1; i < files.size(); ++i)
        if (fs::exists(files[i])) AddSubsets(result, files[i], result);
      // The display goes by every phrase: found when any phrase was, named
      // by the first.
      s_.FoundCount = total;
      if (!s_.MayFind.empty()) s_.SearchPattern = s_.MayFind.front();
    }
    // A single Must-find phrase has been answered by the scan alone, so loading every candidate
    // again is spared.
    const bool onlyOneMustFind = s_.MustFind.size() == 1 && s_.MayFind.empty() && s_.MustNotFind.empty();
    if (ok && !(s_.MustFind.empty() && s_.MustNotFind.empty()) && !onlyOneMustFind) SiftResults();
    return ok;
  } catch (const std::exception& e) {
    ShowExceptionError("Error searching for " + Quoted(s_.SearchPattern), e);
    return false;
  }
}

std::string TSearchEngine::SiftText(int32_t element) {
  std::string text;
  TComponentData data(&db_.View());
  if (!data.LoadElement(element)) return text;
  IRegistry* texts = db_.GetRegistry(rkText);
  if (!texts) return text;
  for (int c = 1; c <= data.ComponentNo; ++c) {
    const uint8_t type = data.GetComponentType(c);
    if (type != ctText && type != ctSpell && type != ctRTF && type != ctHTML) continue;
    int32_t member = data.GetTextMember(c);
    if (member == 0) continue;
    std::string name;
    texts->GetMemberName(member, name);
    // The blank keeps neighbouring texts apart: "ab" and "cd" become " ab cd", in which "bc" is
    // not found.
    text += ' ';
    text += name;
  }
  return s_.CaseSensitive ? text : FoldSearchCase(text);
}

void TSearchEngine::SiftResults() {
  const std::string file = ResultFile();
  if (file.empty()) return;
  // Read completely before the loop, because the same file is overwritten at the end.
  const std::vector<int32_t> candidates = ReadSubset(file);
  std::unique_ptr<TProgressBox> box;
  if (candidates.size() > 50) {
    box = std::make_unique<TProgressBox>();
    box->Start("Sifting the results", static_cast<int64_t>(candidates.size()));
  }
  std::vector<int32_t> passed;
  std::unordered_set<int32_t> seen;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const int32_t e = candidates[i];
    // The box is updated and asked for a cancel at every 25th candidate only. A cancel ends the
    // loop, and the elements passed so far are still written.
    if (box && i % 25 == 0) {
      box->ShowDone(static_cast<int64_t>(i));
      box->SetReportText("Sift: " + db_.ElementCaption(e));
      box->SetCounter("Found:", static_cast<int64_t>(passed.size()));
      if (box->Break()) break;
    }
    // Only passed elements are remembered, which is enough to keep the output free of duplicates:
    // 7, 7, 9 becomes 7, 9 if both pass.
    if (seen.contains(e)) continue;
    const std::string text = SiftText(e);
    const auto in = [&](const std::string& phrase) { return text.find(phrase) != std::string::npos; };
    // An empty list does not exclude anything: all_of and none_of are both true for it, so a
    // search with Must-not-find phrases alone needs no special case.
    if (std::all_of(s_.MustFind.begin(), s_.MustFind.end(), in) &&
        std::none_of(s_.MustNotFind.begin(), s_.MustNotFind.end(), in)) {
      seen.insert(e);
      passed.push_back(e);
    }
  }
  WriteSubset(file, passed);
}

void TSearchEngine::LimitToBranch(const std::string& branchFile) {
  const std::string file = ResultFile();
  if (file.empty()) return;
  IntersectSubsets(branchFile, file, file);
  // An empty intersection removes the file; the browser shows it empty.
  std::error_code ec;
  // This form of exists does not throw; an error counts as a missing file.
  if (!fs::exists(file, ec)) WriteSubset(file, {});
}

std::string TSearchEngine::NothingFoundText() const {
  if (s_.MultiTerm) return "No elements related to " + Quoted(s_.SearchPattern) + " found";
  return Quoted(s_.SearchText) + " not found";
}

// Only a count of 1 takes the singular, so 0 reads "0 elements with".
std::string TSearchEngine::ResultCaption(int32_t count) const {
  // What the person typed, not the folded pattern the scan compares.
  return std::to_string(count) + (count == 1 ? " element with " : " elements with ") + Quoted(s_.SearchText);
}

}  // namespace kv
