// The registry window's browsing of users: the elements that use the
// current member, or any member of the current subset, written as a subset
// file of the collection and opened in the subset browser.
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "collection/collection_view.h"
#include "foundation/errors.h"
#include "foundation/flag_scope.h"
#include "foundation/progress_box.h"
#include "foundation/shell_services.h"
#include "platform/atomic_replace.h"
#include "registries/lexicon_registry.h"
#include "registries/registry.h"
#include "registries/registry_dialogs.h"
#include "registries/registry_window.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// The collection's subsets folder, made when missing.
fs::path SubsetsFolder() {
  const std::string folder = CollectionViewSeam->SubsetsFolder();
  if (folder.empty()) throw std::runtime_error("the collection has no subsets folder");
  fs::create_directories(folder);
  return folder;
}

}  // namespace

void TRegistryWindow::BrowseCurrent() {
  if (!CheckSelection()) return;
  const int32_t position = CurrentPosition();
  // Pronunciations have no element users to browse.
  if (kind_ == rkPhoneticWord || kind_ == rkPhoneticTranscription) return;
  if (kind_ == rkLexicon) {
    auto* lexicon = dynamic_cast<TLexiconRegistry*>(registry_);
    if (lexicon && lexicon->BrowseWordUsers(position)) view_.CloseWindow();
    return;
  }
  if (BrowseUsers(position)) view_.CloseWindow();
}

bool TRegistryWindow::BrowseUsers(int32_t position) {
  try {
    CollectionViewSeam->CheckWriteAccess(TWriteKind::Learning);
    const fs::path file = SubsetsFolder() / (registry_->Name() + ".sub");
    const int32_t useCount = registry_->GetUseCount(position);
    std::vector<int32_t> users;
    {
      TFlagScope busy(busy_, true);
      TProgressBox box;
      box.Start("Searching for referring elements", std::min(useCount, TRegistry::MaxListedUsers));
      registry_->GetNoOfUser(position, users, true);
    }
    ReplaceFile(file, users.data(), users.size() * sizeof(int32_t));
    const bool opened = OpenUsersBrowser(file.string(), static_cast<int32_t>(users.size()));
    // Users beyond the listed ones are only counted: the browser cannot
    // show them.
    if (opened && useCount >= TRegistry::MaxListedUsers && !ShellSeam->TranslationInUse())
      ShowInformation("Only first " + std::to_string(TRegistry::MaxListedUsers) + " will be displayed");
    return opened;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot browse the users of " + registry_->DescribeMember(position), e);
    return false;
  }
}

void TRegistryWindow::BrowseSubsetUsers() {
  if (Count() == 0) return;
  try {
    CollectionViewSeam->CheckWriteAccess(TWriteKind::Learning);
    const fs::path file = SubsetsFolder() / "registry.sub";
    // A file of an earlier run never stands for this one, which may write
    // none (no subset left for the members with too many users).
    fs::remove(file);
    {
      TFlagScope busy(busy_, true);
      registry_->CollectSubsetUsers(file.string(), Caption());
    }
    std::error_code ec;
    if (!fs::exists(file, ec)) return;  // reported by the collection of users
    const auto count = static_cast<int32_t>(fs::file_size(file) / sizeof(int32_t));
    if (OpenUsersBrowser(file.string(), count)) view_.CloseWindow();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot browse the users of the " + registry_->Name() + " registry", e);
  }
}

bool TRegistryWindow::OpenUsersBrowser(const std::string& file, int32_t count) {
  if (count == 0) {
    std::error_code ec;
    fs::remove(file, ec);
    ShowInformation("No elements found");
    return false;
  }
  return RegistryDialogsSeam->OpenElementBrowser(file, std::to_string(count) + " users of " + Caption());
}

}  // namespace kv
