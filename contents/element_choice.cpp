// Element choice: another window asks the main knowledge-tree window for an
// element; the user selects it in the tree and accepts it ("Accept", Enter
// or a double click), and the element goes to what the request is for.
#include <stdexcept>

#include "collection/database.h"
#include "contents/contents.h"
#include "foundation/errors.h"

namespace kv {

void TContents::StartElementChoice(const TElementChoice& choice) {
  BringUp(true);
  Choice = choice;
  ChoiceActive = true;
  if (choice.Preset != 0) MakeVisible(choice.Preset, true);
}

void TContents::EndElementChoice() { ChoiceActive = false; }

void TContents::EndElementChoiceOf(IElementChoiceCaller* caller) {
  if (Choice.Caller != caller) return;
  Choice.Caller = nullptr;
  EndElementChoice();
}

void TContents::AcceptChoice() {
  if (!ChoiceActive) {
    ShowError("LinkStatus=lsInactive at TContents.LinkClick");
    return;
  }
  if (Choice.Caller == nullptr) {
    EndElementChoice();
    ShowError("Caller=nil at TContents.LinkClick");
    return;
  }
  // A copy, ended first: the caller may start a new choice while it takes
  // this one.
  const TElementChoice choice = Choice;
  EndElementChoice();
  try {
    choice.Caller->ElementChosen(choice, GetSelectedElement());
  } catch (const std::exception& e) {
    // The choice stays, so that the user can try another element.
    if (!ChoiceActive) {
      Choice = choice;
      ChoiceActive = true;
    }
    ShowExceptionError("Cannot set up Contents link", e);
  }
}

void TContents::ElementChosen(const TElementChoice& choice, int32_t element) {
  switch (choice.Kind) {
    case TElementChoiceKind::MoveBranch:
      // The window that asked moves it, so that its own tree shows the
      // branch where it went.
      MoveNode(choice.Element, element, 0, mmLastChild);
      return;
    case TElementChoiceKind::ComponentHyperlink:
    case TElementChoiceKind::MoveBrowserSet:
    case TElementChoiceKind::MoveElement:
    case TElementChoiceKind::BranchChild:
    case TElementChoiceKind::CategoryRoot:
    case TElementChoiceKind::CategoryHook:
    case TElementChoiceKind::DefaultElement:
    case TElementChoiceKind::HTMLLinkElement:
      throw std::logic_error("A tree window asked for a choice of another window");
  }
}

void TContents::ChooseBranchTarget() {
  const int32_t element = GetSelectedElement();
  if (element == 0) return;
  TContents& main = mirror_ && Other != nullptr ? *Other : *this;
  TElementChoice choice;
  choice.Kind = TElementChoiceKind::MoveBranch;
  choice.Element = element;
  choice.Caller = this;
  main.StartElementChoice(choice);
}

}  // namespace kv
