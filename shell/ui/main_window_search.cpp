// The main window's find commands: the "Find elements" dialog and the
// element searches it and the tree's "Search branch" start, whose result
// opens in the subset browser.
#include <filesystem>
#include <string>

#include "collection/database.h"
#include "contents/contents.h"
#include "contents/search_engine.h"
#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/find_elements_dialog.h"
#include "foundation/errors.h"
#include "shell/ui/main_window.h"

namespace kv {

TFindElementsDialog& TKV8Main::FindDialog() {
  if (!findDialog_) {
    findDialog_ = std::make_unique<TFindElementsDialog>(this);
    findDialog_->setWindowFlag(Qt::Window);
    findDialog_->DefinitionsFile = [this]() -> std::string {
      TDatabase& db = shell_->Db();
      return db.CollectionOpen ? db.CollectionFile("search.ini") : std::string();
    };
    findDialog_->OnFind = [this] { RunElementSearch(); };
  }
  return *findDialog_;
}

void TKV8Main::OpenFindElements() {
  if (!shell_->Db().CollectionOpen) return;
  CloseFindElements();
  SearchSettings.Kind = TSearchKind::Elements;
  SearchSettings.RegistryKind = rkText;
  SearchSettings.Subset = 0;
  FindDialog().Present();
}

void TKV8Main::CloseFindElements() {
  if (!findDialog_ || !findDialog_->isVisible()) return;
  findDialog_->TakeSettings();
  findDialog_->hide();
}

void TKV8Main::RunElementSearch() {
  CloseFindElements();
  TSearchEngine engine(shell_->Db());
  if (!engine.RunEngine(true) && SearchSettings.FoundCount == 0) return;
  ShowElementResult(engine);
}

void TKV8Main::RunBranchSearch(TContents& tree) {
  CloseFindElements();
  // The branch is taken as it was chosen, before the search can move the
  // tree's selection.
  const std::string branch = tree.SaveBranchToLastBranchFile();
  if (branch.empty()) return;
  TSearchEngine engine(shell_->Db());
  if (!engine.RunEngine(true) && SearchSettings.FoundCount == 0) return;
  if (!engine.NothingFound()) engine.LimitToBranch(branch);
  ShowElementResult(engine);
}

void TKV8Main::ShowElementResult(const TSearchEngine& engine) {
  if (engine.NothingFound()) {
    ShowInformation(engine.NothingFoundText());
    return;
  }
  try {
    browsers_->BrowseSubsetFile(engine.ResultFile());
    if (TBrowserForm* browser = browsers_->Browser(bkSubset))
      browser->setWindowTitle(QString::fromStdString(engine.ResultCaption(browser->Engine().ElementCount())));
  } catch (const std::exception& e) {
    ShowExceptionError("Error displaying search results", e);
  }
}

}  // namespace kv
