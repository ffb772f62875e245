/*
 * Checks the mode rules as tables of inputs and expected results, with no window needed. Small
 * functions are compared over the modes 0 to 7 or over hand-picked rows, and failure messages
 * print the row's values or name. The Esc test builds its contexts from a common starting state
 * and mostly sets flags of later steps as well, so it checks priority and not just the single
 * conditions.
 */
#include "element_window/mode_rules.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The request table covers three outcomes: a mode kept, a read-only collection forcing
// presentation, and the out-of-range value 9 falling back to presentation even with full access.
TEST(ModeRules, ModesPagesAndToggles) {
  struct Case {
    uint8_t requested;
    TAccessMode access;
    TElementMode mode;
  } modes[] = {
      {emEditing, amFullAccess, emEditing},         {emDragging, amLearnOnly, emDragging},
      {emEditing, amReadOnly, emPresentation},      {emFirstQuestion, amReadOnly, emPresentation},
      {emAfterGrading, amFullAccess, emAfterGrading}, {9, amFullAccess, emPresentation},
  };
  for (const Case& c : modes) EXPECT_EQ(EffectiveMode(c.requested, c.access), c.mode) << int(c.requested);

  // Indexed by mode, so the entries must stay in the numeric order of the modes.
  const TBottomPage pages[] = {bpDisplay, bpDisplay, bpDisplay, bpShowAnswer, bpGrade, bpShowAnswer, bpGrade,
                               bpNextRepetition};
  for (uint8_t m = 0; m < 8; ++m) EXPECT_EQ(PageForMode(m), pages[m]) << int(m);

  // A question stage without answer components starts at its answer.
  EXPECT_EQ(LearningStartMode(emFirstQuestion, false), emFirstAnswer);
  EXPECT_EQ(LearningStartMode(emQuestion, false), emAnswer);
  EXPECT_EQ(LearningStartMode(emFirstQuestion, true), emFirstQuestion);
  // A mode that is not a question stage passes through unchanged even without an answer component.
  EXPECT_EQ(LearningStartMode(emAfterGrading, false), emAfterGrading);

  // Indexed by state, like the pages. The learning modes 3 to 7 toggle to presentation, not to
  // editing.
  const uint8_t toggled[] = {emDragging, emPresentation, emEditing, emPresentation, emPresentation,
                             emPresentation, emPresentation, emPresentation};
  for (uint8_t s = 0; s < 8; ++s) EXPECT_EQ(ToggledState(s), toggled[s]) << int(s);
}

