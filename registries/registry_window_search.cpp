// The registry window's searches: a registry search into the next subset (by
// the search engine, or by a scan of the current subset), a find among the
// names, and find and replace in member names.
#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "collection/contents_services.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/text_search.h"
#include "platform/codepage.h"
#include "registries/registry.h"
#include "registries/registry_search_service.h"
#include "registries/registry_window.h"

namespace kv {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

TSearchOptions OptionsOf(const TRegistryFind& find) {
  TSearchOptions options = 0;
  if (find.Down) options |= soDown;
  if (find.MatchCase) options |= soMatchCase;
  if (find.WholeWord) options |= soWholeWord;
  return options;
}

// The pattern as the stored (8-bit) names hold it.
std::string StoredPattern(const TRegistryFind& find) { return Utf8ToStored(find.Text); }

// The search direction in find concerns the rows, not the text inside a name, so soDown is forced
// here. The pattern must come from StoredPattern, as it is compared with the raw name.
bool NameHolds(TRegistry& registry, int32_t position, const std::string& pattern, TSearchOptions options) {
  std::string raw;
  int32_t p = position;
  registry.GetMemberNameRaw(p, raw);
  return SearchString(raw, pattern, options | soDown) != 0;
}

}  // namespace

// Chooses the engine when the current subset is large enough, with a bound that falls as the text
// grows. Three characters give d = 16.625, so of 10000 members a subset of 602 uses the engine and
// one of 601 is scanned. From seven characters on d is capped at 400.
bool SearchUsesEngine(int32_t all, int32_t current, size_t textLength) {
  const double d = std::min(std::pow(2.5, static_cast<double>(textLength)) + 1, 400.0);
  return current >= all / d;
}

// Reverses the index so that a descending sort gives name order: with highest 100, index 1 becomes
// 100 and index 100 becomes 1.
int32_t NameOrderKey(int32_t highest, int32_t index) { return highest - index + 1; }

// The use count decides first; ordinal and file size order members within one count, larger files
// with higher ordinals getting the smaller key. Count 1, ordinal 500000 and size 200000 give s = o
// = 0.5 and key 0.75 * 4294967, rounded to 3221225; count 2 adds 4294967.
int32_t PriorityKey(int32_t useCount, double meanOrdinal, int64_t fileSize) {
  constexpr int32_t Max = std::numeric_limits<int32_t>::max();
  constexpr int32_t ListedLimit = 500;
  if (useCount > ListedLimit) return Max;
  // At the limit of 500 uses the largest key is 500 * 4294967 = 2147483500, which still fits 32
  // bits. Higher counts share Max and so stand behind the rest in ascending order.
  constexpr int64_t f = Max / ListedLimit;
  const double o = std::clamp(meanOrdinal / 1000000.0, 0.0001, 1.0);
  const double s = std::min(static_cast<double>(fileSize < 0 ? 1 : fileSize) / 400000.0, 1.0);
  const int64_t key = (int64_t{useCount} - 1) * f + std::llround((1 - s * o) * static_cast<double>(f));
  return static_cast<int32_t>(key);
}

std::string SubstitutionsDone(int32_t count) {
  return std::to_string(count) + " substitution" + (count > 1 ? "s" : "") + " done";
}

// ---------------------------------------------------------------- registry search

bool TRegistryWindow::TakeTargetSubset(int& target) { return registry_->GetNextSubsetNo(target); }

