// Titles of the shown element (the title choice and the title editor's
// answers) and its duplicate.
#include "collection/database.h"
#include "collection/element_folders.h"
#include "element_window/el_wind.h"
#include "element_window/element_titles.h"
#include "element_window/element_window_host.h"
#include "foundation/choice_dialogs.h"
#include "foundation/errors.h"
#include "foundation/queue.h"
#include "foundation/text_utils.h"

namespace kv {

void TElWind::SetElementTitle(const std::string& title) {
  if (!Shown()) return;
  std::string stored = title;
  if (kv::SetElementTitle(db_, ElementNo, stored) == 0) return;
  // The services of this window set the caption already when they are the
  // program's element window.
  if (Caption != stored) {
    Caption = stored;
    view_.SetCaption(Caption);
  }
}

void TElWind::ChooseTitle() {
  if (Access() != amFullAccess || !Shown()) return;
  try {
    SaveEditors();
    uint8_t firstComponent = 0;
    std::string first = FindFirstText(false, firstComponent);
    std::string current = HasCurrentComponent() ? GetComponentText(CurrentComponent) : std::string();
    MakeTitleLine(first);
    MakeTitleLine(current);
    if ((first.empty() && current.empty()) || (first == current && first == Caption)) {
      view_.ShowTitleEditor(ElementNo, Caption);
      return;
    }
    const std::string choice =
        SelectChoiceAtDefault("Which title should be used?", {"E", "F", "C"},
                              {"&Edit current title: " + Caption, "Use &first text: " + first,
                               "Use &current text: " + current});
    if (choice == "E") {
      TitleComponent = 0;
      view_.ShowTitleEditor(ElementNo, Caption);
    } else if (choice == "F") {
      SetElementTitle(first);
      TitleComponent = firstComponent;
    } else if (choice == "C") {
      SetElementTitle(current);
      TitleComponent = CurrentComponent;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot choose the title", e);
  }
}

void TElWind::SaveEditedTitle(int32_t element, const std::string& title) {
  std::string stored = title;
  if (kv::SetElementTitle(db_, element, stored) != 0 && element == ElementNo) {
    if (Caption != stored) {
      Caption = stored;
      view_.SetCaption(Caption);
    }
    // A title typed by the user no longer follows the text it came from.
    if (TitleComponent != 0 && GetComponentText(TitleComponent) != Caption) TitleComponent = 0;
  }
  ShowElementWindow();
}

void TElWind::CancelTitleEdit() {
  if (Shown()) {
    Caption = db_.GetTitleText(ElementNo);
    view_.SetCaption(Caption);
  }
  ShowElementWindow();
}

void TElWind::MIDuplicateClick() {
  if (Access() != amFullAccess || !Shown()) return;
  if (ElementNo == 1) {
    ShowInformation("Cannot duplicate the tree root");
    return;
  }
  const int32_t source = ElementNo;
  try {
    view_.SetBusyCursor(true);
    view_.RestoreFromMinimized();
    AddToHistory(source);
    const std::string title = Caption;
    const bool memorized = db_.GetItemInfo(source).Status == esMemorized;
    DeactivateElement();
    // The copy joins the source's folder: a full folder is split first, or
    // nothing is made when the user refuses.
    const int32_t copy = RearrangeOverpopulatedFolder(db_, db_.GetParent(source), true)
                             ? ElementWindowHostSeam->AddSiblingElement(source, GetElementType())
                             : 0;
    if (copy != 0) {
      // The copy is pending until scheduled below: it waits in the pending
      // queue with the other new elements, or would never be introduced.
      if (!memorized && db_.PendingQueue) db_.PendingQueue->Add(copy, false);
      db_.CopyComponentData(source, copy, false);
      GoToElement(copy);
      for (int k = 1; k <= GetComponentNo(); ++k)
        if (const uint8_t type = GetType(k); type == ctText || type == ctSpell || type == ctRTF)
          SetComponentState(k, emEditing);
      SetDefaultFocus();
      const std::string prefix = "Duplicate: ";
      SetElementTitle(title.starts_with(prefix) ? title : prefix + title);
      if (memorized) RescheduleInDays(1);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot duplicate " + db_.ElementCaption(source), e);
  }
  view_.SetBusyCursor(false);
}

}  // namespace kv
