// The element window's creation, activation of the window, its locks and
// its window messages.
#include "element_window/el_wind.h"

#include "collection/database.h"
#include "element_window/element_actions.h"
#include "element_window/element_window_host.h"
#include "element_window/component_tests.h"
#include "element_window/learning_controller.h"
#include "element_window/web.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"

namespace kv {

TElWind::TElWind(IElementView& view, TDatabase& db)
    : view_(view),
      db_(db),
      host_(&db.View()),
      learning_(std::make_unique<TLearningController>(*this, db)),
      actions_(std::make_unique<TElementActions>(*this, db)),
      tests_(std::make_unique<TComponentTests>(*this)) {
  // Built here and not in the initializer list because ComponentData is declared before host_:
  // members are initialized in declaration order, so host_ would not have its value yet.
  ComponentData = std::make_unique<TComponentData>(host_);
  ComponentData->HoldReleases = true;
  view_.SetBottomPage(bpDisplay);
  view_.SetCaption(Caption);
}

TElWind::~TElWind() {
  // A choice still waiting in the knowledge tree has no one to answer.
  ContentsSeam->EndElementChoiceOf(this);
  if (Shown() && !DeactivationLocked) {
    // An exception that left the destructor would terminate the program, so a failure here is
    // swallowed.
    try {
      DestroyComponents();
    } catch (...) {
      // The program is ending; the data was saved at deactivation.
    }
    ElementNo = 0;
  }
}

bool TElWind::CollectionOpen() const { return db_.CollectionOpen; }

TAccessMode TElWind::Access() const { return CollectionAccess; }

std::string TElWind::ElementCaption() { return db_.ElementCaption(ElementNo); }

uint8_t TElWind::GetElementType() {
  if (!Shown() || !CollectionOpen()) return etNeutral;
  return db_.GetElementType(ElementNo);
}

void TElWind::SetElementType(uint8_t type, bool) { Actions().SetElementType(type); }

void TElWind::FormDeactivate() {
  ElementWindowHostSeam->EnableElementShortcuts(false);
  DeactivateElement();
}

bool TElWind::FormClose() {
  // The question is asked only while the main window is visible; otherwise the program closes
  // without asking, and any answer but yes keeps it open.
  if (ElementWindowHostSeam->MainWindowVisible() && AskYesNo("Quit Kelvandor?") != mrYes) return false;
  ElementWindowHostSeam->CloseProgram();
  return true;
}

void TElWind::ShowElementWindow() {
  if (ElementWindowHostSeam->ModalToolWindowOpen()) return;
  bool changed = false;
  // The lock covers just the two view calls below. If a caller already holds it, changed comes
  // back false and the unlock leaves the caller's lock in place.
  LockDeactivation(true, changed);
  view_.RestoreFromMinimized();
  view_.BringToFront();
  UnlockDeactivation(changed);
  SetDefaultFocus();
}

void TElWind::ShowNavigation() {
  try {
    // The setting is cleared before the early return, so it is corrected even when the bar is
    // already on screen.
    if (CollectionOpen()) db_.Settings.HideNavigation = false;
    if (view_.NavigationShown()) return;
    view_.SetNavigationShown(true);
    ElementWindowHostSeam->ApplyDefaultLayout();
    SetDefaultFocus();
    if (!ElementWindowHostSeam->MainWindowVisible()) ElementWindowHostSeam->LendMainMenu(true);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot show navigation", e);
  }
}

void TElWind::HideNavigation() {
  try {
    ElementWindowHostSeam->LendMainMenu(false);
    if (CollectionOpen()) db_.Settings.HideNavigation = true;
    view_.SetNavigationShown(false);
    ElementWindowHostSeam->ApplyDefaultLayout();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot hide navigation", e);
  }
}

// Sign 1 and -1 undo each other. With top 100, height 600, parts above of 30, 20 and 40 and a
// bottom of 50, sign 1 gives top 190 and height 460; sign -1 turns these back into 100 and 600.
void TElWind::AdjustWindowCoordinates(int sign, int& top, int& height) {
  try {
    const TWindowParts parts = view_.WindowParts();
    for (int above : {parts.Caption, parts.Menu, parts.Navigation}) {
      top += sign * above;
      height -= sign * above;
    }
    height -= sign * parts.Bottom;
  } catch (const std::exception& e) {
    ShowExceptionError("Error modifying element window coordinates", e);
  }
}

bool TElWind::LockDeactivation(bool lock, bool& changedByMe) {
  // Compared before the assignment, since afterwards the two would be equal and no caller could
  // tell whether it took the lock.
  changedByMe = DeactivationLocked != lock;
  DeactivationLocked = lock;
  return DeactivationLocked;
}

void TElWind::UnlockDeactivation(bool changedByMe) {
  if (changedByMe) DeactivationLocked = false;
}

// Locks nest by ownership: only the call that finds the window unlocked stops the painting and
// gets changedByMe true. Inner calls get false and their UnlockUpdate does nothing, so painting
// resumes when the outermost holder releases.
void TElWind::LockUpdate(bool& changedByMe) {
  changedByMe = !UpdateLocked;
  if (!changedByMe) return;
  UpdateLocked = true;
  view_.SetUpdatesEnabled(false);
}

void TElWind::UnlockUpdate(bool changedByMe) {
  if (!changedByMe) return;
  UpdateLocked = false;
  view_.SetUpdatesEnabled(true);
}

// The meaning of the two parameters depends on the message: component numbers travel in wParam,
// element numbers mostly in lParam. Where lParam is compared with ElementNo, a message that
// arrives after the window has moved to another element is dropped, so it cannot act on the wrong
// components.
void TElWind::HandleMessage(TUserMessage message, int64_t wParam, int64_t lParam) {
  switch (message) {
    case UM_PlayComponent: PlayComponent(static_cast<int>(wParam)); break;
    case UM_StartAutoplay:
      if (Shown() && lParam == ElementNo) Autoplay(false);
      break;
    case UM_GoToElement: GoToElement(static_cast<int32_t>(lParam)); break;
    case UM_RestoreFocus:
      SetDefaultFocus();
      view_.Repaint();
      break;
    case UM_EditingMode:
      // Without full access the request is ignored silently and the mode stays as it is.
      if (Access() == amFullAccess) SetMode(emEditing);
      break;
    case UM_SetModified:
      if (Shown() && lParam == ElementNo && wParam == 1) SetModifyStatus(mbElement);
      break;
    case UM_ViewSource: MIViewSourceClick(); break;
    case UM_Filter: MIFilterClick(); break;
    case UM_TransliterateComponent: TransliterateWord(static_cast<int>(wParam)); break;
    case UM_StartUntranslateTimer: view_.SetUntranslateTimer(true); break;
    case UM_ViewComponentFile:
      if (Shown() && lParam == ElementNo) ViewComponentFile(static_cast<int>(wParam));
      break;
    case UM_OpenRegistryLink: OpenRegistryLinkMessage(static_cast<uint8_t>(wParam), static_cast<int32_t>(lParam)); break;
    case UM_OpenSlotFile: OpenSlotFileMessage(static_cast<int32_t>(lParam)); break;
    case UM_Back: GoBack(); break;
    case UM_Forward: GoForward(); break;
    case UM_ParentElement: NavigationButtonClick(TNavigationButton::Parent); break;
    // Only while the element it was posted for is still shown.
    case UM_GoToReadPoint:
      if (Shown() && lParam == ElementNo) GoToReadPoint();
      break;
    default:
      // Media, scripts and links handle their own messages.
      learning_->HandleMessage(message, wParam, lParam);
      break;
  }
}

// Tries the editing frame first, then the display control. A spell pad can pass both tests, so one
// in editing whose frame is hidden or refuses the focus still gets a chance through its viewer.
// Errors are reported here and count as not focused.
bool TElWind::FocusComponent(int k) {
  try {
    if (!ValidComponent(k)) return false;
    const uint8_t type = GetType(k), state = GetComponentState(k);
    const bool textLike = type == ctText || type == ctSpell || type == ctSound || type == ctRTF || type == ctHTML;
    // The pointer test must come before the calls, as a component may have no frame; TakeFocus
    // runs last because it is the step that acts.
    if (textLike && state == emEditing && Editors[k] && Editors[k]->IsVisible() && Editors[k]->TakeFocus()) return true;
    if (type == ctSpell && state != emDragging && Viewers[k] && Viewers[k]->IsVisible() && Viewers[k]->TakeFocus())
      return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot focus on " + DescribeComponent(k), e);
  }
  return false;
}

void TElWind::GoToNextInLearning() { learning_->GoToNextInLearning(); }

void TElWind::ExecuteRepetition(bool storeTopicReview) { learning_->ExecuteRepetition(storeTopicReview); }

bool TElWind::CommitRepetition(bool storeTopicReview) { return learning_->CommitRepetition(storeTopicReview); }

// Prefers the current component, then the lowest numbered one that accepts the focus, and falls
// back to the default button. FocusComponent catches standard exceptions itself, so one failing
// component does not stop the search.
void TElWind::SetDefaultFocus() {
  try {
    if (HasCurrentComponent() && FocusComponent(CurrentComponent)) return;
    for (int i = 1; i <= GetComponentNo(); ++i)
      if (FocusComponent(i)) return;
    view_.FocusDefaultButton();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set default focus", e);
  }
}

}  // namespace kv
