/*
 * Keeps categories and tasklists, each a named member of the base registry with a fixed-size
 * record in a data file. Opening an empty registry may create a first member, and reading a record
 * starts from the default one, so that callers have usable values when there is nothing to read.
 * Tasklists also have files named after them: adding and renaming refuse a name whose files
 * another tasklist would share, and renaming and deleting take the files along. Before a member is
 * deleted, the references to it are removed through CollectionViewSeam.
 */
#include "registries/category_registry.h"

#include <QString>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "collection/collection_view.h"
#include "collection/element_links.h"
#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/shell_services.h"
#include "platform/paths.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// "Tasks" for "tASKS": the first letter capital, the rest lower case.
std::string TasklistStyle(const std::string& name) {
  // QString changes the case of letters outside ASCII too, which a bytewise change of the UTF-8
  // text would miss.
  QString s = QString::fromUtf8(name).toLower();
  if (!s.isEmpty()) s[0] = s[0].toUpper();
  return s.toStdString();
}

std::string SharedFilesReason(const std::string& other) {
  return "Its tasks would share the files of tasklist \"" + other + "\"";
}

}  // namespace

// ---------------------------------------------------------------- categories

TCategoryRegistry::TCategoryRegistry(std::string collectionFolder)
    : TDataFileRegistry(rkCategory, "category", "category.dat", sizeof(TCategoryRecord),
                        std::move(collectionFolder)) {
  Initialize();
  // Only a registry without a live member gets it: an index that reads as
  // empty after damage does not make the registry empty.
  if (!RecoveryCopy() && IndexCount() == 0 && FullAccess() && !HasLiveMemberRecords()) CreateDefaultCategory();
}

void TCategoryRegistry::InitCategory(TCategoryRecord& record) {
  record = TCategoryRecord{};
  record.Root = 1;
  record.Hook = 1;
  record.ItemTemplate = 13;   // "Item"
  record.TopicTemplate = 11;  // "Article"
  record.TaskTemplate = 6;    // "Task"
  record.AutoMerge = 1;
}

void TCategoryRegistry::InitDataRecord(void* record) {
  TCategoryRecord r;
  InitCategory(r);
  // The caller's buffer must have room for sizeof(TCategoryRecord) bytes, the record size the
  // constructor gives to the base class.
  std::memcpy(record, &r, sizeof r);
}

void TCategoryRegistry::CreateDefaultCategory() {
  const std::string name = CollectionViewSeam->CollectionName();
  if (name.empty()) return;  // a registry used on its own names no category
  TCategoryRecord record;
  InitCategory(record);
  // Differs from the 1 that InitCategory sets: the category editor shows this one as unchecked,
  // not grayed.
  record.AutoMerge = 0;
  const int32_t position = AddCategory(record, name, false);
  if (position == 0) return;
  // The position is known only once the member is added, so it is filled in here for the record
  // handed to the view.
  record.Position = position;
  CollectionViewSeam->SetCurrentCategory(position, record);
}

int32_t TCategoryRegistry::AddCategory(const TCategoryRecord& record, const std::string& name, bool askUnique) {
  return AddMemberWithRecord(record, name, askUnique, "category");
}

void TCategoryRegistry::WriteCategory(int32_t position, const TCategoryRecord& record) {
  // Position 0 is passed over in silence, while another invalid position is reported as an error.
  // No failure reaches the caller as an exception.
  if (position == 0) return;
  try {
    if (IsInvalidPosition(position)) throw std::runtime_error("no such category");
    WriteDataRecord(position, &record);
    // Comes after the write, so that the view is not told of a record whose write threw.
    CollectionViewSeam->CategoryWritten(position, record);
  } catch (const std::exception& e) {
    ShowExceptionError("Error writing category\r\nPosition=" + std::to_string(position) +
                           "\r\nHook=" + CollectionViewSeam->ElementCaption(record.Hook),
                       e);
  }
}

// An invalid position gives the default record without a message and stays as it is. A deleted
// category is reported and sets the position to 0, which callers must test. A record that cannot
// be read gives the default one, with the position kept.
void TCategoryRegistry::GetCategory(int32_t& position, TCategoryRecord& record) {
  InitCategory(record);
  if (IsInvalidPosition(position)) return;
  try {
    if (IsMemberDeleted(position)) {
      ShowError("Category #" + std::to_string(position) + " has been deleted");
      position = 0;
      return;
    }
    if (!ReadDataRecord(position, &record)) {
      InitCategory(record);
      // A record the damaged data file lost reads as the default: reported
      // once as the registry opened.
      if (!DamageReported(TRegistryDamage::KindFile)) throw std::runtime_error("no record");
    }
  } catch (const std::exception&) {
    ReportAccessError("Cannot get category " + std::to_string(position));
  }
}

