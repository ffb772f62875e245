// The main window's side of browsing: the knowledge-tree and element data
// windows it owns, the browsers of the View menu, "Go to element no" and the
// refresh of an element that changed.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolBar>
#include <filesystem>
#include <string>

#include "collection/contents_services.h"
#include "collection/database.h"
#include "contents/contents.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/params_form.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "shell/browsing_commands.h"
#include "shell/ui/main_window.h"

namespace kv {

void TKV8Main::BuildBrowsing() {
  contents_ = std::make_unique<TContentsWindows>(shell_->Db());
  browsers_ = std::make_unique<TBrowserWindows>(shell_->Db(), &contents_->Params());
}

void TKV8Main::BuildViewMenu(QMenu* view) {
  auto browse = [this](TBrowserKind kind) { return [this, kind] { browsers_->OpenBrowser(kind, {}); }; };
  AddAction(view, "MIBrowseAll", "&All", browse(bkElements));
  AddAction(view, "MIBrowseOutstanding", "&Outstanding", [this] { BrowseOutstanding(); });
  AddAction(view, "MIBrowseMemorized", "&Memorized", browse(bkMemorized));
  AddAction(view, "MIBrowsePending", "&Pending", browse(bkPending));
  AddAction(view, "MIBrowseDismissed", "&Dismissed", browse(bkDismissed));
  AddAction(view, "MIBrowseTopics", "&Topics", browse(bkTopics));
  AddAction(view, "MIBrowseItems", "&Items", browse(bkItems));
  AddAction(view, "MIAllTasks", "Tas&ks", browse(bkTasks));
  view->addSeparator();
  AddAction(view, "MILast", "&Last browser", [this] { BrowseRecentSubset("last_browser.sub"); });
  AddAction(view, "MIBrowseSearched", "&Search results", [this] { BrowseRecentSubset("searched.sub"); });
  AddAction(view, "MIBrowseSubset", "S&ubset", [this] { browsers_->BrowseSubsetFile({}); });
  AddAction(view, "MIBrowseFilter", "&Filter", browse(bkFiltered));
  QMenu* recent = AddMenu(view, "MIRecent", "&Recent");
  AddAction(recent, "MILearned", "&Learned", [this] { BrowseRecentSubset("learn.sub"); });
  AddAction(recent, "MIReview", "&Reviewed", [this] { BrowseRecentSubset("review.sub"); });
  AddAction(recent, "MIElementsToPostpone", "To postpone", [this] { BrowseRecentSubset("postponing.sub"); });
  AddAction(recent, "MIPostponedElements", "&Postponed", [this] { BrowseRecentSubset("postponed.sub"); });
  AddAction(recent, "Advanced1", "&Advanced", [this] { BrowseRecentSubset("advance.sub"); });
  AddAction(recent, "MIPreviousBrowser", "&Previous", [this] { BrowseRecentSubset("prev_browser.sub"); });
  QMenu* other = AddMenu(view, "MIViewOther", "Other");
  AddAction(other, "MIBrowseLeeches", "&Leeches", browse(bkLeeches), QKeySequence(Qt::SHIFT | Qt::Key_F3));
  AddAction(other, "MISemiLeeches", "&Semi-leeches", browse(bkSemiLeeches));
  AddAction(other, "MIBrowseDrill", "&Drill", browse(bkFinalDrill));
  AddAction(other, "MIBrowseRange", "&Range", browse(bkElementRange));
  AddAction(other, "MIHistory", "&History", browse(bkHistory));
  connect(view, &QMenu::aboutToShow, this, &TKV8Main::ViewMenuOpening);
}

void TKV8Main::BuildSearchMenu(QMenu* search) {
  AddAction(search, "MIGoTo", "&Go to element no", [this] { GoToElementNumber(); },
            QKeySequence(Qt::CTRL | Qt::Key_G));
  BuildNavigationShortcuts(search);
}

void TKV8Main::BuildSelectMenu(QMenu* window) {
  QMenu* select = AddMenu(window, "MISelect", "Select");
  Rule(select->menuAction(), TMenuItem::Select);
  // The boxes are made with the toolbars, after the menus.
  auto dropDown = [this](QComboBox* TKV8Main::*member) {
    return [this, member] {
      QComboBox* box = this->*member;
      actions_->show();
      actions_->raise();
      box->setFocus();
      box->showPopup();
    };
  };
  AddAction(select, "MISelectCategory", "&Category", dropDown(&TKV8Main::categoryCombo_),
            QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
  AddAction(select, "MISelectTasklist", "&Tasklist", dropDown(&TKV8Main::taskCombo_),
            QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T));
}

void TKV8Main::ViewMenuOpening() {
  TDatabase& db = shell_->Db();
  const TViewMenuState s = ViewMenuState(db, UserLevel);
  // Without a collection there is nothing to browse.
  for (QAction* a : Menu("MIView")->actions()) a->setEnabled(db.CollectionOpen);
  Action("MIBrowsePending")->setEnabled(s.Pending);
  Action("MIBrowseDrill")->setEnabled(s.Drill);
  Action("MIBrowseOutstanding")->setEnabled(s.Outstanding);
  Action("MIBrowseMemorized")->setEnabled(s.Memorized);
  Action("MIBrowseDismissed")->setEnabled(s.Dismissed);
  Action("MILast")->setEnabled(s.LastBrowser);
  Action("MIBrowseSearched")->setEnabled(s.SearchResults);
  Menu("MIViewOther")->menuAction()->setVisible(s.Other);
}

void TKV8Main::BrowseOutstanding() {
  TDatabase& db = shell_->Db();
  if (!db.CollectionOpen) return;
  const int32_t first = AdvanceFirstWorkloadDay(db);
  browsers_->BrowseDayRange(first, db.GetToday(), 0);
}

void TKV8Main::BrowseRecentSubset(const char* fileName) {
  std::string folder;
  if (!shell_->Db().CollectionOpen || !shell_->Db().GetSubsetsFolder(folder)) return;
  browsers_->BrowseSubsetIfAny((std::filesystem::path(folder) / fileName).string());
}

void TKV8Main::GoToElementNumber() {
  TDatabase& db = shell_->Db();
  if (!db.CollectionOpen) return;
  IElementWindowServices& window = *ElementWindowSeam;
  const int32_t element = AskElementNumber(db, window.ElementNo() != 0 ? window.ElementNo() : 1);
  if (element == 0) return;
  window.ShowElementWindow();
  window.GoToElement(element);
}

// The element window's own Contents command: the tree comes up with the
// shown element selected.
void TKV8Main::ShowContentsWindow() { ElementWindowSeam->ShowContents(true); }

void TKV8Main::ShowElementDataWindow() {
  TParamsForm& params = contents_->Params();
  if (params.isMinimized()) params.showNormal();
  params.show();
  params.raise();
  const int32_t shown = ElementWindowSeam->ElementNo();
  if (shell_->Db().CollectionOpen && shown != 0) params.ShowElementData(shown);
}

void TKV8Main::ElementChanged(int32_t element) {
  try {
    IElementWindowServices& window = *ElementWindowSeam;
    if (element == window.ElementNo()) ContentsSeam->ParamsShowElementData(element);
    if (contents_) contents_->Contents().Engine().ElementChanged(element);
    if (browsers_) browsers_->RefreshBrowserRows(element);
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating element parameters", e);
  }
}

void TKV8Main::CloseBrowsers() {
  if (browsers_) browsers_->CloseBrowsers();
}

bool TKV8Main::BrowserOpen() { return browsers_ && browsers_->OpenBrowserKinds() != 0; }

void TKV8Main::BringBrowserForward() {
  if (browsers_) browsers_->BringUpAnyBrowser();
}

void TKV8Main::BringContentsUp() { contents_->Contents().Engine().BringUp(true); }

void TKV8Main::UpdateContentsCaptions() { ContentsSeam->UpdateCaption(); }

void TKV8Main::UpdateContentsTitles(int32_t element) {
  if (contents_) contents_->Contents().Engine().UpdateContentsTitles(element, "");
}

void TKV8Main::RefreshBrowsers() {
  if (browsers_) browsers_->RefreshBrowsers();
}

}  // namespace kv
