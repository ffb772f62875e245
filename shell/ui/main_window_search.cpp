// The main window's find commands: the "Find elements" and "Find Unicode"
// dialogs, "Find selection", and the element searches they and the tree's
// "Search branch" start, whose result opens in the subset browser.
#include <QApplication>
#include <QPointer>
#include <QToolBar>
#include <filesystem>
#include <string>
#include <vector>

#include "collection/database.h"
#include "contents/contents.h"
#include "contents/search_engine.h"
#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/find_elements_dialog.h"
#include "contents/ui/find_unicode_dialog.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/ui/find_dialog.h"
#include "registries/ui/registry_form.h"
#include "shell/ui/main_window.h"

namespace kv {

// Carries a search from its dialog or command to the window that shows the result. The element
// searches share SearchSettings, which a dialog or command fills before a TSearchEngine is made on
// the database and run. ShowElementResult then opens the engine's result file in the subset
// browser or reports that nothing was found, while the text search ends in the text registry
// window. The element and text dialogs are made on first use and hidden between uses, so their
// callbacks run after the command that opened them.
TFindElementsDialog& TKV8Main::FindDialog() {
  if (!findDialog_) {
    findDialog_ = std::make_unique<TFindElementsDialog>(this);
    findDialog_->setWindowFlag(Qt::Window);
    // The path is worked out at the call, not when the dialog is made, so a dialog kept from one
    // collection to the next gets the file of the one then open.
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
  // A dialog still showing hands over its settings first, so the resets below have the last word
  // before it is presented again.
  CloseFindElements();
  SearchSettings.Kind = TSearchKind::Elements;
  SearchSettings.RegistryKind = rkText;
  SearchSettings.Subset = 0;
  FindDialog().Present();
}

void TKV8Main::CloseFindElements() {
  // Settings are taken only from a visible dialog, so callers need no check of their own.
  if (!findDialog_ || !findDialog_->isVisible()) return;
  findDialog_->TakeSettings();
  findDialog_->hide();
}

namespace {

// While the engine searches, the floating toolbars are hidden and the
// element window keeps its place; whatever way the search ends, both come
// back.
class TSearchScope {
 public:
  // Only bars both floating and visible are remembered, so a bar that was already hidden is not
  // shown at the end.
  explicit TSearchScope(QWidget& main) {
    for (QToolBar* bar : main.findChildren<QToolBar*>())
      if (bar->isFloating() && bar->isVisible()) {
        bar->hide();
        // The QPointer turns null if the bar is deleted during the search, which the destructor
        // checks.
        hidden_.emplace_back(bar);
      }
    ElementWindowSeam->LockDeactivation(true, locked_);
  }
  ~TSearchScope() {
    ElementWindowSeam->UnlockDeactivation(locked_);
    for (const QPointer<QToolBar>& bar : hidden_)
      if (bar) bar->show();
  }
  // A copy would unlock the element window and show the bars a second time.
  TSearchScope(const TSearchScope&) = delete;
  TSearchScope& operator=(const TSearchScope&) = delete;

 private:
  std::vector<QPointer<QToolBar>> hidden_;
  bool locked_ = false;
};

}  // namespace

// The scope ends on return, also by an exception, so the bars are back before a caller shows a
// message or a browser.
bool TKV8Main::RunSearchEngine(TSearchEngine& engine) {
  TSearchScope scope(*this);
  return engine.RunEngine(true);
}

void TKV8Main::RunElementSearch() {
  CloseFindElements();
  TSearchEngine engine(shell_->Db());
  // Gives up only when the run returned false and found nothing. A false run with FoundCount at 12
  // still shows its finds, and a true run with 0 goes on to the nothing-found message.
  if (!RunSearchEngine(engine) && SearchSettings.FoundCount == 0) return;
  ShowElementResult(engine);
}

void TKV8Main::OpenFindTexts() {
  if (!shell_->Db().CollectionOpen) return;
  CloseFindElements();
  // The text registry window shows the result: an open one would show a
  // subset the search replaces.
  if (TRegistryForm* open = RegistryWindow(rkText)) open->close();
  if (!findTexts_) {
    findTexts_ = std::make_unique<TFindDialog>(this, [this](const TFindRequest& r) { RunTextSearch(r); });
    findTexts_->setObjectName("FindTextsDialog");
    findTexts_->setWindowFlag(Qt::Window);
    // The search goes through the whole registry.
    findTexts_->SetDirectionEnabled(false);
  }
  // SearchText is shared with the element searches, so text left by Find selection is offered
  // here.
  findTexts_->Open(SearchSettings.SearchText);
}

void TKV8Main::RunTextSearch(const TFindRequest& request) {
  if (findTexts_) findTexts_->hide();
  if (TRegistryForm* open = RegistryWindow(rkText)) open->close();
  TakeFindSettings(SearchSettings, CutAtCharacter(request.Text), request.MatchCase, request.WholeWord);
  SearchSettings.Kind = TSearchKind::Texts;
  SearchSettings.RegistryKind = rkText;
  SearchSettings.Subset = 0;
  TSearchEngine engine(shell_->Db());
  {
    // The inner block ends the scope before the message or the registry window opens.
    TSearchScope scope(*this);
    engine.RunEngine(false);
  }
  if (engine.NothingFound()) {
    ShowInformation(engine.NothingFoundText());
    OpenRegistrySubset(rkText, SearchSettings.Subset, this);
    return;
  }
  // With Subset still 0, as set above, a find opens subset 1 and the empty case opens subset 0.
  OpenRegistrySubset(rkText, SearchSettings.Subset + 1, this);
}

void TKV8Main::FindSelection() {
  if (!shell_->Db().CollectionOpen) return;
  const std::string selected = CutAtCharacter(ElementWindowSeam->SelectedText());
  if (selected.empty()) {
    ShowInformation("Selection is empty\r\nSelect a text first, then choose the command again");
    return;
  }
  SearchSettings.SearchText = selected;
  // The selection is searched as one term, even if an earlier search left MultiTerm on.
  SearchSettings.MultiTerm = false;
  TSearchEngine engine(shell_->Db());
  if (!RunSearchEngine(engine) && SearchSettings.FoundCount == 0) return;
  ShowElementResult(engine);
}

void TKV8Main::FindUnicode() {
  if (!shell_->Db().CollectionOpen) return;
  QWidget* owner = this;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == "ElWind") owner = top;
  bool accepted = false;
  {
    TFindUnicodeDialog dialog(owner);
    dialog.setModal(true);
    dialog.Present(ElementWindowSeam->SelectedText());
    accepted = dialog.exec() == QDialog::Accepted;
  }
  // The dialog's text arrives through SearchSettings, so an empty text ends the command even after
  // Accepted.
  if (!accepted || SearchSettings.SearchText.empty()) return;
  TSearchEngine engine(shell_->Db());
  if (!RunSearchEngine(engine) && SearchSettings.FoundCount == 0) return;
  ShowElementResult(engine);
}

void TKV8Main::RunBranchSearch(TContents& tree) {
  CloseFindElements();
  // The branch is taken as it was chosen, before the search can move the
  // tree's selection.
  const std::string branch = tree.SaveBranchToLastBranchFile();
  if (branch.empty()) return;
  TSearchEngine engine(shell_->Db());
  if (!RunSearchEngine(engine) && SearchSettings.FoundCount == 0) return;
  // The result is narrowed before it is shown, because ShowElementResult takes the file and the
  // caption from the engine.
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
    // The caption uses the count of elements the browser holds, so it has to wait until the file
    // is loaded.
    if (TBrowserForm* browser = browsers_->Browser(bkSubset))
      browser->setWindowTitle(QString::fromStdString(engine.ResultCaption(browser->Engine().ElementCount())));
  } catch (const std::exception& e) {
    ShowExceptionError("Error displaying search results", e);
  }
}

}  // namespace kv