bool TCategoryRegistry::ContainsElement(int32_t element, int32_t category) {
  try {
    TCategoryRecord record;
    // A copy, because GetCategory may set it to 0 and the error message below still needs the
    // category asked for.
    int32_t p = category;
    GetCategory(p, record);
    return p != 0 && CollectionViewSeam->IsInBranch(element, record.Root);
  } catch (const std::exception& e) {
    ShowExceptionError("Error inspecting " + DescribeMember(category), e);
    return false;
  }
}

int32_t TCategoryRegistry::RenameMember(int32_t position, const std::string& newName, bool) {
  // The caller's last argument is ignored and the base gets true. The combo is filled again
  // whatever index comes back.
  const int32_t index = TRegistry::RenameMember(position, newName, true);
  ShellSeam->FillCategoryCombo();
  return index;
}

void TCategoryRegistry::DeleteMember(int32_t position, bool confirm) {
  if (!DeletionAllowed() || IsInvalidPosition(position)) return;
  // The last category cannot be deleted, so deleting leaves at least one.
  if (IndexCount() <= 1) {
    ShowError("Cannot delete the default category");
    return;
  }
  // The references go first: if they cannot be removed, the category stays and nothing is left
  // pointing at a deleted one.
  if (!ReferencesRemoved(position, CollectionViewSeam->RemoveCategoryReferences(position))) return;
  TRegistry::DeleteMember(position, confirm);
  ShellSeam->FillCategoryCombo();
}

// ---------------------------------------------------------------- tasklists

TTasklistRegistry::TTasklistRegistry(std::string collectionFolder)
    : TDataFileRegistry(rkTasklist, "tasklist", "tasklist.dat", sizeof(TTasklistRecord),
                        std::move(collectionFolder)) {
  Initialize();
  if (!RecoveryCopy() && IndexCount() == 0 && FullAccess() && !HasLiveMemberRecords()) CreateDefaultTasklist();
}

void TTasklistRegistry::CreateDefaultTasklist() {
  // Its record is the default one the data file gets when it next opens.
  const int32_t position = AddMember("Tasks");
  if (position != 0) CollectionViewSeam->SetCurrentTasklist(position);
}

void TTasklistRegistry::InitTasklist(TTasklistRecord& record) {
  record = TTasklistRecord{};
  // The default depends on the category that is current at the time of the call, so two calls may
  // give different records.
  record.Category = CollectionViewSeam->CurrentCategory();
  record.ArchiveCategory = record.Category;
  record.Value = 100;
  record.Time = 1.0;
}

void TTasklistRegistry::InitDataRecord(void* record) {
  TTasklistRecord r;
  InitTasklist(r);
  std::memcpy(record, &r, sizeof r);
}

int32_t TTasklistRegistry::AddTasklist(const TTasklistRecord& record, const std::string& name, bool askUnique) {
  std::string unique = name;
  // The name is settled before the file check, which must see the final one; that is why the add
  // below no longer asks. The 0 passed to the check stands for a tasklist that has no position
  // yet.
  if (!AskUniqueName(unique, askUnique)) return 0;
  if (const std::string other = TasklistSharingFiles(*this, unique, 0); !other.empty()) {
    ShowError("Cannot add tasklist: " + unique + "\r\n" + SharedFilesReason(other));
    return 0;
  }
  return AddMemberWithRecord(record, unique, false, "tasklist");
}

fs::path TTasklistRegistry::TasklistFilePath(int32_t position, const std::string& name, const char* extension) {
  // When another tasklist's files would clash with this name, only the exact file name counts; a
  // search that ignores case could return the other one's file. Without such a clash, a file that
  // differs from the name in case is found as well.
  const bool ownNameOnly = !TasklistSharingFiles(*this, name, position).empty();
  const fs::path file = CollectionViewSeam->TasklistFileBase(name, ownNameOnly) + extension;
  return ownNameOnly ? file : ResolveCaseInsensitive(file);
}

void TTasklistRegistry::WriteTasklist(int32_t position, const TTasklistRecord& record) {
  if (position == 0 || IsInvalidPosition(position)) return;
  TTasklistRecord r = record;
  // The position given wins over the one in the caller's record, so a stored record names its own
  // place.
  r.Position = position;
  WriteDataRecord(position, &r);
}

