#include "shell/exchange_commands.h"

#include <filesystem>
#include <vector>

#include "collection/database.h"
#include "exchange/import_collection.h"
#include "exchange/last_folders.h"
#include "exchange/xml_export.h"
#include "exchange/xml_import.h"
#include "foundation/element_window_services.h"
#include "foundation/shell_services.h"
#include "platform/paths.h"
#include "shell/collection_commands.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// The element shown, else the root: where imported elements without a
// parent of their own go.
int32_t Anchor(TDatabase& db) {
  const int32_t shown = ElementWindowSeam->ElementNo();
  return shown > 0 && db.IsValidElement(shown) ? shown : 1;
}

}  // namespace

void ReopenAfterImport(TDatabase& db, TCollectionCommands& collections) {
  std::string path = db.KnoPath();
  const std::string base = db.CollectionPath;
  collections.CloseCollection();
  TSkipPasswordOnce skip(base);
  collections.OpenCollection(path, true);
}

void RunExchangeCommand(TExchangeCommand command, TDatabase& db, TCollectionCommands& collections) {
  if (!db.CollectionOpen) return;
  switch (command) {
    case TExchangeCommand::ImportElementText:
    case TExchangeCommand::ImportLearningBackup: {
      const bool text = command == TExchangeCommand::ImportElementText;
      const std::string folder = text ? ExchangeFolder(db, lfText) : (ProgramFolder() / "backup").string();
      const std::string file = ShellSeam->PickTextFileIn(folder);
      if (file.empty()) return;
      RememberExchangeFolder(db, lfText, file);
      // The element shown is stored first, so it is not saved over what comes in.
      ElementWindowSeam->DeactivateElement();
      TElementTextImport run(db, text ? TImportKind::ElementText : TImportKind::LearningProcess, Anchor(db));
      if (run.Run(file)) ReopenAfterImport(db, collections);
      break;
    }
    case TExchangeCommand::ImportLearningXML:
      if (ChooseAndImportXML(db, Anchor(db))) ReopenAfterImport(db, collections);
      break;
    case TExchangeCommand::ExportXML: {
      std::vector<int32_t> items;
      const int32_t count = db.GetElementCount();
      items.reserve(static_cast<size_t>(count));
      for (int32_t e = 1; e <= count; ++e) items.push_back(e);
      ExportAsXML(db, items);
      break;
    }
  }
}

}  // namespace kv
