/*
 * Opens a component's OLE object in a desktop application and takes saved changes back into the
 * registry. Activate loads the member into a new container in the temporary folder, watches its
 * working file and opens it; a change of that file then leads through the watcher to
 * WorkingCopyChanged, which saves the container into the member. The component must be set before
 * either can work, as 0 is out of range. The two free functions import an object and show its
 * properties.
 */
#include "element_window/ole_objects.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <filesystem>

#include "collection/component_data.h"
#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/mode_rules.h"
#include "foundation/collection_access.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/path_texts.h"
#include "foundation/shell_open.h"
#include "foundation/text_utils.h"
#include "registries/object_registry.h"

namespace kv {

namespace fs = std::filesystem;

TOleObject::TOleObject(TElWind& w) : w_(w) {
  // The lambda holds this, so the connection must not outlive the object. The watcher is the last
  // member and is destroyed first, ending the connection while the container still exists.
  QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, [this] { WorkingCopyChanged(); });
}

namespace {

// Null when the OLE registry is not a TObjectRegistry; the callers test for that.
TObjectRegistry* OleRegistry(TElWind& w) { return dynamic_cast<TObjectRegistry*>(w.Db().GetRegistry(rkOLE)); }

}  // namespace

bool TOleObject::Activate() {
  try {
    if (w_.Db().Settings.BlockPlayers || component_ < 1 || component_ > w_.GetComponentNo()) return false;
    int32_t member = w_.ComponentData->GetOLEMember(component_);
    TObjectRegistry* registry = OleRegistry(w_);
    if (!folder_.isValid() || !registry) throw std::runtime_error("No place for the working copy");
    // A linked object is the user's own document outside the collection: it
    // opens where it is.
    std::string file;
    TMemberFileStatus status = mfsNone;
    if (member > 0) registry->GetMemberFile(member, 0, file, false, status);
    // A present file with an extension other than OLE is opened itself, without a working copy or
    // a watch. Results above 32 mean success, as with ShellExecute.
    if (status == mfsPresent && !file.empty() && UpperCaseAscii(ExtractExtNoDot(file)) != "OLE")
      return ShellOpenFile(file) > 32;
    // The old path is known only to the old container, so its watch must go before the container
    // is replaced.
    if (container_ && !container_->WorkingFile().empty())
      watcher_.removePath(QString::fromStdString(container_->WorkingFile()));
    container_ = std::make_unique<TDesktopOleContainer>(folder_.path().toStdString());
    // With no member the new container stays empty, which the next test reports.
    if (member > 0) registry->LoadOleObject(*container_, member);
    if (!container_->HoldsObject()) {
      ShowError("No object associated");
      return false;
    }
    // The watch is set before the application opens the file, so that even an early save is
    // noticed.
    watcher_.addPath(QString::fromStdString(container_->WorkingFile()));
    return container_->Open();
  } catch (const std::exception& e) {
    ShowExceptionError("Problems with activating OLE server", e);
    return false;
  }
}

void TOleObject::WorkingCopyChanged() {
  if (!container_ || !container_->HoldsObject()) return;
  // Editors often save by replacing the file: the watch goes with it.
  watcher_.addPath(QString::fromStdString(container_->WorkingFile()));
  if (component_ < 1 || component_ > w_.GetComponentNo()) return;
  if (CollectionAccess != amFullAccess) return;  // the copy is the user's alone
  // This runs as a slot called by Qt, which exceptions must not leave, so failures are shown here.
  try {
    int32_t member = w_.ComponentData->GetOLEMember(component_);
    TObjectRegistry* registry = OleRegistry(w_);
    if (member <= 0 || !registry) return;
    // Saving comes first: if it throws, the element is not marked as modified and the viewer keeps
    // what it shows.
    registry->SaveOleObject(*container_, member);
    w_.SetModifyStatus(mbElement);
    if (w_.Viewers[component_]) w_.Viewers[component_]->ReloadMembers();
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating OLE object", e);
  }
}

void InsertOLEObject(TElWind& w, int k) {
  try {
    if ((k < 1 || k > w.GetComponentNo()) || w.GetType(k) != ctOLE) return;
    if (w.ImportComponentFile(k, false) == 0) return;
    if (w.Viewers[k]) w.Viewers[k]->Play();
  } catch (const std::exception& e) {
    ShowExceptionError("OLE Error in Kelvandor", e);
  }
}

void ShowOLEProperties(TElWind& w, int k) {
  try {
    if ((k < 1 || k > w.GetComponentNo()) || w.GetType(k) != ctOLE) return;
    std::string file;
    TMemberFileStatus status = mfsNone;
    int32_t member = w.ComponentData->GetOLEMember(k);
    // Without a registry or a member the status stays mfsNone, and the user is told that there is
    // no object.
    if (TObjectRegistry* registry = OleRegistry(w); registry && member > 0)
      registry->GetMemberFile(member, 0, file, false, status);
    if (status != mfsPresent || file.empty()) {
      ShowError("No object associated");
      return;
    }
    const QFileInfo info(QString::fromStdString(file));
    const std::string type = QMimeDatabase().mimeTypeForFile(info).comment().toStdString();
    ShowInformation("Object: " + w.ComponentData->GetRegisteredName(k, false) + "\r\nFile: " + file +
                    "\r\nSize: " + FormatByteSize(static_cast<uint64_t>(info.size())) + "\r\nType: " + type);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot view properties", e);
  }
}

}  // namespace kv
