/*
 * Registries whose members sit in vectors instead of storage files, with a factory that hands them
 * out. The factory owns each vector in kept_ under folder, kind and stem, and a registry only
 * refers to its vector, so it can be destroyed and made again with the same members; the factory
 * must outlive it. Positions start at 1 and are resolved by At. Nothing here erases a member, so a
 * position keeps its meaning. The category, tasklist and template registries build their records
 * and defaults on the shared member methods.
 */
#include "testing/memory_registries.h"

#include "collection/database.h"
#include "collection/element_state.h"
#include "foundation/errors.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/paths.h"

namespace kv::testing {

TMemoryRegistry::TMemoryRegistry(TRegistryKind kind, std::string folder, std::string stem,
                                 std::vector<TMember>& store)
    : Members(store), kind_(kind), folder_(std::move(folder)), stem_(std::move(stem)) {
  // Without a folder the path would start at the root as /registry, so nothing is written then.
  if (kind_ == rkText && !folder_.empty()) {
    std::filesystem::create_directories(folder_ + "/registry");
    const std::string reg = GetFileStem() + ".reg";
    // A file already there is kept, so reopening a collection does not overwrite it.
    if (!std::filesystem::exists(reg)) std::ofstream(reg, std::ios::binary) << "test";
  }
}

void TMemoryRegistry::Unsupported() { throw std::logic_error("not supported by the test registry"); }

// With 3 members, positions 1 to 3 give Members[0] to Members[2], while 0, negatives and 4 give
// null. Deleted members are returned too, so callers check the mark themselves. The pointer holds
// only until the vector grows.
TMemoryRegistry::TMember* TMemoryRegistry::At(int32_t position) {
  if (position < 1 || position > static_cast<int32_t>(Members.size())) return nullptr;
  return &Members[position - 1];
}

void TMemoryRegistry::GetMemberName(int32_t& position, std::string& text) {
  TMember* m = At(position);
  if (!m) throw std::runtime_error("No member #" + std::to_string(position));
  text = m->Name;
}

std::string TMemoryRegistry::DescribeMember(int32_t position) {
  std::string name;
  GetMemberName(position, name);
  return stem_ + " #" + std::to_string(position) + ": \"" + name + "\"";
}

// A position outside the range counts as deleted, which lets Live turn down 0 as well.
bool TMemoryRegistry::IsMemberDeleted(int32_t position) {
  const TMember* m = At(position);
  return m == nullptr || m->Deleted;
}

uint8_t TMemoryRegistry::GetMemberFormat(int32_t& position) {
  const TMember* m = At(position);
  return m ? m->Format : 0;
}

// A deleted member reads as slot 0, although its format is still reported.
int32_t TMemoryRegistry::GetMemberSlot(int32_t position) {
  const TMember* m = At(position);
  return m && !m->Deleted ? m->Slot : 0;
}

void TMemoryRegistry::SetMemberFormat(int32_t position, uint8_t format) {
  if (TMember* m = At(position)) m->Format = format;
}

void TMemoryRegistry::SetMemberSlot(int32_t position, int32_t slot) {
  if (TMember* m = At(position)) m->Slot = slot;
}

// The message is built before position is zeroed, since it needs the old number; the caller's own
// variable becomes 0.
bool TMemoryRegistry::Live(int32_t& position, const std::string& what) {
  if (!IsMemberDeleted(position)) return true;
  ShowError(what + " #" + std::to_string(position) + " has been deleted");
  position = 0;
  return false;
}

int32_t TMemoryRegistry::IndexCount() {
  return static_cast<int32_t>(std::count_if(Members.begin(), Members.end(), [](const TMember& m) { return !m.Deleted; }));
}

// Only live members count index down, because the deletion test comes first. With member 2 of 3
// deleted, index 2 gives position 3. Index 0, or one above IndexCount, gives 0.
int32_t TMemoryRegistry::PositionAtIndex(int32_t index) {
  for (size_t i = 0; i < Members.size(); ++i)
    if (!Members[i].Deleted && --index == 0) return static_cast<int32_t>(i + 1);
  return 0;
}

// The lowest live position wins among equal names. When nothing matches, position is left as the
// caller set it.
bool TMemoryRegistry::FindMember(const std::string& name, int32_t& position) {
  for (size_t i = 0; i < Members.size(); ++i)
    if (!Members[i].Deleted && Members[i].Name == name) {
      position = static_cast<int32_t>(i + 1);
      return true;
    }
  return false;
}

int32_t TMemoryRegistry::GetTextLength(int32_t position) {
  TMember* m = At(position);
  return m ? static_cast<int32_t>(m->Name.size()) : 0;
}

void TMemoryRegistry::GetMemberFile(int32_t& position, int, std::string& fileName, bool, TMemberFileStatus& status) {
  TMember* m = At(position);
  fileName = m ? m->File : std::string();
  status = fileName.empty() ? mfsNone : mfsPresent;
}

// Appends even when the name is taken, unlike AddMember.
int32_t TMemoryRegistry::AddObjectFileNoUser(const std::string& fileName, const std::string& name) {
  Members.push_back({name, {}, fileName});
  return static_cast<int32_t>(Members.size());
}

// A deleted member of the same name is not revived: FindMember passes over it and a new position
// is made.
int32_t TMemoryRegistry::AddMember(const std::string& name) {
  int32_t position = 0;
  if (FindMember(name, position)) return position;
  Members.push_back({name, {}});
  return static_cast<int32_t>(Members.size());
}

int32_t TMemoryRegistry::AddItem(const std::string& name, int32_t user) {
  int32_t position = AddMember(name);
  AddMemberUser(position, user);
  return position;
}

// The callback runs when the member exists but the new user is not yet recorded, so it sees the
// earlier use count. AddMemberUser looks the position up afresh afterwards, so the callback may
// add members itself.
int32_t TMemoryRegistry::AddUsedItem(const std::string& name, int32_t user,
                                     const std::function<void(int32_t position)>& beforeUse) {
  int32_t position = AddMember(name);
  if (user != 0 && position > 0) beforeUse(position);
  AddMemberUser(position, user);
  return position;
}

// Makes a new member even for a known name. User 0 means no user here, whereas AddItem records it
// as a use.
int32_t TMemoryRegistry::InsertNewMember(int32_t, const std::string& name, int32_t user) {
  Members.push_back({name, {}});
  int32_t position = static_cast<int32_t>(Members.size());
  if (user) AddMemberUser(position, user);
  return position;
}

int32_t TMemoryRegistry::GetUseCount(int32_t position) {
  TMember* m = At(position);
  return m ? static_cast<int32_t>(m->Users.size()) : 0;
}

void TMemoryRegistry::AddMemberUser(int32_t& position, int32_t user) {
  if (TMember* m = At(position)) m->Users.push_back(user);
}

// Takes out one entry only, so an element that uses the member twice keeps one use. A member left
// without users is not marked deleted.
void TMemoryRegistry::RemoveMemberUser(int32_t& position, int32_t& user) {
  TMember* m = At(position);
  if (!m) return;
  auto it = std::find(m->Users.begin(), m->Users.end(), user);
  if (it != m->Users.end()) m->Users.erase(it);
}

// Appends to users without clearing it, so lists of several members can be gathered in one vector.
void TMemoryRegistry::GetNoOfUser(int32_t position, std::vector<int32_t>& users, bool) {
  if (TMember* m = At(position)) users.insert(users.end(), m->Users.begin(), m->Users.end());
}

// Two users with useCount 5 are followed by three zeros, and GetUseCount then gives 5. A useCount
// below the list's size does not shorten it.
void TMemoryRegistry::SetMemberUsers(int32_t position, int32_t useCount, const std::vector<int32_t>& users,
                                     TLeftWithoutUsers) {
  TMember* m = At(position);
  if (!m) return;
  m->Users = users;
  if (useCount > static_cast<int32_t>(users.size())) m->Users.resize(static_cast<size_t>(useCount), 0);
}

// Counts entries, not distinct users: the same user listed twice makes onlyUser false.
int32_t TMemoryRegistry::GetFirstUser(int32_t position, bool& onlyUser) {
  TMember* m = At(position);
  onlyUser = m && m->Users.size() == 1;
  return m && !m->Users.empty() ? m->Users.front() : 0;
}

// The new name is not compared with other members, so two may share it.
int32_t TMemoryRegistry::RenameMember(int32_t position, const std::string& newName, bool) {
  TMember* m = At(position);
  if (m == nullptr) return 0;
  m->Name = newName;
  return position;
}

void TMemoryCategoryRegistry::InitCategory(TCategoryRecord& r) {
  r = TCategoryRecord{};
  r.Root = r.Hook = 1;
  r.ItemTemplate = 13;
  r.TopicTemplate = 11;
  r.TaskTemplate = 6;
  r.AutoMerge = 1;
}

// A live category of the same name is reused and its record replaced. Position is set in a copy,
// leaving the caller's record alone.
int32_t TMemoryCategoryRegistry::AddCategory(const TCategoryRecord& record, const std::string& name, bool) {
  const int32_t position = AddMember(name);
  TCategoryRecord r = record;
  r.Position = position;
  Records[position] = r;
  return position;
}

// Defaults go in first, so record is well defined even for a deleted category or one without a
// stored record.
void TMemoryCategoryRegistry::GetCategory(int32_t& position, TCategoryRecord& record) {
  InitCategory(record);
  if (!Live(position, "Category")) return;
  if (auto it = Records.find(position); it != Records.end()) record = it->second;
}

bool TMemoryCategoryRegistry::ContainsElement(int32_t element, int32_t category) {
  const TMember* m = At(category);
  if (!m) return false;
  if (std::find(m->Users.begin(), m->Users.end(), element) != m->Users.end()) return true;
  // The root itself is matched before the database is asked about descent; without an open
  // database only users count.
  auto it = Records.find(category);
  return it != Records.end() && Database &&
         (element == it->second.Root || Database->IsDescendant(element, it->second.Root));
}

void TMemoryTasklistRegistry::InitTasklist(TTasklistRecord& r) {
  r = TTasklistRecord{};
  r.Category = r.ArchiveCategory = CurrentCategory;
  r.Value = 100;
  r.Time = 1.0;
}

// Equal names give separate tasklists, unlike categories. The record is stored as bytes in the
// member, so it lasts as long as the factory's store.
int32_t TMemoryTasklistRegistry::AddTasklist(const TTasklistRecord& record, const std::string& name, bool) {
  const int32_t position = InsertNewMember(0, name, 0);
  TTasklistRecord r = record;
  r.Position = position;
  WriteRecord(position, r);
  return position;
}

void TMemoryTasklistRegistry::GetTasklist(int32_t& position, TTasklistRecord& record) {
  InitTasklist(record);
  if (!Live(position, "Tasklist")) return;
  // Bytes are copied only when their size matches the record type, so a member without a record
  // keeps the defaults.
  ReadRecord(position, record);
}

// A live template of that name is returned with its format and slot untouched, so repeated calls
// add nothing. A kind without a standard name gives 0.
int32_t TMemoryTemplateRegistry::AddPredefinedTemplate(int kind) {
  int32_t position = 0;
  const std::string name = GetStandardTemplateName(kind);
  if (name.empty()) return 0;
  if (FindMember(name, position)) return position;
  position = InsertNewMember(0, name, 0);
  Members[position - 1].Format = 3;
  Members[position - 1].Slot = -1;
  return position;
}

void TMemoryTemplateRegistry::AddPredefinedTemplates() {
  for (int kind = 1; kind <= 13; ++kind) AddPredefinedTemplate(kind);
}

// The factory installed before is put back by the destructor, so nested factories must end in
// reverse order.
TMemoryRegistryFactory::TMemoryRegistryFactory() : previous_(RegistryFactorySeam.Install(this)) {}
TMemoryRegistryFactory::~TMemoryRegistryFactory() { RegistryFactorySeam.Install(previous_); }

std::unique_ptr<IRegistry> TMemoryRegistryFactory::CreateRegistry(TRegistryKind kind, const std::string& folder,
                                                                  const std::string& stem, IRegistry*) {
  ++created_;
  lastFolder_ = folder;
  // The key takes the stem as given, even when empty; the substitute name below is for display and
  // file paths only. References into a map stay valid as entries are added.
  auto& store = kept_[folder + "|" + std::to_string(kind) + "|" + stem];
  const std::string name = stem.empty() ? "kind" + std::to_string(kind) : stem;
  switch (kind) {
    case rkCategory: return std::make_unique<TMemoryCategoryRegistry>(kind, folder, name, store);
    case rkTasklist: return std::make_unique<TMemoryTasklistRegistry>(kind, folder, name, store);
    case rkTemplate: return std::make_unique<TMemoryTemplateRegistry>(kind, folder, name, store);
    default: return std::make_unique<TMemoryRegistry>(kind, folder, name, store);
  }
}

namespace {
class TMemoryTwins final : public ITwinRegistries {
 public:
  // For language "en" the names are en1 and en2, but both stores use the stem en and are kept
  // apart by kind.
  TMemoryTwins(TMemoryRegistryFactory& f, const std::string& folder, const std::string& language)
      : words_(rkPhoneticWord, folder, language + "1", f.Store(folder, rkPhoneticWord, language)),
        transcriptions_(rkPhoneticTranscription, folder, language + "2",
                        f.Store(folder, rkPhoneticTranscription, language)) {}
  IRegistry* Words() override { return &words_; }
  IRegistry* Transcriptions() override { return &transcriptions_; }

