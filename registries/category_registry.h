#pragma once
// The category (kind 15, "category") and tasklist (kind 16, "tasklist")
// registries: each member carries a fixed-size record at its position in
// registry\category.dat or registry\tasklist.dat. A tasklist's tasks live in
// files of the collection's tasks folder named after the tasklist.
#include <cstdint>
#include <filesystem>
#include <string>

#include "registries/data_registry.h"

namespace kv {

class TCategoryRegistry final : public TDataFileRegistry, public ICategoryRegistry {
 public:
  // An empty registry gets the default category, named after the
  // collection, which becomes the current category.
  explicit TCategoryRegistry(std::string collectionFolder);

  void CreateDefaultCategory();
  void InitCategory(TCategoryRecord& record) override;
  int32_t AddCategory(const TCategoryRecord& record, const std::string& name, bool askUnique) override;
  void WriteCategory(int32_t position, const TCategoryRecord& record) override;
  // The defaults for an invalid position; a deleted category is reported and
  // the position set to 0.
  void GetCategory(int32_t& position, TCategoryRecord& record) override;
  // The element is the category's root or lies below it.
  bool ContainsElement(int32_t element, int32_t category) override;
  int32_t RenameMember(int32_t position, const std::string& newName, bool makeUnique) override;
  // The last category is never deleted; the elements lose their references.
  void DeleteMember(int32_t position, bool confirm) override;

 protected:
  bool RecordsAtPositions() const override { return true; }
  void InitDataRecord(void* record) override;
};

class TTasklistRegistry final : public TDataFileRegistry, public ITasklistRegistry {
 public:
  // An empty registry gets the tasklist "Tasks", which becomes current.
  explicit TTasklistRegistry(std::string collectionFolder);

  void CreateDefaultTasklist();
  void InitTasklist(TTasklistRecord& record) override;
  int32_t AddTasklist(const TTasklistRecord& record, const std::string& name, bool askUnique) override;
  void WriteTasklist(int32_t position, const TTasklistRecord& record) override;
  void GetTasklist(int32_t& position, TTasklistRecord& record) override;
  // The name gets a capital first letter and the rest in lower case; the
  // tasklist's files move with it.
  int32_t RenameMember(int32_t position, const std::string& newName, bool makeUnique) override;
  // The current tasklist is never deleted; the elements lose their tasks and
  // the tasklist's files go.
  void DeleteMember(int32_t position, bool confirm) override;
  void DeleteTasklistFiles(int32_t position);

 protected:
  bool RecordsAtPositions() const override { return true; }
  void InitDataRecord(void* record) override;

 private:
  // The path of the file with an extension of the tasklist at position
  // under name, in the letter case it has on disk when it is there.
  std::filesystem::path TasklistFilePath(int32_t position, const std::string& name, const char* extension);
};

}  // namespace kv
