// Drawing a new component: a component tool dropped on the window, the
// rectangle (or line) followed with the mouse, and the click that makes it.
#include "collection/database.h"
#include "element_window/component_drawing.h"
#include "element_window/el_wind.h"
#include "foundation/errors.h"

namespace kv {

namespace {

bool IsLineType(uint8_t type) { return type == ctDownLine || type == ctUpLine; }

}  // namespace

void TElWind::ShowCursorPosition(int x, int y) {
  view_.SetStatusText("X=" + std::to_string(x) + " Y=" + std::to_string(y), false);
}

void TElWind::StartCreation(uint8_t type, int x, int y) {
  if (Access() != amFullAccess || !Shown() || type >= ctNone) return;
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
  if (GetComponentNo() >= MaxComponents) {
    ShowError("Too many components");
    return;
  }
  // Asked before anything is made: a cancelled question leaves no component.
  const std::optional<uint8_t> kind = GetChangeKind(false, true);
  if (!kind) return;
  const uint8_t type = DrawnComponentType(CreateSource, CreateStartX, CreateStartY, x, y);
  const TRect r = DrawnRectangle(CreateStartX, CreateStartY, x, y);
  if (!CreateComponent(r.Left, r.Top, type, r.Height, r.Width)) return;
  const int n = GetComponentNo();
  try {
    if (type == ctText && db_.Settings.TextFont > 0) ComponentData->SetComponentFont(n, db_.Settings.TextFont);
    if (type == ctSound) ComponentData->SetDisplayAt(n, db_.Settings.SoundDisplayAt);
    SetComponentState(n, emEditing);
    SetCurrentComponent(n);
    SetModifyStatus(*kind);
    view_.RefreshCommands();
  } catch (const std::exception& e) {
    ShowExceptionError("Error creating new component", e);
  }
}

}  // namespace kv