 private:
  TMemoryRegistry words_, transcriptions_;
};
}  // namespace

std::unique_ptr<ITwinRegistries> TMemoryRegistryFactory::CreateTwinRegistries(const std::string& programFolder,
                                                                             const std::string& language) {
  // Like the real factory: only a language with both registry files.
  const auto folder = ResolveCaseInsensitive(std::filesystem::path(programFolder) / "phonetic");
  std::error_code ec;
  // With the error code, a path that cannot be examined counts as absent instead of throwing.
  for (const char* twin : {"1.reg", "2.reg"})
    if (!std::filesystem::exists(ResolveCaseInsensitive(folder / (language + twin)), ec)) return nullptr;
  TwinLanguages.push_back(language);
  return std::make_unique<TMemoryTwins>(*this, programFolder, language);
}

// The stems must equal those passed to CreateRegistry, otherwise the lookup creates a new empty
// vector. The folder is that of the latest CreateRegistry call; making twins does not change it.
std::vector<TMemoryRegistry::TMember>& TMemoryRegistryFactory::Members(TRegistryKind kind) {
  const char* stem = kind == rkText ? "text" : kind == rkComment ? "comment" : "";
  return kept_[lastFolder_ + "|" + std::to_string(kind) + "|" + stem];
}


}  // namespace kv::testing
