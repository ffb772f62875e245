/*
 * Asks for a component's links, checks the answer and saves it with the element. Each command
 * first passes MayChange, then works on the component that was current at its start; cancelling
 * leaves the link as it was, and a standard exception ends in a message. Both hyperlink commands
 * store through StoreHyperlink.
 */
#include "element_window/component_links.h"

#include <algorithm>

#include "collection/component_data.h"
#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/mode_rules.h"
#include "element_window/text_document.h"
#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"

namespace kv {

namespace {

// StoreHyperlink does not repeat this check, so its callers make it first.
bool MayChange(TElWind& w) { return CollectionAccess == amFullAccess && w.ElementNo != 0 && w.HasCurrentComponent(); }

bool Playable(uint8_t type) { return type == ctSound || type == ctVideo || type == ctScript || type == ctProgram; }

// The live selection of the component's text; "" without one.
std::string SelectedText(TElWind& w, int k) {
  TTextDocument* text = w.TextControl(k);
  return text ? text->SelectedText() : std::string();
}

}  // namespace

// On false, element keeps its old value.
bool ReadElementNumber(const std::string& text, int32_t& element) {
  const size_t first = text.find_first_not_of(" #");
  if (first == std::string::npos) return false;
  const size_t last = text.find_last_not_of(" #");
  const std::string digits = text.substr(first, last - first + 1);
  // Nine digits at most keep std::stoi in range. " #12 " gives 12; "1 2" and "-3" fail the digit
  // test.
  if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  element = std::stoi(digits);
  return true;
}

// A target of 0 removes the link.
void StoreHyperlink(TElWind& w, int k, int32_t target) {
  w.ComponentData->SetHyperlink(k, target);
  w.SetModifyStatus(mbElement);
  w.SaveComponents();
  w.SetComponentState(k, emPresentation);
}

void AskHyperlinkNumber(TElWind& w) {
  if (!MayChange(w)) return;
  const int k = w.CurrentComponent;
  try {
    const int32_t count = w.Db().GetElementCount();
    int32_t target = 0;
    // No selection, a selection that is no number, or one above the element count falls back to
    // the present link.
    if (!ReadElementNumber(SelectedText(w, k), target) || target > count)
      target = w.ComponentData->GetComponentHyperlink(k);
    for (;;) {
      if (!GetIntValue("Input hyperlink", target, 0, count)) return;
      // 0 names no element and skips the deletion test; a deleted target is asked for again.
      if (target == 0 || !w.Db().IsDeleted(target)) break;
      ShowInformation("Element #" + std::to_string(target) + " has been deleted");
    }
    StoreHyperlink(w, k, target);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set a new hyperlink", e);
  }
}

void DeleteHyperlink(TElWind& w) {
  if (!MayChange(w)) return;
  const int k = w.CurrentComponent;
  try {
    const int32_t target = w.ComponentData->GetComponentHyperlink(k);
    if (target == 0) return;
    if (AskYesNo("Delete hyperlink?\r\nComponent: " + w.DescribeComponent(k) + "\r\nHyperlink: " +
                 w.Db().GetTitleText(target)) != mrYes)
      return;
    StoreHyperlink(w, k, 0);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot delete the hyperlink", e);
  }
}

void AskPlayOnClick(TElWind& w) {
  if (!MayChange(w)) return;
  const int k = w.CurrentComponent;
  try {
    const int count = w.GetComponentNo();
    // Kept outside the loop, so a refused entry is offered again for correction.
    std::string text = std::to_string(w.ComponentData->GetClickPlay(k));
    int32_t played = 0;
    for (;;) {
      if (!MessageBoxSeam->InputQuery("Play On Click", "Input the component to play:", text)) return;
      // ReadElementNumber would accept "#2", so the "#" is ruled out here; the bound by count
      // comes before GetType is asked about the number.
      if (ReadElementNumber(text, played) && text.find('#') == std::string::npos && played <= count) break;
    }
    // 0 means none and needs no type check. An unplayable component ends the command with nothing
    // stored, while a malformed number is asked for again.
    if (played != 0 && !Playable(w.GetType(played))) {
      ShowInformation("Component " + std::to_string(played) + " cannot be played");
      return;
    }
    w.ComponentData->SetClickPlay(k, static_cast<uint8_t>(played));
    w.SetModifyStatus(mbTemplate | mbElement);
    w.SaveComponents();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set the component played on click", e);
  }
}

}  // namespace kv
