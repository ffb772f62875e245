// The files of components: viewing and editing them with the desktop's
// programs, and Ctrl+click on a component.
#include "collection/database.h"
#include "element_window/el_wind.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/message_bus.h"
#include "foundation/shell_open.h"

namespace kv {

void TElWind::MIViewFileClick() {
  if (!HasCurrentComponent()) return;
  const int k = CurrentComponent;
  switch (GetType(k)) {
    case ctImage:
    case ctSound:
    case ctVideo: PostUserMessage(TWindowId::ElementWindow, UM_ViewComponentFile, k, ElementNo); return;
    case ctHTML: {
      SetComponentState(k, emPresentation);
      const std::string file = GetComponentFile(k);
      if (!file.empty()) ShellOpenFile("file://" + file);
      return;
    }
    default: MIEditFileClick(); return;
  }
}

void TElWind::MIEditFileClick() {
  if (Access() != amFullAccess || !HasCurrentComponent()) return;
  const int k = CurrentComponent;
  const uint8_t type = GetType(k);
  // A script opens in the script editor, which comes with the scripts.
  if (type != ctImage && type != ctSound && type != ctRTF && type != ctHTML) return;
  std::string file;
  try {
    file = GetComponentFile(k, true);
    if (file.empty() || !FileExistsPlain(file)) return;
    if (type == ctSound && Viewers[k]) Viewers[k]->Stop();
    SetComponentState(k, emPresentation);
    ExternalEditPending = true;
    ShellEditFile(file);
    // The component is filled from the edited file when it is next loaded.
    ReloadPending = true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot edit file \"" + file + "\"", e);
  }
}

void TElWind::ViewComponentFile(int k) {
  if (!ValidComponent(k)) return;
  const std::string file = GetComponentFile(k);
  if (!file.empty()) ShellOpenFile(file);
}

bool TElWind::ComponentCtrlClick(int k) {
  try {
    switch (GetType(k)) {
      // The translation dialog comes with the translation registry.
      case ctText:
      case ctSpell:
      case ctRTF: return false;
      case ctImage:
      case ctSound:
      case ctVideo:
        MIViewFileClick();
        return true;
      // A script opens in the script editor, which comes with the scripts.
      case ctScript: return false;
      case ctHTML:
        SaveEditors();
        ReloadComponent(k);
        PostUserMessage(TWindowId::ElementWindow, UM_ViewComponentFile, k, ElementNo);
        return true;
      default: return false;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error executing component Ctrl+click", e);
    return false;
  }
}

}  // namespace kv
