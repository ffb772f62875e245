#pragma once
// Registries whose members carry a fixed-size record in a data file of their
// own, opened and closed with the registry's files: fonts (font.dat, record
// at the member's Slot), categories (category.dat) and tasklists
// (tasklist.dat), both at the member position.
#include <stdexcept>
#include <string>

#include "foundation/errors.h"
#include "registries/registry.h"

namespace kv {

class TDataFileRegistry : public TRegistry {
 public:
  TDataFileRegistry(TRegistryKind kind, std::string stem, std::string dataFile, size_t recordSize,
                    std::string collectionFolder);
  std::filesystem::path DataFilePath() const { return Folder() / dataFile_; }
  bool DataFileOpen() const { return data_.IsOpen(); }
  // Record n (1-based) of the data file; false when it is not there.
  bool ReadDataRecord(int32_t n, void* record);
  void WriteDataRecord(int32_t n, const void* record);
  int32_t DataRecordCount();

 protected:
  // A data file that lost records a live member names, or cut inside one,
  // is reported once; the lost records are given their defaults.
  void CheckKindFiles() override;
  void CreateKindFiles() override;
  void OpenKindFiles() override;
  void CloseKindFiles() override;
  // Records kept at member positions: a file shorter than the registry is
  // filled up with default records when it opens.
  virtual bool RecordsAtPositions() const { return false; }
  virtual void InitDataRecord(void* record) {}
  // With the data file open: default records after the last whole one up
  // to record n (a record cut off is written again whole).
  void FillDataRecords(int32_t n);
  // A new member under a unique name (asked with askUnique) whose record,
  // with its Position, is written at the member's position; the position, 0
  // when cancelled or failed ("Cannot add " + what + ": " + name).
  template <class TRecord>
  int32_t AddMemberWithRecord(TRecord record, const std::string& name, bool askUnique, const std::string& what) {
    std::string unique = name;
    try {
      if (!AskUniqueName(unique, askUnique)) return 0;
      TFilesBracket files(*this);
      const int32_t position = AddMember(unique);
      if (position == 0) throw std::runtime_error("the member was not added");
      record.Position = position;
      WriteDataRecord(position, &record);
      return position;
    } catch (const std::exception&) {
      ShowError("Cannot add " + what + ": " + unique);
      return 0;
    }
  }

 private:
  std::string dataFile_;
  size_t recordSize_;
  TRegistryFile data_;
};

}  // namespace kv
