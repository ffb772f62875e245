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
#include "scheduling/ui/workload_window.h"
#include "collection/scheduling_services.h"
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
  contents_->SearchBranch = [this](TContents& tree) { RunBranchSearch(tree); };
  contents_->BrowseSubset = [this](const std::string& file) { BrowseSubsetFile(file); };
  contents_->OpenOptions = [this] { OpenOptions(); };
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

bool TKV8Main::EditElementParameters(int32_t element) {
  TDatabase& db = shell_->Db();
  // Only a shown element of a collection that may be written.
  if (!db.CollectionOpen || db.IsReadOnly() || element == 0) return false;
  return contents_->EditElementParameters(element);
}

void TKV8Main::BrowseSubsetFile(const std::string& file) { browsers_->BrowseSubsetFile(file); }

void TKV8Main::ElementChanged(int32_t element) {
  try {
    IElementWindowServices& window = *ElementWindowSeam;
    if (element == window.ElementNo()) {
      ContentsSeam->ParamsShowElementData(element);
      // Its learning state may have changed: the learning buttons follow.
      window.ApplyAccess();
    }
    if (contents_) contents_->Contents().Engine().ElementChanged(element);
    if (browsers_) browsers_->RefreshBrowserRows(element);
    SchedulingServicesSeam->UpdateStatistics();
    // A stored repetition moved the element in the calendar.
    TWorkloadForm::UpdateWorkloadWindow();
    RefreshCommandsSoon();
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
