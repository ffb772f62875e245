#pragma once
// Registries held in memory for tests of the collection object: members with
// names, users, a deletion mark, format and slot, and the records of the
// category and tasklist registries. The text registry writes a small
// registry/<stem>.reg file so that the collection's file check finds it.
// Operations a test of the collection does not need throw.
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "collection/registry_services.h"

namespace kv::testing {

class TMemoryRegistry : public virtual IRegistry {
 public:
  struct TMember {
    TMember(std::string name = {}, std::vector<int32_t> users = {}, std::string file = {})
        : Name(std::move(name)), Users(std::move(users)), File(std::move(file)) {}
    std::string Name;
    std::vector<int32_t> Users;
    std::string File;  // the object file, when the member was made from one
    bool Deleted = false;
    uint8_t Format = 0;  // of a text: 0 plain, 1 RTF, 2 HTML in File
    int32_t Slot = 0;
    int32_t SlotData = 0;
    std::vector<uint8_t> Record;  // tasklist records
  };
  TMemoryRegistry(TRegistryKind kind, std::string folder, std::string stem, std::vector<TMember>& store);
  std::vector<TMember>& Members;  // position n is Members[n-1]

  TRegistryKind Kind() const override { return kind_; }
  std::string Name() const override { return stem_; }
  std::string GetFileStem() const override { return folder_ + "/registry/" + stem_; }
  int32_t CountMemberRecords() override { return static_cast<int32_t>(Members.size()); }
  int32_t IndexCount() override;  // live members
  IRegistry* Lexicon() const override { return nullptr; }
  void SetLexicon(IRegistry*) override {}
  void OpenFiles(bool& openedHere) override { openedHere = false; }
  void CloseFiles(bool) override {}
  void GetMemberName(int32_t& position, std::string& text) override;
  void GetMemberNameRaw(int32_t& position, std::string& text) override { GetMemberName(position, text); }
  void GetMemberTitle(int32_t& position, std::string& text) override { GetMemberName(position, text); }
  std::string DescribeMember(int32_t position) override;
  bool IsMemberDeleted(int32_t position) override;
  uint8_t GetMemberFormat(int32_t& position) override;
  int32_t GetMemberSlot(int32_t position) override;
  int32_t GetMemberSlotData(int32_t position) override { return At(position) ? At(position)->SlotData : 0; }
  int32_t GetTextOffset(int32_t) override { return 0; }
  int32_t GetTextLength(int32_t position) override;
  // The file a member was made from (AddObjectFileNoUser); none otherwise.
  void GetMemberFile(int32_t& position, int, std::string& fileName, bool, TMemberFileStatus& status) override;
  void FindMemberFile(int32_t&, int, std::string&, bool, TMemberFileStatus&) override { Unsupported(); }
  int64_t GetStorageSize() override { return 0; }
  void SetMemberFormat(int32_t position, uint8_t format) override;
  void SetMemberSlot(int32_t position, int32_t slot) override;
  void SetMemberSlotData(int32_t position, int32_t data) override { At(position)->SlotData = data; }
  bool FindIndex(const std::string& name, int32_t& index) override { return FindMember(name, index); }
  bool FindMember(const std::string& name, int32_t& position) override;
  // The index-th live member.
  int32_t PositionAtIndex(int32_t index) override;
  int32_t IndexOfPosition(int32_t position) override { return position; }
  int32_t AddMember(const std::string& name) override;
  int32_t AddItem(const std::string& name, int32_t user) override;
  int32_t AddUsedItem(const std::string& name, int32_t user,
                      const std::function<void(int32_t position)>& beforeUse) override;
  int32_t InsertNewMember(int32_t, const std::string& name, int32_t user) override;
  void AppendEmptyMember() override { Members.push_back({}); }
  int32_t AddTextFromFile(const std::string&, int64_t, int32_t) override { Unsupported(); }
  int32_t AddObjectFileNoUser(const std::string& fileName, const std::string& name) override;
  int32_t AddHTMLMember(const std::string&) override { Unsupported(); }
  int32_t ImportStorageFile(const std::string&) override { Unsupported(); }
  int32_t GetUseCount(int32_t position) override;
  void AddMemberUser(int32_t& position, int32_t user) override;
  void RemoveMemberUser(int32_t& position, int32_t& user) override;
  int32_t ReassignUser(int32_t, const std::string& newText, int32_t user) override { return AddItem(newText, user); }
  void GetNoOfUser(int32_t position, std::vector<int32_t>& users, bool) override;
  int32_t GetFirstUser(int32_t position, bool& onlyUser) override;
  // The users, then a user 0 for each use beyond them.
  void SetMemberUsers(int32_t position, int32_t useCount, const std::vector<int32_t>& users,
                      TLeftWithoutUsers left) override;
  int32_t RenameMember(int32_t position, const std::string& newName, bool) override;
  uint8_t ResolveRedirection(int32_t&, int32_t) override { return 0; }
  void SetRedirection(int32_t, int32_t, uint8_t) override { Unsupported(); }
  void CheckMemberStorage(int32_t, int32_t&) override {}
  // Font links are listed.
  struct TFontLink {
    int32_t Text, Font;
    bool Ask, Force;
  };
  std::vector<TFontLink> FontLinks;
  void SetTextFont(int32_t text, int32_t font, bool ask, bool force) override {
    FontLinks.push_back({text, font, ask, force});
  }
  void DropHTMLFile(int32_t) override { Unsupported(); }
  void ExtractRTF(const std::string&, int64_t, const std::string&, int64_t) override { Unsupported(); }
  void IntegrateRTFFile(int32_t, const std::string&, bool) override { Unsupported(); }
  int32_t ImportRTFFile(const std::string&, int64_t, int64_t) override { Unsupported(); }

