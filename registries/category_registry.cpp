#include "registries/category_registry.h"

#include <QString>
#include <cstring>
#include <stdexcept>

#include "collection/collection_view.h"
#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/file_ops.h"
#include "foundation/shell_services.h"

namespace kv {

namespace {

// "Tasks" for "tASKS": the first letter capital, the rest lower case.
std::string TasklistStyle(const std::string& name) {
  QString s = QString::fromUtf8(name).toLower();
  if (!s.isEmpty()) s[0] = s[0].toUpper();
  return s.toStdString();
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
  std::memcpy(record, &r, sizeof r);
}

void TCategoryRegistry::CreateDefaultCategory() {
  const std::string name = CollectionViewSeam->CollectionName();
  if (name.empty()) return;  // a registry used on its own names no category
  TCategoryRecord record;
  InitCategory(record);
  record.AutoMerge = 0;
  const int32_t position = AddCategory(record, name, false);
  if (position == 0) return;
  record.Position = position;
  CollectionViewSeam->SetCurrentCategory(position, record);
}

int32_t TCategoryRegistry::AddCategory(const TCategoryRecord& record, const std::string& name, bool askUnique) {
  return AddMemberWithRecord(record, name, askUnique, "category");
}

void TCategoryRegistry::WriteCategory(int32_t position, const TCategoryRecord& record) {
  if (position == 0) return;
  try {
    if (IsInvalidPosition(position)) throw std::runtime_error("no such category");
    WriteDataRecord(position, &record);
    CollectionViewSeam->CategoryWritten(position, record);
  } catch (const std::exception& e) {
    ShowExceptionError("Error writing category\r\nPosition=" + std::to_string(position) +
                           "\r\nHook=" + CollectionViewSeam->ElementCaption(record.Hook),
                       e);
  }
}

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
    int32_t p = category;
    GetCategory(p, record);
    return p != 0 && CollectionViewSeam->IsInBranch(element, record.Root);
  } catch (const std::exception& e) {
    ShowExceptionError("Error inspecting " + DescribeMember(category), e);
    return false;
  }
}

int32_t TCategoryRegistry::RenameMember(int32_t position, const std::string& newName, bool) {
  const int32_t index = TRegistry::RenameMember(position, newName, true);
  ShellSeam->FillCategoryCombo();
  return index;
}

void TCategoryRegistry::DeleteMember(int32_t position, bool confirm) {
  if (!FullAccess() || IsInvalidPosition(position)) return;
  if (IndexCount() <= 1) {
    ShowError("Cannot delete the default category");
    return;
  }
  CollectionViewSeam->RemoveCategoryReferences(position);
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
  return AddMemberWithRecord(record, name, askUnique, "tasklist");
}

void TTasklistRegistry::WriteTasklist(int32_t position, const TTasklistRecord& record) {
  if (position == 0 || IsInvalidPosition(position)) return;
  TTasklistRecord r = record;
  r.Position = position;
  WriteDataRecord(position, &r);
}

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
  const int32_t index = TRegistry::RenameMember(position, TasklistStyle(newName), true);
  if (index == 0) return 0;
  std::string finalName;
  p = position;
  GetMemberName(p, finalName);
  try {
    // Both names map to files inside the tasks folder (checked there).
    const std::string from = CollectionViewSeam->TasklistFileBase(oldName);
    const std::string to = CollectionViewSeam->TasklistFileBase(TasklistStyle(finalName));
    if (from != to) {
      CollectionViewSeam->ReleaseCurrentTasklist();
      for (const char* ext : {".dat", ".ptr"})
        if (FileExistsPlain(from + ext)) MoveFileChecked(from + ext, to + ext);
      CollectionViewSeam->ReopenCurrentTasklist();
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot rename the files of tasklist " + finalName, e);
  }
  return index;
}

void TTasklistRegistry::DeleteTasklistFiles(int32_t position) {
  try {
    std::string name;
    GetMemberName(position, name);
    const std::string base = CollectionViewSeam->TasklistFileBase(name);
    for (const char* ext : {".ptr", ".dat", ".txt"})
      if (FileExistsPlain(base + ext)) DeleteFileQuiet(base + ext);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot delete the files of tasklist #" + std::to_string(position), e);
  }
}

void TTasklistRegistry::DeleteMember(int32_t position, bool confirm) {
  if (!FullAccess() || IsInvalidPosition(position)) return;
  if (position == CollectionViewSeam->CurrentTasklist()) {
    ShowInformation("Cannot delete current tasklist");
    return;
  }
  CollectionViewSeam->RemoveTasklistReferences(position);
  DeleteTasklistFiles(position);
  TRegistry::DeleteMember(position, confirm);
  ShellSeam->FillTasklistCombo();
}

}  // namespace kv
