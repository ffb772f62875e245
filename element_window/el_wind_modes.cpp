// The window mode, the state of each component, and the commands that move
// between them (mode commands, Alt+click, Esc).
#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/element_window_host.h"
#include "element_window/learning_controller.h"
#include "element_window/text_document.h"
#include "collection/contents_services.h"
#include "foundation/errors.h"

namespace kv {

namespace {

// Moves the window and its components between presentation, learning and editing. SetMode settles
// the mode allowed by the access, chooses the bottom page and brings the components to that state
// through SetComponentState, which swaps viewer and editor. States are compared as numbers: up to
// emDragging a component is being edited, above it the component is shown. A component can differ
// from ElementMode, since clicks, EditFirst and EditComponent change single components. ExecuteEsc
// collects the situation into a context, lets DecideEsc choose one step and carries it out with
// the other methods.
bool IsEditedAsText(uint8_t type) {
  return type == ctText || type == ctSpell || type == ctSound || type == ctRTF || type == ctHTML;
}

}  // namespace

// The mode is passed in and out: LearningStartMode may replace it depending on whether there is an
// answer component, and the caller has to go on with the new value. The page is derived from the
// replaced mode.
void TElWind::SetLearningState(uint8_t& mode) {
  bool hasAnswer = false;
  for (int i = 1; i <= GetComponentNo() && !hasAnswer; ++i) hasAnswer = IsAnswerComponent(i);
  mode = LearningStartMode(mode, hasAnswer);
  Page = PageForMode(mode);
  view_.SetBottomPage(Page);
  learning_->ShowRepetitionState(mode);
}

void TElWind::SetMode(uint8_t requested) {
  try {
    uint8_t mode = EffectiveMode(requested, Access());
    {
      // The lock covers the page, the components and the status line, and is released before the
      // learning controller and the focus are dealt with.
      TUpdateLock lock(*this);
      // This has to come before the loop over the components, because SetLearningState may change
      // the mode they are given.
      if (mode < emFirstQuestion) {
        Page = bpDisplay;
        view_.SetBottomPage(Page);
      } else {
        SetLearningState(mode);
      }
      if (mode != emAfterGrading) learning_->ClearRepetitionPreview(true);
      // The flag is cleared before the components are redrawn but remembered, since shown tags
      // force even components already in the right state to be set again.
      const bool tags = TagsShown;
      TagsShown = false;
      for (int i = 1; i <= GetComponentNo(); ++i)
        if (GetComponentState(i) != mode || tags) SetComponentState(i, mode);
      if (tags) {
        ElementWindowHostSeam->HideComponentTags();
        view_.SetCaption(Caption);
        view_.Repaint();
      }
      view_.HideSpellResult();
      // A warning in the status line survives the change of mode, and the editing modes leave the
      // line alone.
      if (mode > emDragging && !view_.StatusIsWarning()) view_.SetStatusText({}, false);
      // The response time runs only while a question is on show, so any other mode stops it.
      if (mode == emFirstQuestion || mode == emQuestion) ElementWindowHostSeam->StartResponseStopwatch();
      else ElementWindowHostSeam->StopResponseStopwatch();
      // Set after the components, so until this point ElementMode still holds the previous mode.
      ElementMode = static_cast<TElementMode>(mode);
    }
    learning_->ModeSet(mode);
    SetDefaultFocus();
    view_.RefreshCommands();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set element mode", e);
  }
}

void TElWind::SetComponentState(int k, uint8_t state) {
  TUpdateLock lock(*this);
  try {
    // The state is stored first, because ShowComponentObject below reads it back to decide on
    // visibility and sound.
    ComponentData->SetComponentState(k, state);
    if (!HasViewer(k)) CreateViewer(k);
    if (!ComponentData->IsObjectLoaded(k)) RefreshComponent(k);
    if (state > emDragging) {
      // The displayed flag is set on the editing branch and cleared here, so it tells whether
      // there is an editor to put away. A component that was not edited skips this.
      if (ComponentData->IsObjectDisplayed(k)) {
        HideEditor(k);
        SetObjectDisplay(k, false);
      }
      ShowComponentObject(k, true);
    } else {
      if (!HasEditor(k)) CreateComponentEditor(k);
      if (!ComponentData->IsObjectDisplayed(k)) SetObjectDisplay(k, true);
      ShowEditor(k);
    }
    if (k == CurrentComponent) view_.RefreshCommands();
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting the state of component #" + std::to_string(k), e);
  }
}

void TElWind::ShowComponentObject(int k, bool show) {
  try {
    IComponentViewer* viewer = Viewers[k].get();
    if (!viewer) return;
    // A component can be hidden in its current state, so a request to show it still depends on the
    // data.
    const bool visible = show && ComponentData->IsComponentVisible(k);
    if (visible != viewer->IsVisible()) {
      // Colour and stacking order are settled while the viewer is still hidden, and only when its
      // visibility changes.
      if (visible) ShowObject(k);
      viewer->SetVisible(visible);
    }
    const uint8_t state = GetComponentState(k);
    const uint8_t type = GetType(k);
    // Bit number state of the play-at mask decides: with a mask of 8 only state 3 plays, as 8 >> 3
    // is 1. The test uses show and not visible, so a sound without a visible viewer plays too.
    if (show && type == ctSound && state <= emAfterGrading && ((ComponentData->GetPlayAt(k) >> state) & 1))
      viewer->Play();
    // After grading an empty spell pad shows the correct answer.
    if (show && type == ctSpell && state == emAfterGrading)
      if (TTextDocument* pad = viewer->TextDocument(); pad && pad->PlainText().empty())
        pad->SetPlainText(GetComponentText(k));
  } catch (const std::exception& e) {
    ShowExceptionError("Error showing object", e);
  }
}

void TElWind::ShowObject(int k) {
  try {
    ApplyComponentColor(k);
    if (Viewers[k]) Viewers[k]->BringToFront();
  } catch (const std::exception& e) {
    ShowExceptionError("Error showing object #" + std::to_string(k), e);
  }
}

// Returns whether some component was being edited. It goes around SetMode, so components already
// shown are not set again and the learning controller is not told.
bool TElWind::TerminateEditingMode() {
  bool changed = false;
  try {
    for (int i = 1; i <= GetComponentNo(); ++i)
      if (GetComponentState(i) <= emDragging) {
        SetComponentState(i, emPresentation);
        changed = true;
      }
    ElementMode = emPresentation;
    Page = bpDisplay;
    view_.SetBottomPage(Page);
    // Raised in ascending order, which leaves the component with the highest number in front.
    for (int i = 1; i <= GetComponentNo(); ++i) BringComponentToFront(i);
    SetDefaultFocus();
  } catch (const std::exception& e) {
    ShowExceptionError("Error terminating editing mode", e);
  }
  return changed;
}

bool TElWind::LeaveEditingFocus(bool forward, bool moveFocus) {
  try {
    // Only a component in emEditing counts. One that is being dragged is left to
    // TerminateEditingMode.
    if (!HasCurrentComponent() || GetComponentState(CurrentComponent) != emEditing) return false;
    SetComponentState(CurrentComponent, emPresentation);
    if (!moveFocus) {
      SetDefaultFocus();
      return true;
    }
    const int n = GetComponentNo();
    for (int step = 1; step < n; ++step) {
      // Walks round the components from 1 to n. With n = 4 and component 3 current, forward gives
      // 4, 1, 2 and backward gives 2, 1, 4. Adding n keeps the remainder from going negative, and
      // stopping before step n avoids coming back to the start.
      const int i = forward ? (CurrentComponent - 1 + step) % n + 1 : (CurrentComponent - 1 - step + n) % n + 1;
      const uint8_t type = GetType(i);
      if ((type == ctText || type == ctSpell || type == ctSound) && GetComponentState(i) == emEditing) {
        SetCurrentComponent(i);
        break;
      }
    }
    // True means that editing of the component was ended, even if no other edited text was found
    // to take the focus.
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error switching editing focus", e);
    return false;
  }
}

void TElWind::EditFirst(char key) {
  if (Access() != amFullAccess || !Shown()) return;
  if (key == 'E') {
    // Goes downwards so that the first text component is handled last and ends up as the current
    // one.
    for (int i = GetComponentNo(); i >= 1; --i) {
      const uint8_t type = GetType(i);
      if (type == ctText || type == ctSound || type == ctRTF || type == ctHTML) {
        SetCurrentComponent(i);
        SetComponentState(i, emEditing);
      }
    }
    return;
  }
  if (key != 'Q' && key != 'A') return;
  auto passes = [&](int i) {
    return ComponentData->IsComponentVisible(i) && (key == 'Q' ? IsQuestionComponent(i) : IsAnswerComponent(i));
  };
  // Two passes: the first accepts only text-like components, the second takes any visible
  // component of the wanted side. If component 1 is a question image and 2 a question text, Q
  // edits 2.
  int found = 0;
  for (int i = 1; i <= GetComponentNo() && found == 0; ++i) {
    const uint8_t type = GetType(i);
    if ((type == ctText || type == ctSpell || type == ctRTF || type == ctHTML) && passes(i)) found = i;
  }
  for (int i = 1; i <= GetComponentNo() && found == 0; ++i)
    if (passes(i)) found = i;
  if (found == 0) return;
  SetCurrentComponent(found);
  SetComponentState(found, emEditing);
}

void TElWind::EditComponent(int k) {
  if (!ValidComponent(k)) return;
  // Components without text of their own to type in are framed for dragging instead.
  SetComponentState(k, IsEditedAsText(GetType(k)) ? emEditing : emDragging);
  SetCurrentComponent(k);
}

void TElWind::SetSourceView(bool on) {
  if (on == SourceView || !Shown()) return;
  // Edits made in the old view are stored before the switch, as the components are loaded again
  // below.
  SaveComponents();
  SourceView = on;
  ElementWindowHostSeam->SetSourceViewButton(on);
  MarkForReload(true);
  LoadComponents();
}

void TElWind::ToggleModeByClick(int k) {
  if (Access() != amFullAccess || !Shown()) return;
  // Zero stands for the window itself and toggles the whole element. A component number changes
  // that component only and leaves ElementMode as it is.
  if (k == 0) {
    SetMode(ToggledState(ElementMode));
    return;
  }
  if (!ValidComponent(k)) return;
  BringComponentToFront(k);
  SetComponentState(k, ToggledState(GetComponentState(k)));
  SetCurrentComponent(k);
}

bool TElWind::AnyTextSelection() {
  bool any = false;
  for (int i = 1; i <= GetComponentNo(); ++i) {
    const uint8_t type = GetType(i);
    // ClearSelection does the clearing as well as the reporting, so the loop does not stop at the
    // first hit: every such viewer has to be cleared.
    if ((type == ctRTF || type == ctHTML) && Viewers[i] && Viewers[i]->ClearSelection()) any = true;
  }
  return any;
}

void TElWind::StopLearning(bool endSubset) {
  // Reads LearningMode, so it has to run before the mode is set to lnNone below.
  if (endSubset && LearningMode >= lnSubset && LearningMode <= lnTopicReview) db_.EndSubsetLearning();
  PreviousLearningMode = LearningMode;
  LearningMode = lnNone;
  LearningPhase = 0;
}

void TElWind::EndQuestion() {
  ContentsSeam->ParamsShowElementData(ElementNo);
  // BeginFinalDrill stands last, so it is called only for an item at the end of outstanding
  // learning. If it succeeds, learning goes on with the next element and nothing is stopped.
  if (LearningMode == lnOutstanding && LearningPhase == 2 && GetElementType() == etItem && db_.BeginFinalDrill()) {
    GoToNextInLearning();
    return;
  }
  StopLearning(false);
  SetMode(emPresentation);
}

void TElWind::ExecuteEsc() {
  try {
    TEscContext c;
    c.ElementShown = Shown();
    IComponentViewer* html = nullptr;
    if (c.ElementShown) {
      view_.HideSpellResult();
      // Stops at the first HTML component that has a page to return to. The pointer is kept for
      // the HtmlGoBack step below.
      for (int i = 1; i <= GetComponentNo() && !html; ++i)
        if (GetType(i) == ctHTML && Viewers[i] && Viewers[i]->CanGoBack()) html = Viewers[i].get();
      c.HtmlCanGoBack = html != nullptr;
      // Editors are saved before a step is chosen, so text being typed is kept whichever way the
      // editing ends.
      SaveEditors();
      c.CurrentComponentEditing = HasCurrentComponent() && GetComponentState(CurrentComponent) == emEditing;
      for (int i = 1; i <= GetComponentNo(); ++i) c.AnyComponentFramed |= GetComponentState(i) <= emDragging;
    }
    IElementWindowHost& host = *ElementWindowHostSeam;
    c.RegistryWindowsOpen = host.RegistryWindowsOpen();
    c.WorkloadShown = host.WorkloadShown();
    c.RepetitionHistoryOpen = host.RepetitionHistoryOpen();
    c.SourceView = SourceView;
    c.Mode = ElementMode;
    c.LearningPhase = LearningPhase;
    c.Learning = LearningMode != lnNone;
    const std::string last = host.LastAppliedLayout(), standard = host.DefaultLayout();
    c.LastLayoutIsContents = last == "Contents";
    c.BrowserOpen = host.BrowserOpen();
    // The default layout is a step only if one is named, it is not the "Last used" entry and it is
    // not the layout applied last.
    c.DefaultLayoutApplies = !standard.empty() && standard != "Last used" && standard != last;
    c.HtmlFollowedLink = c.HtmlCanGoBack;
    c.DefaultElementSet = db_.Settings.DefaultElement != 0;
    // Selections are cleared as the step is reached, after the windows above.
    const bool beforeSelections = c.HtmlCanGoBack || c.CurrentComponentEditing || c.AnyComponentFramed ||
                                  c.RegistryWindowsOpen || c.WorkloadShown;
    // AnyTextSelection changes what is on screen, so it may run only when none of the earlier
    // steps will take this key press. In presentation the viewers are stopped at the same point.
    if (c.ElementShown && !beforeSelections) {
      if (ElementMode == emPresentation)
        for (int i = 1; i <= GetComponentNo(); ++i)
          if (Viewers[i]) Viewers[i]->Stop();
      c.SelectionsToClear = AnyTextSelection();
    }

    using A = TEscAction;
    switch (DecideEsc(c)) {
      case A::HtmlGoBack: html->GoBack(); break;
      case A::LeaveEditingComponent:
        LeaveEditingFocus(true, false);
        // LeaveEditingFocus changes the component alone. If the whole window was in an editing
        // mode, the mode and the page are brought back here.
        if (ElementMode <= emDragging) {
          ElementMode = emPresentation;
          Page = bpDisplay;
          view_.SetBottomPage(Page);
        }
        break;
      case A::TerminateEditing: TerminateEditingMode(); break;
      case A::CloseRegistryWindows: host.CloseRegistryWindows(); break;
      case A::CloseWorkload: host.CloseWorkload(); break;
      case A::CloseRepetitionHistory: host.CloseRepetitionHistory(); break;
      case A::SourceViewOff: SetSourceView(false); break;
      case A::Presentation: SetMode(emPresentation); break;
      case A::EndQuestion: EndQuestion(); break;
      case A::ReturnToGrading: SetMode(emAnswer); break;
      case A::StopRepetitions:
        // The repetition is executed first, while the learning mode is still set, since
        // EndQuestion may clear it.
        ExecuteRepetition(true);
        EndQuestion();
        break;
      case A::BringContentsUp: host.BringContentsUp(); break;
      case A::BringBrowserForward: host.BringBrowserForward(); break;
      case A::ApplyDefaultLayout: host.ClearLayoutHistoryAndApplyDefault(); break;
      case A::StopLearning: StopLearning(false); break;
      case A::ReloadHtml:
        if (HasCurrentComponent()) LoadViewer(CurrentComponent);
        break;
      case A::GoToDefaultElement: GoToElement(db_.Settings.DefaultElement); break;
      default: break;  // closing the dialogs of later parts, cleared selections, nothing to do
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error executing Esc procedure", e);
  }
}

}  // namespace kv
