// The registry window's subset chain: walking it, deleting a subset, the
// sort results, and the commands that build the next subset from the one
// shown.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "collection/database.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "foundation/message_box.h"
#include "foundation/progress_box.h"
#include "platform/atomic_replace.h"
#include "platform/file_handle.h"
#include "registries/registry.h"
#include "registries/registry_detail.h"
#include "registries/registry_file.h"
#include "registries/registry_window.h"
#include "registries/translation_registry.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// Moves the window along a chain of subsets, where number 0 is the whole registry. Every step goes
// through SwitchSubset, which keeps the user's place by member position, not by list index. The
// commands that build a subset ask TakeTargetSubset for a number, fill that subset and then switch
// to it. A sort result is one more subset, marked by KeySorted; stepping up, stepping down and
// deleting all leave it through LeaveSortedSubset, which removes it and clears the mark.
fs::path StemFile(const TRegistry& registry, const char* extension) {
  return fs::path(registry.GetFileStem() + extension);
}

// Copies a kept result (the layout of a subset file) over a subset's file;
// the subset is read from it as any subset file is.
void CopyOverSubset(TRegistry& registry, const fs::path& from, int subset) {
  // The whole source is in memory before the subset is unloaded, so an exception while reading
  // leaves the subset's file and loaded members untouched.
  TFileHandle f = TFileHandle::Open(from, TOpenMode::Read);
  std::string bytes(static_cast<size_t>(f.Size()), '\0');
  if (!bytes.empty()) f.ReadAt(0, bytes.data(), bytes.size());
  // The loaded members go before the file changes and are read again afterwards; a list kept in
  // memory would still describe the old file.
  registry.UnloadMembers(subset);
  ReplaceFile(registry.GetSubsetFileName(subset), bytes);
  // The number shown is noted before the reload and set back after it, so refilling a subset does
  // not by itself change which one is current.
  const int shown = registry.CurrentSubset();
  registry.ReloadMembers(subset);
  registry.SetSubset(shown);
}

// The text completes the progress title, as in "Sorting registry for member priority"; a value
// outside the three modes gives an empty string.
const char* SortActivity(TRegistrySortMode mode) {
  switch (mode) {
    case TRegistrySortMode::Frequency: return "member use frequency";
    case TRegistrySortMode::Priority: return "member priority";
    case TRegistrySortMode::FileSize: return "member file size";
  }
  return "";
}

}  // namespace

// ---------------------------------------------------------------- walking

void TRegistryWindow::SwitchSubset(int subset) {
  // Both positions must be read while the old subset is still current, because an index means
  // something else in the next one: the member at index 5 here may be at index 2 there.
  const int32_t topPosition = PositionAt(place_.Top);
  const int32_t currentPosition = CurrentPosition();
  registry_->SetSubset(subset);
  // Success is judged by reading the current subset back. On failure the window's marks and place
  // are left alone.
  if (registry_->CurrentSubset() != subset) {
    ShowError("Cannot set registry subset " + std::to_string(subset));
    return;
  }
  shown_ = -1;
  listed_ = 0;
  // One entry per position plus entry 0, so a highest position of 10 needs 11. Marks already set
  // survive the switch, as resize zeroes just the added entries.
  marks_.resize(static_cast<size_t>(registry_->HighestPosition()) + 1, 0);
  // A top member that the new subset lacks gives way to index 1, and a missing current member
  // gives way to the top one.
  const int32_t top = std::max(registry_->IndexOfPosition(topPosition), 1);
  const int32_t found = registry_->IndexOfPosition(currentPosition);
  ShowMembers(top, found > 0 ? found : top);
  view_.CloseFindDialogs();
}

void TRegistryWindow::PreviousSubset() {
  const int current = registry_->CurrentSubset();
  if (current < 1) {
    ReportBug("SuperSetClick on CurrentSubset<1");
    return;
  }
  // A sort result does not outlive stepping away from it, so leaving it deletes it instead of just
  // switching.
  if (registry_->KeySorted) {
    LeaveSortedSubset(current - 1);
    return;
  }
  SwitchSubset(current - 1);
}

void TRegistryWindow::NextSubset() {
  int current = registry_->CurrentSubset();
  // Subset numbers run from 0 to 5, so there is nothing below 5 to step to.
  if (current >= 5) {
    ReportBug("SubSetClick with CurrentSubset>=MaxSubsets");
    return;
  }
  if (registry_->KeySorted) {
    // The sort result goes; what stood above it moves down into its place
    // and is shown.
    LeaveSortedSubset(current - 1);
    std::error_code ec;
    // Leaving sorted subset 2 shows 1 and deletes 2; if a file numbered 2 exists after that, it is
    // shown, otherwise the window stays on 1. An error from the check counts as no file.
    if (fs::exists(registry_->GetSubsetFileName(current), ec)) SwitchSubset(current);
    return;
  }
  SwitchSubset(current + 1);
}