void TRegistryWindow::SearchMembers(TRegistryFindMode mode, const TRegistryFind& find) {
  // Remembered before the mode is looked at, so FindNext and the dialogs start from this text
  // after either kind of search.
  lastFind_ = find;
  if (mode == TRegistryFindMode::FindFirst) {
    FindText(find);
    return;
  }
  int target = 0;
  if (!TakeTargetSubset(target)) return;
  view_.CloseFindDialogs();
  busy_ = true;
  try {
    const int current = registry_->CurrentSubset();
    const int32_t all = registry_->SubsetCount(0);
    const int32_t members = Count();
    // The length is counted in UTF-16 units, not UTF-8 bytes, so accented letters don't make the
    // text seem longer.
    if (SearchUsesEngine(all, members, QString::fromStdString(find.Text).size())) {
      TRegistrySearchRequest request;
      request.Kind = kind_;
      request.Subset = current;
      request.Text = find.Text;
      request.CaseSensitive = find.MatchCase;
      request.MatchWords = find.WholeWord;
      const TRegistrySearchResult found = RegistrySearchSeam->SearchToSubset(request);
      if (found.Found > 0) {
        registry_->ReloadMembers(target);
        // The searched subset is made current again, so that SwitchSubset starts from it. A search
        // that found nothing shows its message only if it ran to completion.
        registry_->SetSubset(current);
        SwitchSubset(target);
      } else if (found.Completed) {
        ShowInformation("Text not found\n" + Quoted(find.Text));
      }
    } else {
      ScanSubset(find, target);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error searching registry", e);
  }
  // Placed after the handler, so the flag is cleared after a reported error as well.
  busy_ = false;
}

void TRegistryWindow::ScanSubset(const TRegistryFind& find, int target) {
  if (find.Text.empty()) return;
  try {
    const std::string pattern = StoredPattern(find);
    const TSearchOptions options = OptionsOf(find);
    const int current = registry_->CurrentSubset();
    const int32_t members = Count();
    const int32_t highest = registry_->HighestPosition();
    std::vector<std::pair<int32_t, int32_t>> hits;  // key, position
    std::unique_ptr<TProgressBox> box;
    registry_->UnloadMembers(target);
    TFilesBracket files(*registry_);
    for (int32_t i = 1; i <= members; ++i) {
      if (i % 15 == 0) {
        // The box is created at the 15th row, so a shorter scan shows none. After a break the hits
        // found so far are still stored.
        if (!box) {
          box = std::make_unique<TProgressBox>();
          box->Start("Selecting " + Quoted(find.Text), members);
        }
        box->ShowDone(i);
        box->SetCounter("Found:", static_cast<int64_t>(hits.size()));
        if (box->Break()) break;
      }
      const int32_t position = PositionAt(i);
      if (position <= 0 || registry_->IsMemberDeleted(position)) continue;
      if (!NameHolds(*registry_, position, pattern, options)) continue;
      // The sort key needs the member's index in the full list, not its row in the scanned subset.
      // The scanned subset is restored at once, because the loop goes on reading its rows.
      registry_->SetSubset(0);
      const int32_t index = registry_->IndexOfPosition(position);
      registry_->SetSubset(current);
      if (index <= 0) {
        ShowError("Cannot process " + registry_->DescribeMember(position));
        continue;
      }
      hits.emplace_back(NameOrderKey(highest, index), position);
    }
    if (box) box->Finish();
    // Largest key first: the hits stand in name order.
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int32_t> positions;
    positions.reserve(hits.size());
    for (const auto& hit : hits) positions.push_back(hit.second);
    // An empty result stays as an empty subset file.
    registry_->StoreSubset(target, positions);
    registry_->SetSubset(current);
    if (positions.empty()) {
      ShowInformation("Text not found\n" + Quoted(find.Text));
      return;
    }
    SwitchSubset(target);
  } catch (const std::exception& e) {
    ShowExceptionError("Error searching for " + Quoted(find.Text), e);
  }
}

// ---------------------------------------------------------------- find among names

bool TRegistryWindow::FindText(const TRegistryFind& find) {
  if (find.Text.empty() || Count() == 0) return false;
  lastFind_ = find;
  try {
    const std::string pattern = StoredPattern(find);
    const TSearchOptions options = OptionsOf(find);
    const int32_t start = place_.Current;
    const int32_t n = Count();
    const int32_t remaining = find.Down ? n - start : start - 1;
    std::unique_ptr<TProgressBox> box;
    TFilesBracket files(*registry_);
    const int32_t step = find.Down ? 1 : -1;
    for (int32_t i = start + step; i >= 1 && i <= n; i += step) {
      // True every 40 rows counted from the start: from row 10 downwards at 50 and 90, from row
      // 100 upwards at 60 and 20.
      if (i % 40 == start % 40) {
        if (!box) {
          box = std::make_unique<TProgressBox>();
          box->Start("Searching for " + Quoted(find.Text), remaining);
        }
        box->ShowDone(std::abs(i - start));
        if (box->Break()) break;
      }
      const int32_t position = PositionAt(i);
      if (position <= 0 || registry_->IsMemberDeleted(position)) continue;
      if (!NameHolds(*registry_, position, pattern, options)) continue;
      if (box) box->Finish();
      view_.SetFindBoxText(TitleAt(i));
      ShowMembers(i, i);
      return true;
    }
    if (box) box->Finish();
    ShowInformation("Text not found\n" + Quoted(find.Text));
  } catch (const std::exception& e) {
    ShowExceptionError("Error searching for " + Quoted(find.Text), e);
  }
  return false;
}

// ---------------------------------------------------------------- replace

void TRegistryWindow::ReplaceCurrent(const TRegistryFind& find, const std::string& replacement) {
  if (!CheckSelection() || find.Text.empty()) return;
  try {
    const int32_t position = CurrentPosition();
    std::string name;
    int32_t p = position;
    registry_->GetMemberName(p, name);
    // The last argument carries the case choice alone; WholeWord is not passed on.
    registry_->ReplaceMemberText(position, name, find.Text, replacement, find.MatchCase ? 0x20 : 0);
    shown_ = -1;
    ShowMembers(place_.Top, place_.Current);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot replace text " + Quoted(find.Text), e);
  }
}

int32_t TRegistryWindow::ReplaceAll(const TRegistryFind& find, const std::string& replacement) {
  if (find.Text.empty()) return 0;
  const QString f = QString::fromStdString(find.Text).toUpper();
  // Compared in upper case whatever MatchCase says: replacing "cat" with "Concatenate" is refused,
  // as the result would contain the searched text again.
  if (QString::fromStdString(replacement).toUpper().contains(f)) {
    ShowError("Cannot run Replace All on infinitely recursive replacements");
    return 0;
  }
  int32_t total = 0;
  try {
    const std::string pattern = StoredPattern(find);
    // ReplaceMemberText is told nothing about whole words, so the filter drops that option too and
    // lets through the names it would change.
    const TSearchOptions options = OptionsOf(find) & ~soWholeWord;
    // Each member is visited once, from a list taken before the first
    // rename: a renamed member moves in the name order and would otherwise
    // be met again.
    std::vector<int32_t> members;
    const int32_t n = Count();
    if (find.Down) {
      // Starts at the current row, which is included, and runs in the chosen direction; rows on
      // the other side are left out. Row 0, meaning no current row, starts at 1 when going down.
      for (int32_t i = std::max(place_.Current, 1); i <= n; ++i) members.push_back(PositionAt(i));
    } else {
      for (int32_t i = std::min(place_.Current, n); i >= 1; --i) members.push_back(PositionAt(i));
    }
    TProgressBox box;
    box.Start("Replacing " + Quoted(find.Text) + " with " + Quoted(replacement), static_cast<int64_t>(members.size()));
    box.SetCounter("Replaced:", 0);
    TFilesBracket files(*registry_);
    for (size_t i = 0; i < members.size(); ++i) {
      if (i % 40 == 0) {
        box.ShowDone(static_cast<int64_t>(i));
        if (box.Break()) break;
      }
      const int32_t position = members[i];
      if (position <= 0 || registry_->IsMemberDeleted(position)) continue;
      if (!NameHolds(*registry_, position, pattern, options)) continue;
      std::string name;
      int32_t p = position;
      registry_->GetMemberName(p, name);
      const int32_t made = registry_->ReplaceMemberText(position, name, find.Text, replacement,
                                                        find.MatchCase ? 0x20 : 0);
      if (made > 0) {
        total += made;
        // Besides the check every 40 members, the box is updated after a member that changed, so
        // the counter keeps up and a break takes effect at once.
        box.ShowDone(static_cast<int64_t>(i));
        box.SetCounter("Replaced:", total);
        if (box.Break()) break;
      }
    }
    box.Finish();
    shown_ = -1;
    ShowMembers(place_.Top, place_.Current);
    if (total > 0)
      ShowInformation(SubstitutionsDone(total));
    else
      ShowInformation("Text not found\n" + Quoted(find.Text));
    view_.CloseFindDialogs();
    // Titles shown elsewhere are the renamed texts.
    if (total > 0) {
      ElementWindowSeam->MarkForReload(true);
      ContentsSeam->InvalidateTree();
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error replacing " + Quoted(find.Text), e);
  }
  // total is declared outside the try block, so after a reported error the substitutions made
  // until then are still returned.
  return total;
}

}  // namespace kv