// Rows are chosen so that one rule decides against the others. In the fourth, editing state keeps
// the memo writable despite a hyperlink; in the sixth, the hyperlink makes it read-only although
// editOnClick is set.
TEST(ModeRules, FrameMemoReadOnly) {
  struct Case {
    uint8_t type, state;
    TAccessMode access;
    bool hyperlink, editOnClick, readOnly;
  } cases[] = {
      {ctSpell, emDragging, amReadOnly, true, false, false},  // the learner always types into a spell pad
      {ctText, emEditing, amLearnOnly, false, true, true},    // below full access nothing is edited
      {ctSound, emEditing, amReadOnly, false, true, true},
      {ctText, emEditing, amFullAccess, true, false, false},
      {ctText, emDragging, amFullAccess, false, true, true},
      {ctText, emPresentation, amFullAccess, true, true, true},
      {ctText, emFirstQuestion, amFullAccess, false, true, false},
      {ctText, emAfterGrading, amFullAccess, false, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FrameMemoReadOnly(c.type, c.state, c.access, c.hyperlink, c.editOnClick), c.readOnly)
        << int(c.type) << " " << int(c.state) << " " << int(c.access);
}

// The row expecting 0x1E adds both the template-for-all and leave-template bits: the element and
// template bits join them, and the extras end at 2 because the template-for-all step runs last.
TEST(ModeRules, ModifyBitsAndChangeKinds) {
  struct Case {
    uint8_t status, bits;
    bool templateUsed;
    uint8_t result;
    uint8_t extras;  // 9: left as it was
  } cases[] = {
      {0, mbTemplate, false, mbTemplate | mbElement, 9},
      {0, mbTemplate, true, mbTemplate, 9},
      {0, mbParameters, false, mbParameters | mbElement, 9},
      // A background change of an element with a template is written with
      // the element's own data, not lost.
      {0, mbParameters, true, mbParameters | mbElement, 9},
      {0, mbLeaveTemplate, true, mbLeaveTemplate | mbElement, 1},
      {0, mbTemplateForAll, true, mbTemplateForAll | mbTemplate, 2},
      {0, mbTemplateForAll | mbLeaveTemplate, true, 0x1E, 2},
      {mbTemplate | mbElement, mbTemplate, true, mbTemplate | mbElement, 9},  // nothing new: unchanged
  };
  for (const Case& c : cases) {
    // Starts at 9, a value AddModifyBits does not write, so an untouched byte can be told from one
    // set to 1 or 2.
    uint8_t extras = 9;
    EXPECT_EQ(AddModifyBits(c.status, c.bits, c.templateUsed, extras), c.result) << int(c.bits);
    EXPECT_EQ(extras, c.extras) << int(c.bits);
  }

  // Without a template the other three flags are ignored, even when all are true.
  EXPECT_EQ(ChangeKind(false, true, true, true), mbElement);
  EXPECT_EQ(ChangeKind(true, true, false, false), mbLeaveTemplate);
  // Changing only this element also takes it out of its template, so both bits are expected.
  EXPECT_EQ(ChangeKind(true, false, false, true), mbOnlyThisElement | mbLeaveTemplate);
  EXPECT_EQ(ChangeKind(true, false, true, false), mbTemplateForAll);
  EXPECT_EQ(ChangeKind(true, false, false, false), mbTemplateForAll | mbLeaveTemplate);
}

// Most cases set the flag under test together with one or more that rank below it. Moving a step
// in DecideEsc therefore breaks a case here, even if the single conditions still work.
TEST(ModeRules, EscDecisionOrder) {
  using A = TEscAction;
  // Without ElementShown, DecideEsc would return Nothing right after its first two tests and the
  // later steps could not be reached.
  auto shown = [] {
    TEscContext c;
    c.ElementShown = true;
    return c;
  };
  struct Case {
    const char* name;
    TEscContext context;
    A action;
  };
  std::vector<Case> cases;
  // The change parameter is auto because each lambda passed in has its own type. The context is
  // copied into the list after the change is applied.
  auto add = [&](const char* name, A action, auto change) {
    TEscContext c = shown();
    change(c);
    cases.push_back({name, c, action});
  };
  add("text search first", A::CloseTextSearch, [](TEscContext& c) {
    c.TextSearchOpen = c.RepetitionHistoryOpen = c.CurrentComponentEditing = true;
  });
  add("history", A::CloseRepetitionHistory, [](TEscContext& c) { c.RepetitionHistoryOpen = true; });
  // Editing is set as well, to show that a window without an element ignores it.
  add("nothing shown", A::Nothing, [](TEscContext& c) {
    c.ElementShown = false;
    c.CurrentComponentEditing = true;
  });
  add("html back before editing", A::HtmlGoBack, [](TEscContext& c) {
    c.HtmlCanGoBack = c.CurrentComponentEditing = true;
  });
  // Three conditions hold at once, the component flag, the frame flag and the editing mode; the
  // most local one, leaving the component, must win.
  add("one editing component", A::LeaveEditingComponent, [](TEscContext& c) {
    c.CurrentComponentEditing = c.AnyComponentFramed = true;
    c.Mode = emEditing;
  });
  add("other frames", A::TerminateEditing, [](TEscContext& c) {
    c.AnyComponentFramed = c.RegistryWindowsOpen = true;
  });
  add("registry windows", A::CloseRegistryWindows, [](TEscContext& c) {
    c.RegistryWindowsOpen = c.WorkloadShown = true;
  });
  add("workload", A::CloseWorkload, [](TEscContext& c) { c.WorkloadShown = c.SelectionsToClear = true; });
  add("selections", A::ClearSelections, [](TEscContext& c) { c.SelectionsToClear = c.SourceView = true; });
  // Source view is switched off first; a second Esc would then find editing mode and lead to
  // presentation.
  add("source view", A::SourceViewOff, [](TEscContext& c) {
    c.SourceView = true;
    c.Mode = emEditing;
  });
  add("dragging", A::Presentation, [](TEscContext& c) { c.Mode = emDragging; });
  add("answer", A::EndQuestion, [](TEscContext& c) { c.Mode = emAnswer; });
  // Differs from the next case only in the learning phase, which alone decides between going back
  // to grading and stopping repetitions.
  add("drill after grading", A::ReturnToGrading, [](TEscContext& c) {
    c.Mode = emAfterGrading;
    c.LearningPhase = 3;
  });
  add("after grading", A::StopRepetitions, [](TEscContext& c) {
    c.Mode = emAfterGrading;
    c.LearningPhase = 1;
  });
  // The mode stays at its default, presentation, so the mode switch falls through to the layout
  // steps.
  add("contents layout", A::BringContentsUp, [](TEscContext& c) {
    c.LastLayoutIsContents = c.BrowserOpen = c.Learning = true;
  });
  add("browser", A::BringBrowserForward, [](TEscContext& c) { c.BrowserOpen = c.DefaultLayoutApplies = true; });
  add("default layout", A::ApplyDefaultLayout, [](TEscContext& c) { c.DefaultLayoutApplies = c.Learning = true; });
  // Stopping learning outranks reloading the page, so a followed link is left for a later Esc.
  add("learning", A::StopLearning, [](TEscContext& c) { c.Learning = c.HtmlFollowedLink = true; });
  add("followed link", A::ReloadHtml, [](TEscContext& c) { c.HtmlFollowedLink = c.DefaultElementSet = true; });
  add("default element", A::GoToDefaultElement, [](TEscContext& c) { c.DefaultElementSet = true; });
  // With an element shown and no other flag set, every test fails and the final return is reached.
  add("plain browsing", A::Nothing, [](TEscContext&) {});
  for (const Case& c : cases) EXPECT_EQ(DecideEsc(c.context), c.action) << c.name;
}

}  // namespace
}  // namespace kv