void TRegistryWindow::DeleteCurrentSubset() {
  const int current = registry_->CurrentSubset();
  if (current == 0) {
    ReportBug("Deleting Subset 0");
    return;
  }
  if (AskYesNo("Delete current registry subset?") != mrYes) return;
  if (registry_->KeySorted) {
    LeaveSortedSubset(0);
    return;
  }
  // The window moves to the whole registry first, so the subset being deleted is no longer the one
  // on show.
  SwitchSubset(0);
  registry_->DeleteSubset(current);
  view_.ShowList();
}

// Expects the sort result to be the current subset and takes its number before switching, since
// after the switch CurrentSubset names the one below.
void TRegistryWindow::LeaveSortedSubset(int below) {
  const int sorted = registry_->CurrentSubset();
  SwitchSubset(below);
  registry_->DeleteSubset(sorted);
  // Set once more, so that the current subset is the one below whatever the deletion did to it.
  registry_->SetSubset(below);
  registry_->KeySorted = false;
  view_.SetSortedView(false);
  // Shown again because SwitchSubset drew the list while the sorted view was still on.
  ShowMembers(place_.Top, place_.Current);
}

// ---------------------------------------------------------------- sorting

int32_t TRegistryWindow::SortKey(TRegistrySortMode mode, int32_t position) {
  switch (mode) {
    case TRegistrySortMode::Frequency: return registry_->GetUseCount(position);
    case TRegistrySortMode::FileSize:
    case TRegistrySortMode::Priority: {
      // In registries of other kinds each member gets the same largest key, so a priority sort
      // leaves them in order of position.
      if (mode == TRegistrySortMode::Priority && kind_ != rkImage && kind_ != rkSound && kind_ != rkVideo)
        return std::numeric_limits<int32_t>::max();
      // Stays -1 when no file is present or its size cannot be read; the priority key receives
      // that -1 as it is.
      int64_t size = -1;
      try {
        std::string file;
        TMemberFileStatus status = mfsNone;
        // The lookup works on a copy, so position still names the member asked about in the use
        // count and messages below.
        int32_t p = position;
        registry_->FindMemberFile(p, 0, file, false, status);
        std::error_code ec;
        if (status == mfsPresent) size = static_cast<int64_t>(fs::file_size(file, ec));
        if (ec) size = -1;
      } catch (const std::exception& e) {
        ShowExceptionError("Cannot get member file size for " + registry_->DescribeMember(position), e);
      }
      // Sizes are clamped to what the 32-bit key holds: -1 becomes 0, so missing and empty files
      // tie, and anything above 2147483647 becomes 2147483647.
      if (mode == TRegistrySortMode::FileSize)
        return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(size, 0), std::numeric_limits<int32_t>::max()));
      try {
        const int32_t uses = registry_->GetUseCount(position);
        double ordinal = 0;
        // The ordinal is the mean over the users, so 10 and 20 give 15. It stays 0 without users,
        // with more than MaxListedUsers, or with no open collection.
        if (uses > 0 && uses <= IRegistry::MaxListedUsers && Database) {
          std::vector<int32_t> users;
          registry_->GetNoOfUser(position, users, false);
          for (int32_t u : users) ordinal += Database->GetOrdinal(u);
          if (!users.empty()) ordinal /= static_cast<double>(users.size());
        }
        return PriorityKey(uses, ordinal, size);
      } catch (const std::exception& e) {
        ShowExceptionError("Cannot get member priority for " + registry_->DescribeMember(position), e);
        return 0;
      }
    }
  }
  return 0;
}

void TRegistryWindow::SortRegistry(TRegistrySortMode mode) {
  const fs::path sorted = StemFile(*registry_, ".SRT");
  std::error_code ec;
  if (fs::exists(sorted, ec) && AskYesNo("Use old sort result?") == mrYes) {
    // The file holds one 4-byte position per member, so 1000 members make 4000 bytes. A mismatch
    // only warns and the old result is still used. Nothing in the file tells which mode it was
    // sorted by.
    const int64_t expected = int64_t{4} * registry_->SubsetCount(0);
    const auto size = static_cast<int64_t>(fs::file_size(sorted, ec));
    if (size != expected)
      ShowInformation("Warning! Size mismatch!\nRegistry: " + std::to_string(expected) +
                      "\nSorted: " + std::to_string(size));
    UseSortedSubset();
    return;
  }
  try {
    // An earlier sort result is removed properly first; switching to 0 alone would leave KeySorted
    // set on the whole registry.
    if (registry_->KeySorted) LeaveSortedSubset(registry_->CurrentSubset() - 1);
    SwitchSubset(0);
    const int32_t highest = registry_->HighestPosition();
    TProgressBox box;
    // The range is a fifth longer than the scan, leaving room for sorting and writing: 1000
    // positions give 1200.
    box.Start(std::string("Sorting registry for ") + SortActivity(mode), std::llround(highest * 1.2));
    registry_->SaveLoadedSubsets();
    // Priority polls more often because each key may need a file size and the ordinals of all
    // listed users.
    const int32_t every = mode == TRegistrySortMode::Priority ? 5 : 30;
    std::vector<std::pair<int32_t, int32_t>> keyed;  // key, position
    keyed.reserve(static_cast<size_t>(highest));
    {
      // The member file is read in blocks; the use count is in the record,
      // the other keys ask the member's files.
      TFilesBracket files(*registry_);
      TRegistryFile mem;
      mem.Open(registry_->GetFileStem() + ".mem", false, false);
      bool stopped = false;
      registry_detail::ForEachRecordOf(mem, [&](int32_t p, const TRegistryMemberRecord& record) {
        // The callback cannot end the walk, so after a break the remaining records are passed over
        // here, as are positions beyond the highest one read at the start.
        if (stopped || p > highest) return;
        if (p % every == 0) {
          box.ShowDone(p);
          if (box.Break()) {
            stopped = true;  // the part sorted so far is used
            return;
          }
        }
        if (record.TextOffset == 0) return;
        keyed.emplace_back(mode == TRegistrySortMode::Frequency ? record.UseCount : SortKey(mode, p), p);
      });
    }
    box.AddMessage("Sorting", false);
    // Largest key first; equal keys keep the order of positions.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int32_t> positions;
    positions.reserve(keyed.size());
    for (const auto& k : keyed) positions.push_back(k.second);
    // Only the positions are written, in sorted order: keys 3, 7, 7 at positions 1, 2, 3 are
    // stored as 2, 3, 1, in 12 bytes.
    ReplaceFile(sorted, positions.data(), positions.size() * 4);
    box.Finish();
    UseSortedSubset();
  } catch (const std::exception& e) {
    ShowExceptionError("Error sorting registry", e);
  }
}