// Same outcomes as GetCategory: the position becomes 0 for a deleted tasklist, and an unreadable
// record gives the default one.
void TTasklistRegistry::GetTasklist(int32_t& position, TTasklistRecord& record) {
  InitTasklist(record);
  if (IsInvalidPosition(position)) return;
  try {
    if (IsMemberDeleted(position)) {
      ShowError("Tasklist #" + std::to_string(position) + " has been deleted");
      position = 0;
      return;
    }
    if (!ReadDataRecord(position, &record)) {
      InitTasklist(record);
      if (!DamageReported(TRegistryDamage::KindFile)) throw std::runtime_error("no record");
    }
  } catch (const std::exception&) {
    ReportAccessError("Cannot get tasklist " + std::to_string(position));
  }
}

int32_t TTasklistRegistry::RenameMember(int32_t position, const std::string& newName, bool) {
  if (IsInvalidPosition(position)) return 0;
  std::string oldName;
  int32_t p = position;
  GetMemberName(p, oldName);
  // The name the member will have, made unique here so that its files can
  // be checked and named before anything changes.
  std::string target = StoredMemberName(TasklistStyle(newName));
  // A name that comes out unchanged is the member's own and must not be altered as if it were
  // taken.
  if (target != oldName) MakeNameUnique(target);
  if (const std::string other = TasklistSharingFiles(*this, target, position); !other.empty()) {
    ShowError("Cannot rename tasklist \"" + oldName + "\" to \"" + target + "\"\r\n" + SharedFilesReason(other));
    return 0;
  }
  // The files keep the member's own name; both names map to files inside
  // the tasks folder (checked there). A file of the new name that is there
  // already is not overwritten.
  std::vector<std::pair<fs::path, fs::path>> moves;
  // Both files are checked before either is moved: if the new .ptr name is taken, the .dat file is
  // still in place and the member keeps its old name. A file that is missing, or already has the
  // new name, is left out.
  try {
    const std::string to = CollectionViewSeam->TasklistFileBase(target, true);
    for (const char* ext : {".dat", ".ptr"}) {
      const fs::path from = TasklistFilePath(position, oldName, ext);
      std::error_code ec;
      if (!fs::is_regular_file(from, ec) || from == fs::path(to + ext)) continue;
      if (fs::exists(to + ext, ec)) throw std::runtime_error("The file " + to + ext + " exists already");
      moves.emplace_back(from, to + ext);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot rename tasklist \"" + oldName + "\" to \"" + target + "\"", e);
    return 0;
  }
  // The member is renamed before its files, so a rename the base refuses (index 0) leaves them
  // untouched.
  const int32_t index = TRegistry::RenameMember(position, target, false);
  if (index == 0 || moves.empty()) return index;
  // The files are renamed as they lie: the file layer would find another
  // tasklist's file of the same name but for case.
  CollectionViewSeam->ReleaseCurrentTasklist();
  // The member already has its new name here, so a file that cannot be moved is reported and the
  // loop goes on. The error_code form does not throw on a failed rename, so the tasklist is
  // reopened after one as well.
  for (const auto& [from, to] : moves) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) ShowError("Cannot rename the files of tasklist " + target + "\r\n" + from.string() + "\r\n" + ec.message());
  }
  CollectionViewSeam->ReopenCurrentTasklist();
  return index;
}

void TTasklistRegistry::DeleteTasklistFiles(int32_t position) {
  try {
    std::string name;
    GetMemberName(position, name);
    for (const char* ext : {".ptr", ".dat", ".txt"}) {
      // Where names clash, this is the exact path, which keeps another tasklist's files from being
      // deleted.
      const fs::path file = TasklistFilePath(position, name, ext);
      std::error_code ec;
      if (fs::is_regular_file(file, ec)) DeleteFileQuiet(file.string());  // exists as named
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot delete the files of tasklist #" + std::to_string(position), e);
  }
}

void TTasklistRegistry::DeleteMember(int32_t position, bool confirm) {
  if (!DeletionAllowed() || IsInvalidPosition(position)) return;
  if (position == CollectionViewSeam->CurrentTasklist()) {
    ShowInformation("Cannot delete current tasklist");
    return;
  }
  if (!ReferencesRemoved(position, CollectionViewSeam->RemoveTasklistReferences(position))) return;
  // The file paths are built from the member's name, so the files go while the registry still
  // lists it.
  DeleteTasklistFiles(position);
  TRegistry::DeleteMember(position, confirm);
  ShellSeam->FillTasklistCombo();
}

}  // namespace kv
