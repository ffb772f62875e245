// The files of components: viewing and editing them with the desktop's
// programs, deleting a copy, importing a new one, and Ctrl+click on a
// component.
#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/registry_links.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/message_box.h"
#include "foundation/message_bus.h"
#include "foundation/shell_open.h"
#include "registries/registry.h"

namespace kv {

void TElWind::MIViewFileClick() {
  if (!HasCurrentComponent()) return;
  const int k = CurrentComponent;
  switch (GetType(k)) {
    case ctImage:
    case ctSound:
    case ctVideo: PostUserMessage(TWindowId::ElementWindow, UM_ViewComponentFile, k, ElementNo); return;
    case ctHTML: {
      // Leaving editing stores the page, which gives a typed page its file.
      SetComponentState(k, emPresentation);
      const std::string file = GetComponentFile(k);
      if (file.empty()) ShowInformation("No file linked");
      else ShellOpenFile("file://" + file);
      return;
    }
    // A plain text's file is a copy of its text.
    case ctText: ViewComponentFile(k); return;
    default: MIEditFileClick(); return;
  }
}

void TElWind::MIEditFileClick() {
  if (Access() != amFullAccess || !HasCurrentComponent()) return;
  const int k = CurrentComponent;
  const uint8_t type = GetType(k);
  if (type == ctScript) {
    EditScript(k);
    return;
  }
  if (type != ctImage && type != ctSound && type != ctRTF && type != ctHTML) return;
  std::string file;
  try {
    file = GetComponentFile(k, true);
    if (file.empty()) {
      ShowInformation("No file linked");
      return;
    }
    if (!FileExistsPlain(file)) {
      ShowError("Cannot find file: " + file);
      return;
    }
    if (type == ctSound && Viewers[k]) Viewers[k]->Stop();
    SetComponentState(k, emPresentation);
    // Set before the editor starts: it may take the focus at once.
    const bool wasPending = ExternalEditPending;
    ExternalEditPending = true;
    if (ShellEditFile(file) <= 32) {
      ExternalEditPending = wasPending;  // no editor took it (reported)
      return;
    }
    // The component is filled from the edited file when it is next loaded.
    ReloadPending = true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot edit file \"" + file + "\"", e);
  }
}

void TElWind::MIDeleteFileClick() {
  if (Access() != amFullAccess || !HasCurrentComponent()) return;
  const int k = CurrentComponent;
  const uint8_t type = GetType(k);
  if (type != ctImage && type != ctSound && type != ctVideo && type != ctScript && type != ctProgram &&
      type != ctHTML && type != ctOLE)
    return;
  std::string file;
  try {
    if ((type == ctSound || type == ctVideo) && Viewers[k]) Viewers[k]->Stop();
    const uint8_t kind = ComponentData->GetComponentRegistryKind(k);
    auto* registry = dynamic_cast<TRegistry*>(db_.GetRegistry(kind));
    const int32_t member = ComponentData->GetComponentMember(k, kind);
    TMemberFileStatus status = mfsNone;
    int32_t p = member;
    if (registry && member > 0) registry->FindMemberFile(p, fmPrimary, file, false, status);
    if (file.empty()) {
      ShowInformation("No file linked");
      return;
    }
    // A linked member stands for a file of the user's own outside the
    // collection: that file is never deleted from here.
    if (registry->IsLinkedMember(member)) {
      p = member;
      registry->GetMemberFile(p, fmPrimary, file, false, status);
      ShowError("Cannot delete a file outside the collection: " + file);
      return;
    }
    if (!FileExistsPlain(file)) {
      std::string second;
      p = member;
      registry->FindMemberFile(p, fmSecondary, second, false, status);
      if (second.empty() || !FileExistsPlain(second)) {
        ShowError("Cannot find file: " + file);
        return;
      }
      file = second;
    }
    if (!MakeFileDeletable(file)) return;
    if (AskYesNo("Delete " + file) != mrYes) return;
    if (!DeleteFileQuiet(file)) throw std::runtime_error("The file stays");
    ReloadComponents(true);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot delete file " + file, e);
  }
}

int32_t TElWind::ImportComponentFile(int k, bool asLink) {
  if (Access() != amFullAccess || !ValidComponent(k)) return 0;
  const uint8_t type = GetType(k);
  if (type != ctText && type != ctImage && type != ctSound && type != ctVideo && type != ctScript &&
      type != ctProgram && type != ctRTF && type != ctHTML && type != ctOLE)
    return 0;
  const uint8_t kind = ComponentData->GetComponentRegistryKind(k);
  auto* registry = dynamic_cast<TRegistry*>(db_.GetRegistry(kind));
  if (!registry) return 0;
  if ((type == ctSound || type == ctVideo) && Viewers[k]) Viewers[k]->Stop();
  const int32_t member = registry->ImportFileFromBrowser(asLink);
  const int32_t old = ComponentData->GetComponentMember(k, kind);
  if (member == 0 || member == old) return member;
  // Components that showed the old member with this one are shown again.
  std::vector<int> sharing;
  for (int i = 1; i <= GetComponentNo(); ++i)
    if (i != k && old > 0 && ComponentData->GetComponentMember(i, kind) == old) sharing.push_back(i);
  EstablishRegistryLink(*this, k, kind, member);
  for (int i : sharing) ReloadMember(i, kind);
  if (type == ctVideo && Viewers[k]) Viewers[k]->Play();
  return member;
}

void TElWind::ViewComponentFile(int k) {
  if (!ValidComponent(k)) return;
  const std::string file = GetComponentFile(k);
  if (file.empty()) ShowInformation("No file linked");
  else ShellOpenFile(file);
}

bool TElWind::ComponentCtrlClick(int k) {
  try {
    switch (GetType(k)) {
      // A text and its translation side by side, where the collection
      // keeps translations.
      case ctText:
      case ctSpell:
      case ctRTF: return OpenTranslationDialog(k);
      case ctImage:
      case ctSound:
      case ctVideo:
        MIViewFileClick();
        return true;
      // "Edit file": the script editor.
      case ctScript:
        if (Access() != amFullAccess) return false;
        MIEditFileClick();
        return true;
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
