// The main window's side of navigation: the ancestors window and the
// history browser, and the searches the element window asks for.
#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/path_list_form.h"
#include "foundation/element_window_services.h"
#include "registries/ui/registry_form.h"
#include "shell/ui/main_window.h"

namespace kv {

void TKV8Main::UpdatePathList(int32_t element) {
  if (!contents_) return;
  TPathListForm& list = contents_->PathList();
  if (list.Engine().FollowsElementWindow) list.UpdatePathList(element, false);
}

void TKV8Main::ShowAncestors(int32_t element) {
  if (contents_) contents_->ShowAncestors(element);
}

void TKV8Main::BrowseHistory() {
  if (browsers_) browsers_->OpenBrowser(bkHistory, {});
}

void TKV8Main::RunSearch(TElementSearch what) {
  switch (what) {
    case TElementSearch::FindElements: OpenFindElements(); break;
    case TElementSearch::FindWord: OpenRegistryWindow(rkLexicon, this); break;
    case TElementSearch::TextRegistry: OpenRegistryWindow(rkText, this); break;
  }
}

}  // namespace kv
