// The main window's side of navigation: the hidden "Jump" shortcuts handed
// to the element window, "Go to ancestor", the ancestors window and the
// history browser.
#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/path_list_form.h"
#include "foundation/element_window_services.h"
#include "shell/ui/main_window.h"

namespace kv {

void TKV8Main::BuildNavigationShortcuts(QMenu* search) {
  using C = TElementCommand;
  // Shortcuts only: the group has no menu of its own.
  Forward(nullptr, "Ahead1", "Ahead", C::Ahead, QKeySequence(Qt::ALT | Qt::Key_Right));
  Forward(nullptr, "Back1", "Back", C::Back, QKeySequence(Qt::ALT | Qt::Key_Left));
  Forward(nullptr, "FirstElement1", "First Element", C::FirstElement, QKeySequence(Qt::ALT | Qt::Key_Home));
  Forward(nullptr, "LastElement1", "Last Element", C::LastElement, QKeySequence(Qt::ALT | Qt::Key_End));
  Forward(nullptr, "NextElement1", "Next element", C::NextElement, QKeySequence(Qt::ALT | Qt::Key_PageDown));
  Forward(nullptr, "PreviousElement1", "Previous element", C::PreviousElement,
          QKeySequence(Qt::ALT | Qt::Key_PageUp));
  Forward(nullptr, "ParentElement1", "Parent element", C::ParentElement,
          QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up));
  Forward(search, "MIGoToAncestor", "Go to ancestor", C::Ancestor, QKeySequence(Qt::ALT | Qt::Key_P));
}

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

}  // namespace kv
