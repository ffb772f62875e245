// Drawing a new component: a component tool dropped on the window, the
// rectangle (or line) followed with the mouse, and the click that makes it;
// and the copy of the component clipbox's component dropped on the window.
#include <functional>

#include "collection/database.h"
#include "collection/font_links.h"
#include "element_window/component_drawing.h"
#include "element_window/el_wind.h"
#include "foundation/errors.h"
#include "foundation/shell_services.h"

namespace kv {

namespace {

bool IsLineType(uint8_t type) { return type == ctDownLine || type == ctUpLine; }

}  // namespace

void TElWind::ShowCursorPosition(int x, int y) {
  view_.SetStatusText("X=" + std::to_string(x) + " Y=" + std::to_string(y), false);
}

bool TElWind::MayDropComponent() { return Access() == amFullAccess && Shown(); }

void TElWind::StartCreation(uint8_t type, int x, int y) {
  if (!MayDropComponent() || type >= ctNone) return;
  Creating = true;
  CreateStartX = CreateCurrentX = x;
  CreateStartY = CreateCurrentY = y;
  CreateSource = type;
  view_.ShowShadow(false, {});
  view_.SetCreationCursor(true);
}

void TElWind::DragComponent(int x, int y) {
  if (!Creating) return;
  try {
    ShowCursorPosition(x, y);
    if (IsLineType(CreateSource)) {
      CreateCurrentX = x;
      CreateCurrentY = y;
      view_.Repaint();  // the paint box draws the line being drawn
      return;
    }
    const TRect r = DrawnRectangle(CreateStartX, CreateStartY, x, y);
    if (r.Width > 0 && r.Height > 0) view_.ShowShadow(true, r);
  } catch (const std::exception& e) {
    ShowExceptionError("Error dragging component", e);
  }
}

void TElWind::CreateComponentFromDrag(int x, int y) {
  if (!Creating) return;
  Creating = false;
  view_.SetCreationCursor(false);
  view_.ShowShadow(false, {});
  view_.Repaint();
  if (Access() != amFullAccess || !Shown()) return;
  const uint8_t type = DrawnComponentType(CreateSource, CreateStartX, CreateStartY, x, y);
  const TRect r = DrawnRectangle(CreateStartX, CreateStartY, x, y);
  MakeNewComponent([&] {
    if (!CreateComponent(r.Left, r.Top, type, r.Height, r.Width)) return false;
    const int n = GetComponentNo();
    // A default font the registry does not have (a damaged setting, told at
    // the opening) leaves the component in the collection's font.
    IRegistry* fonts = db_.GetRegistry(rkFont);
    const int32_t font = type == ctText && fonts && db_.Settings.TextFont > 0 ? LiveLinkedFont(*fonts, db_.Settings.TextFont) : 0;
    if (font != 0) ComponentData->SetComponentFont(n, font);
    if (type == ctSound) ComponentData->SetDisplayAt(n, db_.Settings.SoundDisplayAt);
    return true;
  });
}

void TElWind::MakeNewComponent(const std::function<bool()>& make) {
  if (GetComponentNo() >= MaxComponents) {
    ShowError("Too many components");
    return;
  }
  // Asked before anything is made: a cancelled question leaves no component.
  const std::optional<uint8_t> kind = GetChangeKind(false, true);
  if (!kind) return;
  try {
    if (!make()) return;
    const int n = GetComponentNo();
    SetComponentState(n, emEditing);
    SetCurrentComponent(n);
    SetModifyStatus(*kind);
    view_.RefreshCommands();
  } catch (const std::exception& e) {
    ShowExceptionError("Error creating new component", e);
  }
}

void TElWind::DropClipBoxComponent(int x, int y) {
  if (!MayDropComponent()) return;
  THeldComponent held;
  if (!ShellSeam->HeldComponent(held) || held.Type >= ctNone || held.Record.empty() ||
      held.Record.size() != ComponentRecordSize(held.Type)) {
    ShowError("Invalid component data allocation");
    return;
  }
  MakeNewComponent([&] {
    const int n = GetComponentNo() + 1;
    if (ComponentData->AppendComponentRecord(held.Type, held.Record.data()) != n)
      throw std::runtime_error("The component could not be allocated");
    ComponentData->SetComponentBounds(n, x, y, held.Width, held.Height);
    // The copy uses the members of the original.
    ComponentData->RegisterComponentMembers(n);
    return true;
  });
}

}  // namespace kv
