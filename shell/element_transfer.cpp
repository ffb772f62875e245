#include "shell/element_transfer.h"

#include <filesystem>

#include "collection/database.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "platform/paths.h"
#include "shell/collection_commands.h"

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

void MergeCollection(TDatabase& db, TCollectionCommands& collections) {
  if (!db.CollectionOpen) return;
  std::string destination = BrowseForCollection(false);
  if (destination.empty()) return;
  if (!SameTextAscii(fs::path(destination).extension().string(), ".kno")) destination += NewCollectionExtension;
  if (SameCollection(destination, db.KnoPath())) {
    ShowError("Transfer source is the same as the destination\r\n" + destination);
    return;
  }
  if (!CheckTransferDestination(db, collections, destination)) return;
  if (AskYesNoCancel("Do you want to transfer elements?\r\nSource collection: " + db.CollectionPath + "\r\n" +
                     "Scope: Entire collection\r\n" + "Destination: " + destination) != mrYes)
    return;
  ShowInformation("Merge collection: not available in this version of Kelvandor\r\n"
                  "The transfer of elements comes with the import and export of learning material");
}

}  // namespace kv
