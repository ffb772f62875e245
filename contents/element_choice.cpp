// Element choice: another window asks the main knowledge-tree window for an
// element; the user selects it in the tree and accepts it ("Accept", Enter
// or a double click), and the element goes to what the request is for.
#include "collection/database.h"
#include "contents/contents.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"

namespace kv {

void TContents::StartElementChoice(const TElementChoice& choice) {
  BringUp(true);
  Choice = choice;
  ChoiceActive = true;
  choiceCaller_ = nullptr;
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
  try {
    const int32_t chosen = GetSelectedElement();
    switch (Choice.Kind) {
      case TElementChoiceKind::ComponentHyperlink:
        ElementWindowSeam->SetHyperlinkFromContents(Choice.Element, Choice.Parameter, chosen);
        break;
      case TElementChoiceKind::MoveBranch: {
        // The window that asked moves it, so that its own tree shows the
        // branch where it went.
        TContents& caller = Other != nullptr && choiceCaller_ == Other ? *Other : *this;
        caller.MoveNode(Choice.Element, chosen, 0, mmLastChild);
        break;
      }
      case TElementChoiceKind::MoveElement:
        MoveElementTo(Choice.Element, chosen, DragDropMode);
        break;
      case TElementChoiceKind::MoveBrowserSet:
        if (Choice.Caller == nullptr) {
          EndElementChoice();
          ShowError("Caller=nil at TContents.LinkClick");
          return;
        }
        // The choice ends first: the move rebuilds this window's tree.
        EndElementChoice();
        Choice.Caller->ElementChosen(Choice.Kind, chosen);
        return;
    }
    EndElementChoice();
  } catch (const std::exception& e) {
    // The choice stays, so that the user can try another element.
    ShowExceptionError("Cannot set up Contents link", e);
  }
}

void TContents::ChooseBranchTarget() {
  const int32_t element = GetSelectedElement();
  if (element == 0) return;
  TContents& main = mirror_ && Other != nullptr ? *Other : *this;
  TElementChoice choice;
  choice.Kind = TElementChoiceKind::MoveBranch;
  choice.Element = element;
  main.StartElementChoice(choice);
  main.choiceCaller_ = this;
}

}  // namespace kv