void TRegistryWindow::UseSortedSubset() {
  int target = 0;
  if (!TakeTargetSubset(target)) return;
  try {
    view_.SetSortedView(true);
    CopyOverSubset(*registry_, StemFile(*registry_, ".SRT"), target);
    SwitchSubset(target);
    // Set last, once the subset is in place, so after an exception the handler has just the view
    // to put back.
    registry_->KeySorted = true;
  } catch (const std::exception& e) {
    view_.SetSortedView(false);
    ShowExceptionError("Error sorting registry", e);
  }
}

// ---------------------------------------------------------------- building subsets

void TRegistryWindow::ExtractToSubset() {
  int target = 0;
  if (!TakeTargetSubset(target)) return;
  std::vector<int32_t> chosen;
  // List indexes start at 1 and are turned into positions while the source subset is still
  // current.
  for (int32_t i = 1; i <= Count(); ++i)
    if (Marked(i)) chosen.push_back(PositionAt(i));
  registry_->StoreSubset(target, chosen);
  // SwitchSubset keeps marks, so they are cleared here or the extracted members would still be
  // marked in the new subset.
  std::fill(marks_.begin(), marks_.end(), 0);
  place_ = {1, 1};
  SwitchSubset(target);
  ShowMembers(1, 1);
}

void TRegistryWindow::MatchToSubset() {
  int target = 0;
  if (!TakeTargetSubset(target)) return;
  const std::string file = BrowseForSubsetFile();
  if (file.empty()) return;
  busy_ = true;
  try {
    registry_->SelectMembersUsedBySubset(file, target);
    SwitchSubset(target);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot match registry to subset", e);
  }
  // Cleared after the handler, so success and a caught exception both end here; a return added
  // inside the try would leave the window busy.
  busy_ = false;
}

void TRegistryWindow::SelectFormat() {
  std::vector<std::string> captions;
  if (kind_ == rkText)
    captions = {"TXT", "RTF", "HTML"};
  else if (kind_ == rkImage)
    captions = {"BMP", "GIF", "JPEG"};
  // Kinds other than text and image have no choices, and the command ends before a target is
  // taken.
  if (captions.empty()) {
    ShowInformation("No members found");
    return;
  }
  int target = 0;
  if (!TakeTargetSubset(target)) return;
  TChoiceRequest request;
  request.Message = "Select format";
  request.Keys = {"0", "1", "2"};
  request.Captions = captions;
  const std::string chosen = MessageBoxSeam->SelectChoices(request);
  if (chosen.empty()) return;
  busy_ = true;
  try {
    // The key's distance from '0' is the format number: "1" gives 1, which is RTF for texts and
    // GIF for images.
    registry_->SelectFormatMembers(target, static_cast<uint8_t>(chosen[0] - '0'));
    SwitchSubset(target);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot select format subset", e);
  }
  busy_ = false;
}

void TRegistryWindow::SelectUntranslated() {
  int target = 0;
  if (!TakeTargetSubset(target)) return;
  busy_ = true;
  try {
    const fs::path old = StemFile(*registry_, ".UNT");
    std::error_code ec;
    if (fs::exists(old, ec) && AskYesNo("Use old selection?") == mrYes) {
      view_.SetFindBoxText({});
      CopyOverSubset(*registry_, old, target);
    } else {
      // The namespace is needed: inside this method the bare name finds the method itself, which
      // takes no arguments.
      kv::SelectUntranslated(*registry_, target);
    }
    SwitchSubset(target);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot match registry to subset", e);
  }
  busy_ = false;
}

}  // namespace kv
