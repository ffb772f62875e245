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
#include "foundation/file_copy.h"
#include "foundation/shell_open.h"
#include "foundation/path_texts.h"
#include "registries/registry.h"

namespace kv {

namespace fs = std::filesystem;

TOleObject::TOleObject(TElWind& w) : w_(w) {
  QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, [this] { WorkingCopyChanged(); });
}

bool TOleObject::Activate() {
  try {
    if (w_.Db().Settings.BlockPlayers || (component_ < 1 || component_ > w_.GetComponentNo())) return false;
    const std::string file = w_.GetComponentFile(component_);
    if (file.empty()) {
      ShowError("No object associated");
      return false;
    }
    if (!folder_) folder_ = std::make_unique<QTemporaryDir>();
    if (!folder_->isValid()) throw std::runtime_error("No temporary folder");
    if (!working_.empty()) watcher_.removePath(QString::fromStdString(working_));
    working_ = (fs::path(folder_->path().toStdString()) / fs::path(file).filename()).string();
    if (!CopyFileChecked(file, working_)) return false;
    watcher_.addPath(QString::fromStdString(working_));
    return ShellOpenFile(working_) > 32;
  } catch (const std::exception& e) {
    ShowExceptionError("Problems with activating OLE server", e);
    return false;
  }
}

void TOleObject::WorkingCopyChanged() {
  // Editors often save by replacing the file: the watch goes with it.
  if (!working_.empty() && fs::exists(working_)) watcher_.addPath(QString::fromStdString(working_));
  if (working_.empty() || !fs::exists(working_) || (component_ < 1 || component_ > w_.GetComponentNo())) return;
  if (CollectionAccess != amFullAccess) return;  // the copy is the user's alone
  try {
    int32_t member = w_.ComponentData->GetOLEMember(component_);
    auto* registry = dynamic_cast<TRegistry*>(w_.Db().GetRegistry(rkOLE));
    if (member <= 0 || !registry) return;
    const std::string target = registry->WritableMemberFile(member, ExtractExtNoDot(working_));
    if (!CopyFileChecked(working_, target)) return;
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
    const std::string file = w.GetComponentFile(k);
    if (file.empty()) {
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
