// The element window's commands that ask the knowledge tree for an element
// (a component's hyperlink, the branch to move the element to, the target
// of an HTML link) and the answer that comes back.
#include <stdexcept>

#include "collection/component_data.h"
#include "collection/contents_services.h"
#include "collection/database.h"
#include "element_window/component_links.h"
#include "element_window/el_wind.h"
#include "element_window/html_links.h"
#include "foundation/errors.h"

namespace kv {

// Asks the knowledge tree for an element and acts on the answer. A command fills a TElementChoice
// with the kind of choice, the element in the window and the window as caller, passes it to
// ContentsSeam and gets no result back. The answer comes through ElementChosen, which picks the
// action by kind. The request carries its own element and component numbers, so the answer is
// applied to those, not to whatever the window shows by then.
void TElWind::ChooseHyperlinkElement() {
  if (Access() != amFullAccess || !Shown() || !HasCurrentComponent()) return;
  TElementChoice choice;
  choice.Kind = TElementChoiceKind::ComponentHyperlink;
  choice.Element = ElementNo;
  choice.Parameter = CurrentComponent;
  choice.Preset = ComponentData->GetComponentHyperlink(CurrentComponent);
  choice.Caller = this;
  ContentsSeam->StartElementChoice(choice);
}

void TElWind::ChooseBranchForElement() {
  if (Access() != amFullAccess || !Shown()) return;
  ShowContents(false);
  TElementChoice choice;
  choice.Kind = TElementChoiceKind::MoveElement;
  choice.Element = ElementNo;
  choice.Caller = this;
  ContentsSeam->StartElementChoice(choice);
}

// Here choice.Element is the element the request was made for, and element is the one picked in
// the tree.
void TElWind::ElementChosen(const TElementChoice& choice, int32_t element) {
  switch (choice.Kind) {
    case TElementChoiceKind::ComponentHyperlink:
      SetHyperlinkFromContents(choice.Element, choice.Parameter, element);
      return;
    case TElementChoiceKind::MoveElement:
      ContentsSeam->MoveElementTo(choice.Element, element);
      return;
    case TElementChoiceKind::HTMLLinkElement:
      LinkHTMLToElement(*this, choice.Element, choice.Parameter, element);
      return;
    // These kinds are not this window's, so one arriving here means a request named the wrong
    // caller.
    case TElementChoiceKind::MoveBranch:
    case TElementChoiceKind::MoveBrowserSet:
    case TElementChoiceKind::BranchChild:
    case TElementChoiceKind::CategoryRoot:
    case TElementChoiceKind::CategoryHook:
    case TElementChoiceKind::DefaultElement:
      throw std::logic_error("The element window asked for a choice of another window");
  }
}

void TElWind::SetHyperlinkFromContents(int32_t element, uint8_t component, int32_t target) {
  try {
    // The window may have moved on since the request, so it returns to the element first.
    GoToElement(element);
    if (ElementNo != element || component < 1 || component > GetComponentNo())
      throw std::runtime_error("The component is gone");
    SetCurrentComponent(component);
    StoreHyperlink(*this, component, target);
    ShowElementWindow();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set a new hyperlink", e);
  }
}

}  // namespace kv
