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

}  // namespace kv
