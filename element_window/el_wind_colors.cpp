// The colours of the element and its components: a component either has a
// colour of its own or follows the element's (stored as -1).
#include "collection/database.h"
#include "element_window/el_wind.h"
#include "foundation/errors.h"

namespace kv {

namespace {

// The kinds whose colour the colour dialog changes (scripts and programs
// are buttons).
bool Colourable(uint8_t type) { return type != ctScript && type != ctProgram && type != ctNone; }

}  // namespace

void TElWind::EditElementColor() {
  if (Access() != amFullAccess || !Shown()) return;
  for (int k = 1; k <= GetComponentNo(); ++k) SaveEditor(k);
  TColor color = ComponentData->Parameters.ElementColor;
  if (color == StoredDefaultColor) color = view_.AreaColor();
  if (!view_.ChooseColor(color)) return;
  SetElementColor(color);
  ReloadComponents(true);
}

void TElWind::SetElementColor(TColor color) {
  if (!Shown()) return;
  try {
    ComponentData->SetElementColor(color);
    view_.SetAreaColor(color);
    for (int k = 1; k <= GetComponentNo(); ++k) ApplyComponentColor(k);
    SetModifyStatus(mbTemplate);
    view_.Repaint();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set the color of " + ElementCaption(), e);
  }
}

void TElWind::EditComponentColor() {
  if (Access() != amFullAccess || !Shown()) return;
  if (!HasCurrentComponent()) {
    EditElementColor();
    return;
  }
  const int k = CurrentComponent;
  if (!Colourable(GetType(k))) return;
  TColor color = GetComponentColor(k);
  if (view_.ChooseColor(color)) SetComponentColor(k, color, mbTemplate);
}

void TElWind::SetComponentColor(int k, TColor color, uint8_t status) {
  if (!ValidComponent(k)) return;
  try {
    // The element's own colour is followed, not copied: the component keeps
    // following when the element's colour changes later.
    if (color == view_.AreaColor()) color = StoredDefaultColor;
    else SetComponentTransparent(k, false);
    ComponentData->SetComponentColor(k, color);
    if (GetType(k) == ctText) db_.Settings.TextBackgroundColor = color;
    ApplyComponentColor(k);
    SetModifyStatus(status);
    view_.RefreshCommands();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set the color of " + DescribeComponent(k), e);
  }
}

void TElWind::SetComponentTransparent(int k, bool on) {
  if (!ValidComponent(k) || (ComponentData->GetTransparent(k) != 0) == on) return;
  if (on) {
    ComponentData->SetComponentColor(k, StoredDefaultColor);
    SetModifyStatus(mbTemplate);
  }
  ComponentData->SetTransparent(k, on ? 1 : 0);
  ApplyComponentColor(k);
}

void TElWind::MIDefaultColorClick() {
  if (Access() != amFullAccess || !HasCurrentComponent()) return;
  const int k = CurrentComponent;
  try {
    if (ComponentData->GetComponentColor(k) == StoredDefaultColor) {
      ComponentData->SetComponentColor(k, view_.AreaColor());
    } else {
      ComponentData->SetComponentColor(k, StoredDefaultColor);
      SetComponentTransparent(k, true);
    }
    ApplyComponentColor(k);
    SetModifyStatus(mbTemplate);
    view_.RefreshCommands();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set the color of " + DescribeComponent(k), e);
  }
}

}  // namespace kv
