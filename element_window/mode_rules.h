#pragma once
// The rules of the element window's modes as plain functions, so that each
// can be read and tested as a table: the mode a request leads to, the bottom
// page of a mode, the Alt+click toggles, when a frame's memo is read-only,
// how change bits grow, and which step of the Esc procedure applies.
#include <cstdint>

#include "collection/component_data.h"
#include "foundation/collection_access.h"

namespace kv {

// Pages of the bottom notebook.
enum TBottomPage : uint8_t { bpDisplay = 0, bpShowAnswer = 1, bpGrade = 2, bpNextRepetition = 3 };

// Change bits of the shown element (ModifyStatus).
enum TModifyBits : uint8_t {
  mbParameters = 0x01,       // background picture and arrangement
  mbTemplate = 0x02,         // the change belongs to the template
  mbElement = 0x04,          // the change belongs to the element
  mbLeaveTemplate = 0x08,    // the element leaves its template
  mbTemplateForAll = 0x10,   // a template component changed for every user
  mbOnlyThisElement = 0x20,  // the user chose to change only this element
};

// A read-only collection shows everything in presentation mode.
TElementMode EffectiveMode(uint8_t requested, TAccessMode access);

// The page of a learning mode (3 to 7); modes below 3 show "Display".
TBottomPage PageForMode(uint8_t mode);

// A question stage starts at its answer when the element has nothing to
// show only at answer time.
uint8_t LearningStartMode(uint8_t mode, bool hasAnswerComponent);

// Alt+click on the window or a component: editing -> dragging,
// browsing -> editing, anything else -> browsing.
uint8_t ToggledState(uint8_t state);

// Whether the memo of a frame is read-only (text, spell-pad and sound
// components).
bool FrameMemoReadOnly(uint8_t type, uint8_t state, TAccessMode access, bool hasHyperlink, bool editOnClick);

// ModifyStatus after adding bits: returns status unchanged when the bits add
// nothing; otherwise the bits, the element bit when no template is used, and
// the leave-template and template-for-all rules. Sets templateExtras to the
// new template-extras byte (1 leaving, 2 for all), or leaves it.
uint8_t AddModifyBits(uint8_t status, uint8_t bits, bool templateUsed, uint8_t& templateExtras);

// The bits of a change to one component after the user's choice of scope
// (onlyThisElement is asked only when it matters).
uint8_t ChangeKind(bool templateUsed, bool sourceExtra, bool templateExtra, bool onlyThisElement);

// The state of the window the Esc procedure looks at, gathered before it runs.
struct TEscContext {
  bool TextSearchOpen = false;
  bool RepetitionHistoryOpen = false;
  bool ElementShown = false;
  bool HtmlCanGoBack = false;
  bool CurrentComponentEditing = false;  // the current component is in editing state
  bool AnyComponentFramed = false;       // some component is in editing or dragging state
  bool RegistryWindowsOpen = false;
  bool WorkloadShown = false;
  bool SelectionsToClear = false;        // RTF or HTML text selections
  bool SourceView = false;
  uint8_t Mode = emPresentation;
  uint8_t LearningPhase = 0;
  bool Learning = false;
  bool LastLayoutIsContents = false;
  bool BrowserOpen = false;
  bool DefaultLayoutApplies = false;  // set, not "Last used" and not the last applied
  bool HtmlFollowedLink = false;      // the current HTML component followed a link
  bool DefaultElementSet = false;
};

enum class TEscAction : uint8_t {
  CloseTextSearch,
  CloseRepetitionHistory,
  Nothing,
  HtmlGoBack,
  LeaveEditingComponent,
  TerminateEditing,
  CloseRegistryWindows,
  CloseWorkload,
  ClearSelections,
  SourceViewOff,
  Presentation,      // modes 0 and 1
  EndQuestion,       // modes 3 to 6
  ReturnToGrading,   // mode 7 in the final drill
  StopRepetitions,   // mode 7 otherwise
  BringContentsUp,
  BringBrowserForward,
  ApplyDefaultLayout,
  StopLearning,
  ReloadHtml,
  GoToDefaultElement,
};

// The first case of the Esc procedure that matches.
TEscAction DecideEsc(const TEscContext& c);

}  // namespace kv
