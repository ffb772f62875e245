// Moving between elements without learning: the navigation bar's buttons,
// the Next button's modes, Back and Forward through the visit history, and
// the hand-over to the knowledge tree and the ancestors window.
#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/history.h"
#include "element_window/el_wind.h"
#include "element_window/element_window_host.h"
#include "element_window/learning_controller.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"

namespace kv {

// An index beyond nmNextPending falls back to the tree wording, so a damaged setting cannot read
// past the array. The strings stand in the order of the nm constants: nmNextTopic gives "Go to the
// next topic (PgDn)".
std::string NextButtonHint(uint8_t mode) {
  static const char* const targets[] = {"next topic", "next element", "element with the next element number",
                                        "next pending element"};
  return std::string("Go to the ") + targets[mode <= nmNextPending ? mode : uint8_t{nmNextInTree}] + " (PgDn)";
}

// Next and Previous name what the current mode looks for. The other buttons ignore the mode,
// because their moves do not depend on it.
std::string NowhereToGo(TNavigationButton button, uint8_t mode) {
  static const char* const targets[] = {"topic", "element", "element number", "pending element"};
  const std::string target = targets[mode <= nmNextPending ? mode : uint8_t{nmNextInTree}];
  using B = TNavigationButton;
  switch (button) {
    case B::Next: return "No next " + target;
    case B::Previous: return "No previous " + target;
    case B::NextElement: return "No next element: this is the last one";
    case B::PreviousElement: return "No previous element: this is the first one";
    case B::Parent: return "The root element has no parent";
    case B::First: return "This is the first element";
    case B::Last: return "This is the last element";
  }
  return {};
}

// A failed lookup is reported and gives back the starting element, which NavigationButtonClick
// then treats as nowhere to go.
int32_t TElWind::GetPreviousInMode(int32_t element) {
  try {
    switch (NextMode) {
      case nmNextTopic: return db_.GetPrevTopic(element);
      case nmNextInTree: return db_.GetPrevInTree(element);
      case nmNextNumber: return db_.GetPrevElementNumber(element);
      case nmNextPending: return db_.GetPrevPendingElement(element);
      default: return element;
    }
  } catch (const std::exception&) {
    ShowError("Cannot locate next element");
    return element;
  }
}

// Works out the destination without moving. Both 0 and the shown element's own number can come
// back when there is no move to make, so a caller has to test for both.
int32_t TElWind::NavigationTarget(TNavigationButton button) {
  if (!CollectionOpen()) return 0;
  using B = TNavigationButton;
  // The root and the last element need no starting point; the other moves
  // do.
  if (button == B::First) return 1;
  if (button == B::Last) return db_.GetLastDescendant(1);
  if (!Shown()) return 0;
  switch (button) {
    case B::Next: return db_.GetNextElementInMode(ElementNo);
    case B::Previous: return GetPreviousInMode(ElementNo);
    case B::PreviousElement: return db_.GetPrevInTree(ElementNo);
    // Element 1 is the root, so the database is not asked for its parent.
    case B::Parent: return ElementNo == 1 ? 0 : db_.GetParent(ElementNo);
    case B::NextElement: return db_.GetNextInTree(ElementNo);
    default: return 0;
  }
}

void TElWind::NavigationButtonClick(TNavigationButton button) {
  const int32_t target = NavigationTarget(button);
  // First pressed on the root yields target 1 while ElementNo is 1, which ends here with "This is
  // the first element".
  if (target == 0 || target == ElementNo) {
    // Nowhere to go: the window says so rather than stay silent.
    if (Shown()) view_.SetStatusText(NowhereToGo(button, NextMode), false);
    return;
  }
  GoToElement(target);
}

void TElWind::NextCommand(bool forward) {
  // An edited component gets the command first. When it takes the command, the window stays on its
  // element.
  if (LeaveEditingFocus(forward, true)) return;
  NavigationButtonClick(forward ? TNavigationButton::Next : TNavigationButton::Previous);
}

void TElWind::SetNextMode(uint8_t mode) {
  // The clamp happens before storing, so the switch in GetPreviousInMode and the hint work from
  // the same valid mode.
  NextMode = mode <= nmNextPending ? mode : uint8_t{nmNextInTree};
  view_.SetNextHint(NextButtonHint(NextMode));
}

void TElWind::ChooseNextMode(uint8_t mode) {
  SetNextMode(mode);
  NavigationButtonClick(TNavigationButton::Next);
}

// Steps back each HTML component that can go back, not just the first one. The result tells GoBack
// that the command has been used up.
bool TElWind::BacktrackWebPages() {
  bool any = false;
  try {
    // Shown() and the count are asked again on every pass, so the loop ends by itself if the
    // window empties meanwhile.
    for (int i = 1; Shown() && i <= GetComponentNo(); ++i) {
      if (GetType(i) != ctHTML || !Viewers[i] || !Viewers[i]->CanGoBack()) continue;
      Viewers[i]->GoBack();
      any = true;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error backtracking web pages", e);
  }
  return any;
}

namespace {

// Takes elements off one side of the history until one may be shown: 0 when
// the side ran empty.
template <class Take>
int32_t NextVisit(TDatabase& db, int32_t shown, Take take) {
  for (;;) {
    const int32_t e = take();
    if (e == 0) return 0;
    // Rejected entries have already been taken off, so deleted elements do not come up again on
    // the next press. The shown element is skipped because going to it would look like a dead
    // button.
    if (e != shown && db.IsValidElement(e)) return e;
  }
}

}  // namespace

void TElWind::GoBack() {
  if (BacktrackWebPages() || !CollectionOpen() || !db_.History) return;
  THistory& history = *db_.History;
  // Copied once, so every step of the search hands the history the same departure element.
  const int32_t shown = ElementNo;
  const int32_t e = NextVisit(db_, shown, [&] { return history.GoBack(shown); });
  // Refreshed even when nothing was found, since the search may have emptied a side by dropping
  // entries.
  UpdateHistoryButtons();
  // Left element 0: a visit recorded now would fold the ahead side back.
  if (e != 0) NewElement(e, emPresentation, 0);
}

void TElWind::GoForward() {
  if (!CollectionOpen() || !db_.History) return;
  THistory& history = *db_.History;
  const int32_t e = NextVisit(db_, ElementNo, [&] { return history.GoAhead(); });
  UpdateHistoryButtons();
  if (e != 0) NewElement(e, emPresentation, 0);
}

void TElWind::GoAhead() {
  // On the show-answer page the command uncovers the answer and leaves the visit history alone.
  if (Page == bpShowAnswer) learning_->ShowAnswerClick();
  else GoForward();
}

THistoryButtons TElWind::HistoryButtons() {
  // Without a collection or a history the default value goes out, which the tests expect to have
  // no button lit.
  THistoryButtons b;
  if (!CollectionOpen() || !db_.History) return b;
  b.Back = db_.History->BackQueue.Count() > 0;
  b.Forward = db_.History->AheadQueue.Count() > 0;
  b.History = b.Back || b.Forward;
  return b;
}

void TElWind::UpdateHistoryButtons() { view_.ApplyHistoryButtons(HistoryButtons()); }

void TElWind::BrowseHistory() {
  if (!CollectionOpen()) return;
  // Recorded before the browser opens, so the list it shows starts from the element on screen.
  AddToHistory(ElementNo);
  ElementWindowHostSeam->BrowseHistory();
}

void TElWind::ShowContents(bool select) {
  try {
    if (!CollectionOpen()) return;
    // The repetition is committed before the contents window comes to the front and takes the user
    // away from the element.
    CommitRepetition(false);
    ElementWindowHostSeam->BringContentsUp();
    if (select && Shown()) ContentsSeam->MakeVisible(ElementNo, true);
  } catch (const std::exception& e) {
    ShowExceptionError("Error executing ContentsClick", e);
  }
}

void TElWind::ShowAncestors() {
  if (CollectionOpen()) ElementWindowHostSeam->ShowAncestors(ElementNo);
}

void TElWind::FollowElementHyperlink() {
  if (!Shown() || !CollectionOpen()) return;
  const int32_t link = ComponentData->Parameters.Hyperlink;
  if (link == 0) return;
  if (db_.IsValidElement(link)) {
    GoToElement(link);
    return;
  }
  // The target went (or the link was damaged): the link goes with it, and
  // the user is told.
  ComponentData->Parameters.Hyperlink = 0;
  // Marks the element as changed, so that the cleared link is stored when the window leaves it.
  // Otherwise the dead link would be back at the next showing.
  SetModifyStatus(mbElement);
  ShowInformation("The element #" + std::to_string(link) + " has already been deleted");
}

}  // namespace kv
