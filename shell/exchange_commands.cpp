/*
 * Runs the File menu's imports and exports on the open collection and serves the same exports to
 * other windows through an installed seam. An import first picks its file, then reads it into the
 * collection, and a successful one closes and reopens that collection. TElementExports checks that
 * a collection is open and passes the work to the free functions of the same purpose. Its
 * transfers are queued on the event loop instead of run at once, because they close the collection
 * their caller is showing.
 */
#include "shell/exchange_commands.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <filesystem>
#include <vector>

#include "collection/database.h"
#include "exchange/import_collection.h"
#include "exchange/last_folders.h"
#include "exchange/qa_text_export.h"
#include "exchange/text_export.h"
#include "exchange/xml_export.h"
#include "exchange/xml_import.h"
#include "foundation/element_window_services.h"
#include "foundation/shell_services.h"
#include "platform/paths.h"
#include "shell/collection_commands.h"
#include "shell/element_transfer.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// The element shown, else the root: where imported elements without a
// parent of their own go.
int32_t Anchor(TDatabase& db) {
  // An element number of 0 or one that is no longer valid gives root 1.
  const int32_t shown = ElementWindowSeam->ElementNo();
  return shown > 0 && db.IsValidElement(shown) ? shown : 1;
}

}  // namespace

void ReopenAfterImport(TDatabase& db, TCollectionCommands& collections) {
  // Path and base are copied while the collection is still open, since both are needed after it is
  // closed.
  std::string path = db.KnoPath();
  const std::string base = db.CollectionPath;
  collections.CloseCollection();
  // Must live until OpenCollection has returned, so that the reopening does not ask for the
  // password again.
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
      // A run that returns false skips the reopening, and the collection stays open as it is.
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
      // Element numbers start at 1, so the count itself is included: a count of 3 gives 1, 2, 3.
      for (int32_t e = 1; e <= count; ++e) items.push_back(e);
      ExportAsXML(db, items);
      break;
    }
  }
}

TElementExports::TElementExports(TDatabase& db, TCollectionCommands& collections)
    : db_(db), collections_(collections), previous_(ElementExportsSeam.Install(this)) {}

// Puts back what was installed before, so nested objects must go in the reverse order of their
// making.
TElementExports::~TElementExports() { ElementExportsSeam.Install(previous_); }

void TElementExports::ExportBranchText(int32_t root) {
  // The kv:: is needed: inside the class the plain name finds this method and hides the free
  // function.
  if (db_.CollectionOpen && db_.IsValidElement(root)) kv::ExportBranchText(db_, root);
}

void TElementExports::ExportLearningProcess(int32_t root) {
  if (db_.CollectionOpen && db_.IsValidElement(root)) kv::ExportLearningProcess(db_, root);
}

void TElementExports::ExportElementsText(const std::vector<int32_t>& elements) {
  if (db_.CollectionOpen) kv::ExportElementsText(db_, elements);
}

void TElementExports::ExportXML(const std::vector<int32_t>& elements) {
  if (db_.CollectionOpen) ExportAsXML(db_, elements);
}

void TElementExports::ExportQAText(const std::vector<int32_t>& elements, bool allTexts) {
  if (db_.CollectionOpen) kv::ExportQAText(db_, elements, allTexts);
}

void TElementExports::TransferBranch(int32_t root) {
  if (!db_.CollectionOpen || !db_.IsValidElement(root)) return;
  std::weak_ptr<bool> alive = alive_;
  // Runs after the caller has returned to the event loop. The weak pointer is tested before this
  // object is touched, as it may be gone by then.
  QMetaObject::invokeMethod(
      qApp,
      [this, alive, root] {
        if (!alive.expired()) kv::TransferElements(db_, collections_, TTransferScope::Branch, root);
      },
      Qt::QueuedConnection);
}

void TElementExports::TransferElements(const std::vector<int32_t>& elements) {
  if (!db_.CollectionOpen || elements.empty()) return;
  std::weak_ptr<bool> alive = alive_;
  QMetaObject::invokeMethod(
      qApp,
      [this, alive, elements] {
        // The list is captured by value because the caller's vector may not outlive the call. Root
        // 1 merely fills the parameter before it.
        if (!alive.expired()) kv::TransferElements(db_, collections_, TTransferScope::Browser, 1, elements);
      },
      Qt::QueuedConnection);
}

}  // namespace kv
