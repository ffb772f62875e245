// Layout commands of the element window: moving the dragged components one
// pixel at a time, the component number tags, the component clipbox, the
// answer-only switch and the element's autoplay.
#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/element_window_host.h"
#include "foundation/errors.h"
#include "foundation/shell_services.h"

namespace kv {

// Handles layout commands on the shown element, writing to the component data first and then
// bringing the viewers and the view into line. Changes are recorded through SetModifyStatus, with
// mbTemplate for layout and mbElement added where the answer switch also touches the element. The
// number tags are a separate view: SetTagView hides the viewers and sets TagsShown, and
// ComponentTags yields boxes only while that flag is set. Commands that change the element need
// full access.
void TElWind::DragComponents(int dx, int dy) {
  if (Access() != amFullAccess || !Shown()) return;
  try {
    int width = 0, height = 0;
    view_.GetComponentAreaSize(width, height);
    for (int k = 1; k <= GetComponentNo(); ++k) {
      if (GetComponentState(k) != emDragging) continue;
      // The frame may have been moved by the mouse since it was last stored.
      SaveEditorBounds(k);
      TRect r = GetComponentBounds(k);
      // The edge is tested before the step, and each direction by itself: at Top 0 an upward move
      // is ignored while a sideways one still counts. The limit concerns the top left corner, so
      // in an area 600 high a frame can go down until its top edge is at 600.
      if ((dy < 0 && r.Top > 0) || (dy > 0 && r.Top < height)) r.Top += dy;
      if ((dx < 0 && r.Left > 0) || (dx > 0 && r.Left < width)) r.Left += dx;
      // If the new bounds are not accepted, the viewer stays where it is and no change is recorded
      // for this component.
      if (!SetComponentBounds(k, r.Left, r.Top, r.Width, r.Height)) continue;
      PlaceViewer(k);
      SetModifyStatus(mbTemplate);
      if (k == CurrentComponent) {
        PlaceShadow();
        ShowBounds(k);
      }
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error dragging component", e);
  }
}

void TElWind::SetTagView(bool on) {
  try {
    // Done ahead of the comparison, so the button is set even when the view already is as asked.
    ElementWindowHostSeam->SetComponentTagsButton(on);
    if (on == TagsShown) return;
    if (!on) {
      // SetMode takes the tags away and brings every component back.
      TagsShown = true;
      SetMode(ElementMode);
      return;
    }
    if (!Shown()) return;
    {
      TUpdateLock lock(*this);
      for (int k = 1; k <= GetComponentNo(); ++k) {
        SetComponentState(k, emPresentation);
        if (Viewers[k]) Viewers[k]->SetVisible(false);
      }
      view_.ShowShadow(false, {});
      TagsShown = true;
    }
    view_.SetCaption(std::to_string(ElementNo) + ": " + Caption);
    view_.Repaint();
    view_.RefreshCommands();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot process label status", e);
  }
}

std::vector<TElWind::TComponentTag> TElWind::ComponentTags() {
  std::vector<TComponentTag> tags;
  if (!TagsShown || !Shown()) return tags;
  try {
    const int step = view_.AverageCharWidth(), line = 16;
    for (int k = 1; k <= GetComponentNo(); ++k) {
      const TRect r = GetComponentBounds(k);
      // The boxes start a third of the way down: a component at Top 90 with Height 60 has them at
      // 110, 126 and 142.
      const int top = r.Top + r.Height / 3;
      std::string name = ComponentData->GetRegisteredName(k, false);
      // A name of exactly 20 characters stays whole; a longer one is cut to 20 and gets two dots.
      if (name.size() > 20) name = name.substr(0, 20) + "..";
      const int kind = ComponentData->GetComponentRegistryKind(k);
      // A component without a registry kind has no member to look up, and its tag ends in (0).
      const int32_t member = kind != 0 ? ComponentData->GetComponentMember(k, kind) : 0;
      std::string number = " " + std::to_string(k);
      // The role adds a letter to the number: component 3 reads " 3 W" for role 1, " 3 C" for role
      // 2, and " 3" otherwise.
      if (const uint8_t role = ComponentData->GetTestElement(k); role == 1) number += " W";
      else if (role == 2) number += " C";
      // Three boxes under one another, so that none covers another.
      tags.push_back({TComponentTag::TKind::Number, number, r.Left + step, top});
      tags.push_back({TComponentTag::TKind::Type, ComponentTypeName(GetType(k)), r.Left + step, top + line});
      tags.push_back({TComponentTag::TKind::Name, name + " (" + std::to_string(member) + ")", r.Left + step,
                      top + 2 * line});
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error painting element's canvas", e);
  }
  return tags;
}

void TElWind::MoveToClipBox() {
  if (Access() != amFullAccess || !Shown() || !HasCurrentComponent()) return;
  // The clipbox copies the component as it is stored.
  SaveComponents();
  ShellSeam->PutComponentInClipBox(CurrentComponent, ElementNo);
}

void TElWind::MIAnswerClick() {
  if (Access() != amFullAccess || !HasCurrentComponent()) return;
  try {
    const int k = CurrentComponent;
    // Works as a switch. For an answer component, 0xF8 sets bits 3 to 7 and leaves the low three
    // as they are, so 0x02 becomes 0xFA; any other component is made answer-only.
    if (IsAnswerComponent(k)) ComponentData->SetDisplayAt(k, ComponentData->GetDisplayAt(k) | 0xF8);
    else ComponentData->SetAnswerOnly(k);
    // For a sound the resulting value is also kept in the collection's settings, whichever way the
    // switch went.
    if (GetType(k) == ctSound) db_.Settings.SoundDisplayAt = ComponentData->GetDisplayAt(k);
    SetModifyStatus(mbTemplate | mbElement);
    SetComponentState(k, GetComponentState(k));
    view_.RefreshCommands();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set Display At status for " + DescribeComponent(CurrentComponent), e);
  }
}

// The given component wins if it is an image; otherwise the lowest-numbered image is taken, and 0
// means there is none.
int TElWind::FindImageComponent(int component) {
  if (ValidComponent(component) && GetType(component) == ctImage) return component;
  for (int k = 1; k <= GetComponentNo(); ++k)
    if (GetType(k) == ctImage) return k;
  return 0;
}

void TElWind::SetImageStretch(int k, uint8_t mode) {
  if (Access() != amFullAccess || !ValidComponent(k) || GetType(k) != ctImage) return;
  try {
    ComponentData->SetStretch(k, mode);
    // The viewer loads again only after the new mode is stored.
    if (Viewers[k]) Viewers[k]->Load();
    SetModifyStatus(mbTemplate);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set the size mode of " + DescribeComponent(k), e);
  }
}

void TElWind::SwitchImageStretch() {
  const int k = FindImageComponent(CurrentComponent);
  if (k == 0) return;
  // Indexed by the present mode, the table gives the round 0, 2, 1 and back to 0. A mode of 3 or
  // more would lie outside it and goes to 0 instead.
  const uint8_t next[] = {2, 0, 1};  // by the present mode
  const uint8_t mode = ComponentData->GetStretch(k);
  SetImageStretch(k, mode < 3 ? next[mode] : 0);
}

void TElWind::SetAutoPlay(bool on) {
  if (Access() != amFullAccess || !Shown()) return;
  ComponentData->SetAutoPlay(on ? 1 : 0);
  SetModifyStatus(mbTemplate);
  view_.RefreshCommands();
}

}  // namespace kv
