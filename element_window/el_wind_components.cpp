// The component objects of the shown element: creating, finding, selecting,
// renumbering, scaling and removing them.
#include <vector>

#include "collection/database.h"
#include "element_window/component_placement.h"
#include "element_window/template_links.h"
#include "element_window/el_wind.h"
#include "element_window/element_window_host.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/text_utils.h"
#include "registries/object_registry.h"

namespace kv {

// Relies on the order of the state values: those up to emDragging have a frame, and emPresentation
// comes after them. The number is tested first, so no state is read for a component that does not
// exist.
bool TElWind::IsFramed(int k) const { return ValidComponent(k) && GetComponentState(k) <= emDragging; }

// Zero means no component and gives ctNone quietly. Any other number out of range is reported and
// gives ctNone too, so with three components GetType(4) shows a message and the caller carries on.
uint8_t TElWind::GetType(int k) {
  if (k == 0) return ctNone;
  if (k < 0 || k > GetComponentNo()) {
    ShowError("CompNo>ComponentNo in ElWind.GetType\r\nCompNo=" + std::to_string(k) +
              "\r\nComponentNo=" + std::to_string(GetComponentNo()));
    return ctNone;
  }
  return ComponentData->GetComponentType(k);
}

// A number out of range counts as no answer component, and ComponentData is not asked about it.
// The question test below works alike.
bool TElWind::IsAnswerComponent(int k) const {
  return ValidComponent(k) && TComponentData::IsAnswerComponent(ComponentData->GetDisplayAt(k));
}

bool TElWind::IsQuestionComponent(int k) const {
  return ValidComponent(k) && TComponentData::IsQuestionComponent(ComponentData->GetDisplayAt(k));
}

// The number is passed on unchecked; callers loop over existing components or test it first.
TRect TElWind::GetComponentBounds(int k) const {
  TRect r;
  ComponentData->GetComponentBounds(k, r.Left, r.Top, r.Width, r.Height);
  return r;
}

// A component stored with the default colour takes the colour of the component area at the moment
// of asking, so it follows a change of that colour once ApplyComponentColor runs again.
TColor TElWind::GetComponentColor(int k) {
  const TColor own = ComponentData->GetComponentColor(k);
  return own == StoredDefaultColor ? view_.AreaColor() : own;
}

void TElWind::ApplyComponentColor(int k) {
  if (Viewers[k]) Viewers[k]->ApplyColor(GetComponentColor(k));
}

// Appends a component to the data and creates no controls. Mind the parameter order: type stands
// between the position and the size, and height comes before width.
bool TElWind::CreateComponent(int left, int top, uint8_t type, int height, int width) {
  try {
    const int n = GetComponentNo() + 1;
    if (n > MaxComponents) {
      ShowError("Too many components");
      return false;
    }
    // Thrown to the handler below, which reports it and turns it into false like any other
    // failure.
    if (!ComponentData->AddComponent(n, type)) throw std::runtime_error("The component could not be allocated");
    ComponentData->SetComponentBounds(n, left, top, width, height);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error creating new component", e);
    return false;
  }
}

// Finds a free place, adds the data, then lets SetComponentState bring the component into the
// wanted state. A false result means no element is shown or the data could not be added.
bool TElWind::AddComponent(uint8_t type, uint8_t state, double fraction) {
  if (!Shown()) return false;
  int areaWidth = 0, areaHeight = 0;
  view_.GetComponentAreaSize(areaWidth, areaHeight);
  std::vector<TRect> existing;
  // Collected before the component is created, so the placement weighs the new one against its
  // neighbours and not against itself.
  for (int k = 1; k <= GetComponentNo(); ++k) existing.push_back(GetComponentBounds(k));
  const TRect r = PlaceNewComponent(existing, areaWidth, areaHeight, fraction);
  if (!CreateComponent(r.Left, r.Top, type, r.Height, r.Width)) return false;
  const int added = GetComponentNo();
  SetComponentState(added, state);
  view_.ScrollIntoView(r);
  ImposeTemplate(false, false);
  // The new component is the one the next command acts on (a sound's
  // import, not the picture current before it).
  if (ValidComponent(added) && GetType(added) == type) SetCurrentComponent(added);
  return true;
}

// Takes over a spare control left by DestroyComponents when slot and type both match, else has the
// view make one. If slot 3 held a page and the new component 3 is a page, the control is reused;
// if it is a text, a new one is made. A failure is reported and thrown on, so the caller does not
// continue with a half-made component.
void TElWind::CreateViewer(int k) {
  try {
    const uint8_t type = ComponentData->GetComponentType(k);
    if (spareViewers_[k] && spareTypes_[k] == type) Viewers[k] = std::move(spareViewers_[k]);
    else Viewers[k] = view_.CreateViewer(k, type);
    Viewers[k]->SetTag(k);
    ComponentData->SetHasViewer(k, true);
    PlaceViewer(k);
  } catch (const std::exception& e) {
    ShowExceptionError("Error creating object associated with component #" + std::to_string(k), e);
    throw;
  }
}

// Builds the frame for a component; frames are not kept as spares, so this makes a new one each
// time. As in CreateViewer the error is shown and then thrown on.
void TElWind::CreateComponentEditor(int k) {
  try {
    Editors[k] = view_.CreateFrame(k, ComponentData->GetComponentType(k));
    Editors[k]->SetTag(k);
    ComponentData->SetHasEditor(k, true);
    PlaceEditor(k);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot create component #" + std::to_string(k) + " editor", e);
    throw;
  }
}

// The loaded flag is set after LoadViewer has returned, so a failed load does not mark the object
// as loaded. ReloadComponent loads the same way but leaves the flag alone.
void TElWind::RefreshComponent(int k) {
  try {
    LoadViewer(k);
    ComponentData->SetObjectLoaded(k, true);
  } catch (const std::exception& e) {
    ShowExceptionError("Error loading object associated with component #" + std::to_string(k), e);
  }
}

// Moves a component's object into its frame or back out. Going in, the object is shown first; then
// the viewer changes its parent, and the text kinds switch between display and editing. Coming
// out, the colour is applied again at the end.
void TElWind::SetObjectDisplay(int k, bool inFrame) {
  try {
    if (inFrame) ShowComponentObject(k, true);
    ComponentData->SetObjectDisplayed(k, inFrame);
    if (Viewers[k]) Viewers[k]->MoveToFrame(Editors[k].get(), inFrame);
    switch (GetType(k)) {
      case ctText:
      case ctSpell:
      case ctSound: SwapTextEditor(k, inFrame); break;
      case ctRTF: SwapRTFEditor(k, inFrame); break;
      case ctHTML: SetHTMLEditing(k, inFrame); break;
      default: break;
    }
    if (!inFrame) ApplyComponentColor(k);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot change the object display status", e);
  }
}

void TElWind::ReloadComponent(int k) {
  try {
    LoadViewer(k);
  } catch (const std::exception& e) {
    ShowExceptionError("Error reloading a component", e);
  }
}

// Loads the registry member of one kind again after it has changed, in the editor and in the
// viewer.
void TElWind::ReloadMember(int k, uint8_t kind) {
  if (!ValidComponent(k)) return;
  const int32_t member = ComponentData->GetComponentMember(k, kind);
  try {
    // Playback stops in all components before anything is loaded, even when component k turns out
    // not to use this kind.
    if (kind == rkSound || kind == rkVideo)
      for (int i = 1; i <= GetComponentNo(); ++i)
        if (Viewers[i]) Viewers[i]->Stop();
    if (!ComponentUsesRegistryKind(GetType(k), kind)) return;
    // A rich text or page is one control, in its frame or out of it: loaded once.
    const bool oneControl = GetType(k) == ctRTF || GetType(k) == ctHTML;
    // The editor is skipped when such a control exists, since ReloadViewer below loads it. Without
    // a viewer the editor is still loaded.
    if (!(oneControl && Viewers[k])) ReloadEditor(k, member, true, kind);
    if (Viewers[k]) {
      ReloadViewer(k, member, true, kind);
      ShowComponentObject(k, true);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot reload new member at position #" + std::to_string(member), e);
  }
}

// Carries a change of a shared member to the other components that show it. If components 1 and 3
// both use member 57, a call for 1 reloads 3; component 1 itself is left to the caller.
void TElWind::ReloadMemberEverywhere(int k, uint8_t kind) {
  if (!ValidComponent(k)) return;
  const int32_t member = ComponentData->GetComponentMember(k, kind);
  // Without this test all components that have no member of the kind would match each other.
  if (member <= 0) return;
  for (int i = 1; i <= GetComponentNo(); ++i)
    if (i != k && ComponentData->GetComponentMember(i, kind) == member) ReloadMember(i, kind);
}

// The result reads the other way round from the name: true means no other answer was found and
// found is 0, false means found holds its number. An error ends as true as well.
bool TElWind::FindOtherAnswerComponent(int exclude, int& found) {
  found = 0;
  try {
    for (int i = 1; i <= GetComponentNo(); ++i) {
      if (i == exclude) continue;
      const uint8_t type = GetType(i);
      // A spelling component counts as an answer whatever its display flags; the text kinds count
      // when they are marked so.
      if (type == ctSpell || ((type == ctText || type == ctRTF || type == ctHTML) && IsAnswerComponent(i))) {
        found = i;
        return false;
      }
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot locate answer component", e);
  }
  return true;
}

// Looks at the components being edited and succeeds if they share one type. Two texts give the
// kind of the first; a text and a picture give false. On false, kind is left as the caller had it.
bool TElWind::GetGroupRegistryKind(uint8_t& kind) {
  try {
    int first = 0;
    for (int i = 1; i <= GetComponentNo(); ++i) {
      if (GetComponentState(i) != emEditing) continue;
      if (first == 0) first = i;
      else if (GetType(i) != GetType(first)) return false;
    }
    if (first == 0) return false;
    kind = ComponentData->GetComponentRegistryKind(first);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot determine component group primary registry", e);
    return false;
  }
}

// Works out from the current state whether a shadow belongs on screen and hides it otherwise, so
// callers can run it after any change without testing first.
void TElWind::PlaceShadow() {
  if (HasCurrentComponent() && IsFramed(CurrentComponent) && Editors[CurrentComponent])
    view_.ShowShadow(true, ShadowBounds(CurrentComponent));
  else
    view_.ShowShadow(false, {});
}

void TElWind::ShowBounds(int k) {
  try {
    if (!IsFramed(k)) {
      view_.SetStatusText({}, false);
      return;
    }
    const TRect r = GetComponentBounds(k);
    view_.SetStatusText("X=" + std::to_string(r.Left) + ", Y=" + std::to_string(r.Top) +
                            ", W=" + std::to_string(r.Width) + ", H=" + std::to_string(r.Height),
                        false);
  } catch (const std::exception& e) {
    ShowExceptionError("Error showing component size", e);
  }
}

// Numbers beyond either end wrap round: with four components 5 becomes 1 and 0 becomes 4. A call
// for the component that is already current does nothing, so RemoveComponent clears the number
// before it calls this.
void TElWind::SetCurrentComponent(int k) {
  const int count = GetComponentNo();
  if (count == 0 || k == CurrentComponent) return;
  try {
    if (k > count) k = 1;
    if (k <= 0) k = count;
    // A frame the user moved keeps its place when another component becomes current.
    if (HasCurrentComponent() && IsFramed(CurrentComponent) && Editors[CurrentComponent])
      SaveEditorBounds(CurrentComponent);
    // Must be set before PlaceShadow, which works on CurrentComponent and not on k.
    CurrentComponent = static_cast<uint8_t>(k);
    if (IsFramed(k)) {
      if (Editors[k]) {
        SaveEditorBounds(k);
        Editors[k]->BringToFront();
      }
      PlaceShadow();
      if (Editors[k]) Editors[k]->TakeFocus();
      ShowBounds(k);
    } else {
      view_.ShowShadow(false, {});
    }
    view_.RefreshCommands();
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting current component: " + DescribeComponent(k), e);
  }
}

// More than a question: a current number that no longer fits is set to 0. RemoveComponent calls it
// for that effect and ignores the result.
bool TElWind::HasCurrentComponent() {
  if (CurrentComponent >= 1 && CurrentComponent <= GetComponentNo()) return true;
  CurrentComponent = 0;
  return false;
}

// A step of 255 goes back and any other value goes forward, wrapping at both ends. With three
// components, 3 goes forward to 1, and 1 goes back to 3.
uint8_t TElWind::NextComponentNo(int from, int step) const {
  const int count = GetComponentNo();
  int next = step == 255 ? from - 1 : from + 1;
  if (next > count) next = 1;
  if (next < 1) next = count;
  return static_cast<uint8_t>(next);
}

// Moves the editing frame on when the current component has one, frames the current component when
// it has none, and starts at one end when nothing is current.
void TElWind::SelectComponent(int step) {
  if (!ComponentsSelectable()) return;
  try {
    if (TagsShown) SetTagView(false);
    if (HasCurrentComponent() && IsFramed(CurrentComponent)) {
      const int current = CurrentComponent;
      // The old component leaves its frame before the next one is opened. With a single component
      // the next is the same one, which is then framed again.
      SetComponentState(current, emPresentation);
      const int next = NextComponentNo(current, step);
      CurrentComponent = static_cast<uint8_t>(next);
      EditComponent(next);
    } else if (HasCurrentComponent()) {
      EditComponent(CurrentComponent);
    } else {
      // None is current yet: the first (or, going back, the last) one.
      EditComponent(step == 1 ? 1 : GetComponentNo());
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error selecting component", e);
  }
}

void TElWind::HideComponent(int k) {
  if (!ValidComponent(k)) {
    ReportBug("Wrong CompNo at HideComponent: " + std::to_string(k));
    return;
  }
  if (Editors[k]) Editors[k]->Hide();
  if (Viewers[k]) Viewers[k]->SetVisible(false);
}

// Hidden controls are left alone here, while SendComponentToBack moves them whether they are
// visible or not.
void TElWind::BringComponentToFront(int k) {
  if (!ValidComponent(k)) return;
  if (Editors[k] && Editors[k]->IsVisible()) Editors[k]->BringToFront();
  if (Viewers[k] && Viewers[k]->IsVisible()) Viewers[k]->BringToFront();
}

void TElWind::SendComponentToBack(int k) {
  if (!ValidComponent(k)) return;
  if (Viewers[k]) Viewers[k]->SendToBack();
  if (Editors[k]) Editors[k]->SendToBack();
}

// The viewer leaves its frame before it is destroyed. The flags are cleared for existing
// components only, because DestroyComponents runs through slots up to MaxComponents.
void TElWind::FreeComponentControl(int k) {
  try {
    if (Viewers[k] && Editors[k]) Viewers[k]->MoveToFrame(Editors[k].get(), false);
    Viewers[k].reset();
    if (ValidComponent(k)) {
      ComponentData->SetHasViewer(k, false);
      ComponentData->SetObjectLoaded(k, false);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error freeing component #" + std::to_string(k), e);
  }
}

// A control carries its component's number in its tag, so it has to be set again whenever the
// control moves to another slot.
void TElWind::SetComponentTags(int k) {
  try {
    if (Viewers[k]) Viewers[k]->SetTag(k);
    if (Editors[k]) Editors[k]->SetTag(k);
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting component tag #" + std::to_string(k), e);
  }
}

// Asks how far the change reaches, removes the component from the look shown, closes the gap in
// the numbering and saves. The members are released at the very end. The order of these steps is
// what keeps the stored element and its registry uses in line.
void TElWind::RemoveComponent(int k) {
  if (!ValidComponent(k)) return;
  // Taken now, because after the removal the same number may belong to another component.
  const std::string description = DescribeComponent(k);
  try {
    const std::optional<uint8_t> kind = GetChangeKind(ComponentData->IsSourceExtra(k), ComponentData->IsTemplateExtra(k));
    if (!kind) return;  // the user cancelled: nothing changes
    // Imposing the template's data unties the element from it, so the number is kept here for
    // tying it again below.
    const int32_t remembered = TemplateUsed;
    // The removed component's members let the element go once the saved
    // slot no longer names them: a crash before leaves a use too many,
    // never the stored component naming a text deleted for want of users.
    TComponentData removed(host_);
    {
      // Lives to the end of this block, so the screen is held while data and controls are out of
      // step and released before the saving that follows.
      TUpdateLock lock(*this);
      SaveComponents();
      ImposeTemplateData();
      removed.ParentElement = ElementNo;
      // Keeps the component's members in slot 1 of a separate object, the slot that is
      // unregistered at the end. By then ComponentData no longer knows them.
      removed.CopyComponent(*ComponentData, k, 1);
      view_.ShowShadow(false, {});
      FreeComponentControl(k);
      Editors[k].reset();
      const int last = GetComponentNo();
      ComponentData->DeleteComponent(k);  // the slots above move down with their flags
      // The controls follow the data, which has moved already. Removing 2 of 4 moves the controls
      // of 3 to slot 2 and those of 4 to slot 3, each with its new tag.
      for (int i = k; i < last; ++i) {
        Viewers[i] = std::move(Viewers[i + 1]);
        Editors[i] = std::move(Editors[i + 1]);
        SetComponentTags(i);
      }
      Viewers[last].reset();
      Editors[last].reset();
      ComponentData->Modified = true;
      // Cleared first, or SetCurrentComponent(1) would return at once if 1 had been current and
      // leave the frame and shadow as they were. If no component is left it stays 0.
      CurrentComponent = 0;
      SetCurrentComponent(1);
      view_.Repaint();
    }
    SetModifyStatus(*kind);
    HasCurrentComponent();
    // The slots above the gap have new numbers, so the title component has to be looked up again.
    RecomputeTitleComponent();
    // The imposed own data still holds the removed component: the look shown
    // becomes the element's own data while no template is tied to it, or the
    // component would come back from there when the element loads again.
    SaveComponents();
    // A change for all elements brings the template back, without the
    // component; otherwise the element has left its template.
    if (remembered != 0 && (*kind & mbTemplateForAll)) {
      SetTemplate(remembered);
      SetModifyStatus(mbTemplateForAll);
      SaveComponents();
    }
    removed.UnregisterComponentMembers(1);
  } catch (const std::exception& e) {
    ShowExceptionError("Error removing " + description, e);
  }
}

// Needs full access and an existing component. With ask false this question is left out, but
// RemoveComponent may still put its own and be cancelled there.
void TElWind::DeleteComponent(int k, bool ask) {
  if (Access() != amFullAccess || !ValidComponent(k)) return;
  const std::string description = DescribeComponent(k);
  try {
    if (ask && AskYesNo("Delete component?\r\n" + description) != mrYes) return;
    for (int i = 1; i <= GetComponentNo(); ++i)
      if (Viewers[i]) Viewers[i]->Stop();
    RemoveComponent(k);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot delete  " + description, e);
  }
}

void TElWind::DeleteAllComponents() {
  try {
    ImposeTemplateData();
    // Runs from the highest number down, because each removal renumbers what lies above it. Going
    // up, removing 1 would turn 2 into 1 and the next step would skip it.
    for (int k = GetComponentNo(); k >= 1; --k) DeleteComponent(k, false);
    TitleComponent = 0;
  } catch (const std::exception& e) {
    ShowExceptionError("Error deleting components", e);
  }
}

// Asks once for a single component and twice for two or more. Afterwards the emptied element is
// dismissed, unless it is a task or dismissed already.
void TElWind::DeleteComponentsCommand() {
  const int count = GetComponentNo();
  if (Access() != amFullAccess || !Shown() || count == 0) return;
  if (AskYesNo("Delete " + std::to_string(count) + " component" + (count > 1 ? "s" : "") + "?") != mrYes) return;
  if (count >= 2 && AskYesNo("Sure?") != mrYes) return;
  DeleteAllComponents();
  ComponentData->ClearReadPoint();
  SetModifyStatus(mbElement);
  if (GetElementType() != etTask && !db_.IsDismissed(ElementNo)) db_.DismissElement(ElementNo);
}

// Clears the whole element from the window. With keepViewers the reusable controls are set aside
// by slot for the next element, where CreateViewer may take them; spares left from the time before
// are released first.
void TElWind::DestroyComponents(bool keepViewers) {
  try {
    LoadedElement = 0;
    ReleaseSpareViewers();
    for (int k = 1; k <= MaxComponents; ++k) {
      if (keepViewers && Viewers[k] && Viewers[k]->Reusable() && ValidComponent(k)) {
        if (Editors[k]) Viewers[k]->MoveToFrame(Editors[k].get(), false);
        // Hidden as a new control is: showing it takes the same road.
        Viewers[k]->SetVisible(false);
        // The type is noted now because ComponentData is disposed below, and CreateViewer needs it
        // to decide whether the control fits.
        spareTypes_[k] = ComponentData->GetComponentType(k);
        spareViewers_[k] = std::move(Viewers[k]);
      } else if (Viewers[k]) {
        FreeComponentControl(k);
      }
      Editors[k].reset();
    }
    ComponentData->DisposeComponents();
    CurrentComponent = 0;
    view_.ShowShadow(false, {});
    view_.HideSpellResult();
  } catch (const std::exception& e) {
    ShowExceptionError("Error destroying components", e);
  }
}

// The remembered types may stay, since CreateViewer looks at the control before it looks at the
// type.
void TElWind::ReleaseSpareViewers() {
  for (auto& viewer : spareViewers_) viewer.reset();
}

// Also used to build error messages, so it copes with a number that does not exist and handles its
// own errors. Line breaks in the name become bars to keep the description on one line.
std::string TElWind::DescribeComponent(int k) {
  try {
    if (!ValidComponent(k)) return "Component #" + std::to_string(k) + " ";
    std::string name = ComponentData->GetRegisteredName(k, true);
    RemoveLineBreaks(name, "|");
    return "Component #" + std::to_string(k) + " (" + ComponentTypeName(GetType(k)) + "): \"" + name + "\" ";
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get component data", e);
    return {};
  }
}

// The first match wins when several components have the same name; 0 means there is none.
int TElWind::FindComponentByName(const std::string& name) {
  for (int k = 1; k <= GetComponentNo(); ++k)
    if (ComponentData->GetRegisteredName(k, true) == name) return k;
  return 0;
}

// Swaps texts and fonts in the stored element, not in the one on screen: the element is put away,
// changed through a separate data object, saved and shown again.
void TElWind::SwapQuestionAnswer() {
  if (Access() != amFullAccess || !Shown()) return;
  try {
    const int question = ComponentData->FindQuestionComponent();
    const int answer = ComponentData->FindAnswerComponent();
    if (question == 0) {
      ShowInformation("No question components\r\nGive the element a question first, then swap");
      return;
    }
    if (answer == 0) {
      ShowInformation("No answer components\r\nGive the element an answer first, then swap");
      return;
    }
    // Alike sides (both still empty, say) would swap into the look shown.
    const auto fonted = [this](int k) {
      const uint8_t t = GetType(k);
      return t == ctText || t == ctSpell || t == ctSound;
    };
    // Fonts are compared when both sides are of a kind with a font. A text against a picture
    // counts as alike here, so the texts alone decide.
    const bool fontsAlike = !fonted(question) || !fonted(answer) ||
                            ComponentData->GetFontMember(question) == ComponentData->GetFontMember(answer);
    if (ComponentData->GetTextMember(question) == ComponentData->GetTextMember(answer) && fontsAlike) {
      ShowInformation("Nothing to swap\r\nThe question and the answer are alike: write them first, then swap");
      return;
    }
    DeactivateElement();
    // The two numbers are those of the look shown. Under a template that
    // look first becomes the element's own data, numbered as shown, so the
    // swap meets the components the user sees; the template stays.
    const int32_t templ = SourceView ? 0 : TemplateUsed;
    if (templ != 0) {
      ImposeTemplateData();
      if (TemplateUsed != 0) return;  // not imposed (reported)
    }
    // The title follows the question, so it takes the text about to move there, unless that is
    // empty. This has to come before DestroyComponents, which disposes the data the text is read
    // from.
    if (TitleComponent == question) {
      std::string text = ComponentData->GetRegisteredName(answer, true);
      if (!text.empty()) SetElementTitle(text);
    }
    DestroyComponents();
    TComponentData own(host_);
    own.LoadElement(ElementNo);
    own.SwapTexts(question, answer);
    own.SwapFonts(question, answer);
    own.Modified = true;
    own.Save(ElementNo);
    own.DisposeComponents();
    if (templ != 0) SetTemplate(templ);
    ActivateElement(true);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot swap question with answer", e);
  }
}

// Switches scaling without moving anything on screen. The bounds are read under the old setting
// and written back under the new one, so each component keeps the place and size it showed. Entry
// 0 of the list is unused because components count from 1.
void TElWind::SetScaled(bool on) {
  if (!Shown() || (ComponentData->Parameters.Scaled == 1) == on) return;
  const int count = GetComponentNo();
  std::vector<TRect> bounds(count + 1);
  for (int k = 1; k <= count; ++k) bounds[k] = GetComponentBounds(k);
  ComponentData->Parameters.Scaled = on ? 1 : 0;
  for (int k = 1; k <= count; ++k)
    ComponentData->SetComponentBounds(k, bounds[k].Left, bounds[k].Top, bounds[k].Width, bounds[k].Height);
  SetModifyStatus(mbTemplate | mbElement);
}

// Places the controls again for the present size of the area. OLE objects are passed over, and the
// shadow comes last because it follows the frame.
void TElWind::RescaleComponents() {
  if (!Shown() || ComponentData->Parameters.Scaled != 1) return;
  for (int k = 1; k <= GetComponentNo(); ++k) {
    if (GetType(k) == ctOLE) continue;
    PlaceViewer(k);
    if (Editors[k]) PlaceEditor(k);
  }
  PlaceShadow();
}

// Does nothing for another type, for a component without a program member, or when the registry is
// not a program registry and the cast gives null.
void TElWind::RunProgram(int k) {
  if (!ValidComponent(k) || GetType(k) != ctProgram) return;
  int32_t member = ComponentData->GetProgramMember(k);
  auto* programs = dynamic_cast<TProgramRegistry*>(db_.GetRegistry(rkProgram));
  if (member > 0 && programs) programs->RunMember(member);
}

}  // namespace kv
