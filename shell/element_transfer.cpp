#include "shell/element_transfer.h"

#include <filesystem>

#include "collection/database.h"
#include "collection/element_folders.h"
#include "collection/element_links.h"
#include "exchange/import_collection.h"
#include "exchange/text_export.h"
#include "foundation/collection_access.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "platform/paths.h"
#include "shell/collection_commands.h"
#include "shell/exchange_commands.h"

namespace kv {

namespace fs = std::filesystem;

bool CheckTransferDestination(TDatabase& db, TCollectionCommands& collections, const std::string& path) {
  std::error_code ec;
  if (fs::is_regular_file(ResolveCaseInsensitive(path), ec)) return true;
  const std::string source = db.KnoPath(), sourceBase = db.CollectionPath;
  collections.CloseCollection();
  std::string destination = path;
  bool created = false;
  const bool exists = db.CreateAbsent(destination, true, created);
  // Declined or failed: the source comes back rather than leaving the user
  // without a collection.
  TSkipPasswordOnce skip(sourceBase);
  std::string reopen = source;
  collections.OpenCollection(reopen, true);
  return exists;
}

namespace {

// The elements written into the transfer file; false when nothing was.
bool WriteTransferFile(TDatabase& db, TTransferScope scope, int32_t root, const std::string& subset,
                       const std::vector<int32_t>& elements, const std::string& file) {
  switch (scope) {
    case TTransferScope::Branch: {
      TTextExportOptions options;
      options.Mode = TTextExportMode::Transfer;
      return ExportBranchAsText(db, root, file, options);
    }
    case TTransferScope::SubsetFile: return ExportSubsetAsText(db, subset, file);
    case TTransferScope::Browser: return ExportElementsAsText(db, elements, file);
  }
  return false;
}

// In the destination: below the root, or below the current category's hook
// when the root has reached the children limit.
void CompleteTransfer(TDatabase& db, TCollectionCommands& collections, const std::string& file,
                      const std::string& sourceFolder, bool leaveFiles) {
  int32_t anchor = 1;
  if (db.GetChildrenCount(1) >= ChildrenLimit(db) && db.IsValidElement(CurrentCategoryRecord.Hook))
    anchor = CurrentCategoryRecord.Hook;
  ElementWindowSeam->GoToElement(anchor);
  // The element shown is stored first, so it is not saved over what comes in.
  ElementWindowSeam->DeactivateElement();
  TElementTextImport run(db, TImportKind::Transfer, anchor);
  run.SetTransferSource(sourceFolder, leaveFiles);
  if (run.Run(file)) ReopenAfterImport(db, collections);
}

}  // namespace

void TransferElements(TDatabase& db, TCollectionCommands& collections, TTransferScope scope, int32_t root,
                      const std::vector<int32_t>& elements) {
  if (!db.CollectionOpen) return;
  // The transfer file is written in the source's folder and the elements
  // into the destination, which opens with the same access.
  if (CollectionAccess == amReadOnly) {
    ShowInformation("The collection is open read-only: no elements can be transferred");
    return;
  }
  std::string subset;
  if (scope == TTransferScope::SubsetFile) {
    subset = BrowseForSubsetFile();
    if (subset.empty()) return;
  }
  std::string destination = BrowseForCollection(false);
  if (destination.empty()) return;
  if (!SameTextAscii(fs::path(destination).extension().string(), ".kno")) {
    // A name typed with a final point ("Geography.") gets the extension
    // once, as the file system would keep it.
    while (!destination.empty() && destination.back() == '.') destination.pop_back();
    destination += NewCollectionExtension;
  }
  if (SameCollection(destination, db.KnoPath())) {
    ShowError("Transfer source is the same as the destination\r\n" + destination);
    return;
  }
  std::string scopeText;
  switch (scope) {
    case TTransferScope::Branch:
      if (!db.IsValidElement(root)) return;
      scopeText = root == 1 ? "Entire collection" : "Branch: " + db.GetTitleText(root);
      break;
    case TTransferScope::SubsetFile: scopeText = "Subset: " + subset; break;
    case TTransferScope::Browser: scopeText = "Current browser"; break;
  }
  if (!CheckTransferDestination(db, collections, destination)) return;
  if (!db.CollectionOpen) return;
  if (AskYesNoCancel("Do you want to transfer elements?\r\nSource collection: " + db.CollectionPath + "\r\n" +
                     "Scope: " + scopeText + "\r\n" + "Destination: " + destination) != mrYes)
    return;
  bool leaveFiles = false;
  if (!AskFilespaceImportMode(leaveFiles)) return;
  const std::string sourceFolder = db.CollectionPath;
  std::string file;
  try {
    const fs::path temp = fs::path(sourceFolder) / "temp";
    fs::create_directories(temp);
    file = (temp / "transfer.txt").string();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot prepare the transfer file", e);
    return;
  }
  if (!WriteTransferFile(db, scope, root, subset, elements, file)) return;
  collections.CloseCollection();
  std::string opened = destination;
  collections.OpenCollection(opened, false);
  // A destination that did not open leaves the collection the opening fell
  // back to: nothing is imported into it.
  if (!db.CollectionOpen || !SameCollection(db.KnoPath(), destination)) return;
  CompleteTransfer(db, collections, file, sourceFolder, leaveFiles);
}

void MergeCollection(TDatabase& db, TCollectionCommands& collections) {
  TransferElements(db, collections, TTransferScope::Branch, 1);
}

void TransferSubset(TDatabase& db, TCollectionCommands& collections) {
  TransferElements(db, collections, TTransferScope::SubsetFile);
}

}  // namespace kv