 protected:
  [[noreturn]] static void Unsupported();
  TMember* At(int32_t position);
  // A deleted member is reported as the registries report it and gives 0.
  bool Live(int32_t& position, const std::string& what);
  // The member's record, of the record type's size.
  template <class T>
  void ReadRecord(int32_t position, T& record) {
    TMember* m = At(position);
    if (!m) throw std::runtime_error("No member #" + std::to_string(position));
    if (m->Record.size() == sizeof record) std::memcpy(&record, m->Record.data(), sizeof record);
  }
  template <class T>
  void WriteRecord(int32_t position, const T& record) {
    TMember* m = At(position);
    if (!m) throw std::runtime_error("No member #" + std::to_string(position));
    m->Record.assign(reinterpret_cast<const uint8_t*>(&record), reinterpret_cast<const uint8_t*>(&record) + sizeof record);
  }

 private:
  TRegistryKind kind_;
  std::string folder_, stem_;
};

// A category registry in memory: the members of TMemoryRegistry with a
// category record each.
class TMemoryCategoryRegistry final : public TMemoryRegistry, public ICategoryRegistry {
 public:
  using TMemoryRegistry::TMemoryRegistry;
  void InitCategory(TCategoryRecord& record) override;
  int32_t AddCategory(const TCategoryRecord& record, const std::string& name, bool askUnique) override;
  // A deleted category is reported and gives position 0.
  void GetCategory(int32_t& position, TCategoryRecord& record) override;
  void WriteCategory(int32_t position, const TCategoryRecord& record) override { Records[position] = record; }
  // The element is the category's root or lies in its branch, or is one of
  // its users.
  bool ContainsElement(int32_t element, int32_t category) override;
  std::map<int32_t, TCategoryRecord> Records;
};

class TMemoryTasklistRegistry final : public TMemoryRegistry, public ITasklistRegistry {
 public:
  using TMemoryRegistry::TMemoryRegistry;
  void InitTasklist(TTasklistRecord& record) override;
  int32_t AddTasklist(const TTasklistRecord& record, const std::string& name, bool askUnique) override;
  void GetTasklist(int32_t& position, TTasklistRecord& record) override;
  void WriteTasklist(int32_t position, const TTasklistRecord& record) override { WriteRecord(position, record); }
};

class TMemoryTemplateRegistry final : public TMemoryRegistry, public ITemplateRegistry {
 public:
  using TMemoryRegistry::TMemoryRegistry;
  // Built-in templates get format 3 and no component data (slot -1).
  int32_t AddPredefinedTemplate(int kind) override;
  void AddPredefinedTemplates() override;
};

// Installs itself as the registry factory for its lifetime and keeps the
// members of every registry it made by kind and collection folder, so that
// they survive closing and opening the collection again.
class TMemoryRegistryFactory final : public IRegistryFactory {
 public:
  TMemoryRegistryFactory();
  ~TMemoryRegistryFactory() override;
  std::unique_ptr<IRegistry> CreateRegistry(TRegistryKind kind, const std::string& collectionFolder,
                                            const std::string& stem, IRegistry* lexicon) override;
  std::unique_ptr<ITwinRegistries> CreateTwinRegistries(const std::string&, const std::string&) override;
  // The members of the text registry of the last collection opened.
  std::vector<TMemoryRegistry::TMember>& Members(TRegistryKind kind);
  int Created() const { return created_; }
  // The members of any registry of a collection folder, by kind and stem.
  std::vector<TMemoryRegistry::TMember>& Store(const std::string& folder, TRegistryKind kind, const std::string& stem) {
    return kept_[folder + "|" + std::to_string(kind) + "|" + stem];
  }
  // Phonetic pairs made, with their language.
  std::vector<std::string> TwinLanguages;

 private:
  std::map<std::string, std::vector<TMemoryRegistry::TMember>> kept_;
  std::string lastFolder_;
  int created_ = 0;
  IRegistryFactory* previous_;
};

}  // namespace kv::testing
