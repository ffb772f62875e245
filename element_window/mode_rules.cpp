/*
 * Works out what the element window should do next from plain values: a mode, a page, a set of
 * change bits or an Esc action. Nothing here keeps state or carries a decision out; that is left
 * to the caller. Bits chosen by ChangeKind can be fed to AddModifyBits, which merges them into the
 * status and may write the template extras. In DecideEsc and FrameMemoReadOnly the order of the
 * tests is itself the rule, as the first match wins.
 */
#include "element_window/mode_rules.h"

namespace kv {

TElementMode EffectiveMode(uint8_t requested, TAccessMode access) {
  // The range test comes before the cast, so a byte above emAfterGrading, such as 9, becomes
  // presentation.
  if (access == amReadOnly || requested > emAfterGrading) return emPresentation;
  return static_cast<TElementMode>(requested);
}

TBottomPage PageForMode(uint8_t mode) {
  switch (mode) {
    case emFirstQuestion:
    case emQuestion: return bpShowAnswer;
    case emFirstAnswer:
    case emAnswer: return bpGrade;
    case emAfterGrading: return bpNextRepetition;
    default: return bpDisplay;
  }
}

uint8_t LearningStartMode(uint8_t mode, bool hasAnswerComponent) {
  if (hasAnswerComponent) return mode;
  if (mode == emFirstQuestion) return emFirstAnswer;
  if (mode == emQuestion) return emAnswer;
  return mode;
}

uint8_t ToggledState(uint8_t state) {
  if (state == emEditing) return emDragging;
  if (state == emPresentation) return emEditing;
  return emPresentation;
}

bool FrameMemoReadOnly(uint8_t type, uint8_t state, TAccessMode access, bool hasHyperlink, bool editOnClick) {
  if (type == ctSpell) return false;  // the learner types the answer into it
  if (access != amFullAccess) return true;
  if (state == emEditing) return false;
  if (state == emDragging) return true;
  if (hasHyperlink) return true;
  return !editOnClick;
}

uint8_t AddModifyBits(uint8_t status, uint8_t bits, bool templateUsed, uint8_t& templateExtras) {
  // Returning here also leaves templateExtras untouched when the same bits are added again.
  if ((status | bits) == status) return status;
  status |= bits;
  // Element parameters are stored only with the element's own data, so a
  // parameter change always writes that data, with or without a template.
  if (!templateUsed || (status & mbParameters)) status |= mbElement;
  if (status & mbLeaveTemplate) {
    status |= mbElement;
    templateExtras = 1;
  }
  // Comes after the leave-template step so that 2 wins when both bits are set: 0x18 grows to 0x1C,
  // then 0x1E.
  if (status & mbTemplateForAll) {
    status |= mbTemplate;
    templateExtras = 2;
  }
  return status;
}

uint8_t ChangeKind(bool templateUsed, bool sourceExtra, bool templateExtra, bool onlyThisElement) {
  if (!templateUsed) return mbElement;
  if (sourceExtra) return mbLeaveTemplate;
  if (onlyThisElement) return mbOnlyThisElement | mbLeaveTemplate;
  return templateExtra ? mbTemplateForAll : mbTemplateForAll | mbLeaveTemplate;
}

TEscAction DecideEsc(const TEscContext& c) {
  using A = TEscAction;
  // These two close even with no element shown, so they precede the ElementShown test.
  if (c.TextSearchOpen) return A::CloseTextSearch;
  if (c.RepetitionHistoryOpen) return A::CloseRepetitionHistory;
  if (!c.ElementShown) return A::Nothing;
  if (c.HtmlCanGoBack) return A::HtmlGoBack;
  // Must precede the AnyComponentFramed test, which also holds while the current component is
  // being edited.
  if (c.CurrentComponentEditing) return A::LeaveEditingComponent;
  if (c.AnyComponentFramed) return A::TerminateEditing;
  if (c.RegistryWindowsOpen) return A::CloseRegistryWindows;
  if (c.WorkloadShown) return A::CloseWorkload;
  if (c.SelectionsToClear) return A::ClearSelections;
  if (c.SourceView) return A::SourceViewOff;
  // Editing, dragging and learning modes return here, so the layout, browser and default-element
  // steps below are reached only from presentation mode or an unlisted value.
  switch (c.Mode) {
    case emEditing:
    case emDragging: return A::Presentation;
    case emFirstQuestion:
    case emFirstAnswer:
    case emQuestion:
    case emAnswer: return A::EndQuestion;
    case emAfterGrading: return c.LearningPhase == 3 ? A::ReturnToGrading : A::StopRepetitions;
    default: break;
  }
  if (c.LastLayoutIsContents) return A::BringContentsUp;
  if (c.BrowserOpen) return A::BringBrowserForward;
  if (c.DefaultLayoutApplies) return A::ApplyDefaultLayout;
  if (c.Learning) return A::StopLearning;
  if (c.HtmlFollowedLink) return A::ReloadHtml;
  if (c.DefaultElementSet) return A::GoToDefaultElement;
  return A::Nothing;
}

}  // namespace kv
