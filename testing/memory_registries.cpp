#include "testing/memory_registries.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kv::testing {

TMemoryRegistry::TMemoryRegistry(TRegistryKind kind, std::string folder, std::string stem,
                                 std::vector<TMember>& store)
    : Members(store), kind_(kind), folder_(std::move(folder)), stem_(std::move(stem)) {
  if (kind_ == rkText && !folder_.empty()) {
    std::filesystem::create_directories(folder_ + "/registry");
    const std::string reg = GetFileStem() + ".reg";
    if (!std::filesystem::exists(reg)) std::ofstream(reg, std::ios::binary) << "test";
  }
}

void TMemoryRegistry::Unsupported() { throw std::logic_error("not supported by the test registry"); }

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

bool TMemoryRegistry::IsMemberDeleted(int32_t position) { return At(position) == nullptr; }

bool TMemoryRegistry::FindMember(const std::string& name, int32_t& position) {
  for (size_t i = 0; i < Members.size(); ++i)
    if (Members[i].Name == name) {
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

int32_t TMemoryRegistry::AddObjectFileNoUser(const std::string& fileName, const std::string& name) {
  Members.push_back({name, {}, fileName});
  return static_cast<int32_t>(Members.size());
}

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

void TMemoryRegistry::RemoveMemberUser(int32_t& position, int32_t& user) {
  TMember* m = At(position);
  if (!m) return;
  auto it = std::find(m->Users.begin(), m->Users.end(), user);
  if (it != m->Users.end()) m->Users.erase(it);
}

void TMemoryRegistry::GetNoOfUser(int32_t position, std::vector<int32_t>& users, bool) {
  if (TMember* m = At(position)) users.insert(users.end(), m->Users.begin(), m->Users.end());
}

int32_t TMemoryRegistry::GetFirstUser(int32_t position, bool& onlyUser) {
  TMember* m = At(position);
  onlyUser = m && m->Users.size() == 1;
  return m && !m->Users.empty() ? m->Users.front() : 0;
}

void TMemoryRegistry::RenameMember(int32_t position, const std::string& newName, bool) {
  if (TMember* m = At(position)) m->Name = newName;
}

TMemoryRegistryFactory::TMemoryRegistryFactory() : previous_(RegistryFactorySeam.Install(this)) {}
TMemoryRegistryFactory::~TMemoryRegistryFactory() { RegistryFactorySeam.Install(previous_); }

std::unique_ptr<IRegistry> TMemoryRegistryFactory::CreateRegistry(TRegistryKind kind, const std::string& folder,
                                                                  const std::string& stem, IRegistry*) {
  ++created_;
  lastFolder_ = folder;
  auto& store = kept_[folder + "|" + std::to_string(kind) + "|" + stem];
  return std::make_unique<TMemoryRegistry>(kind, folder, stem.empty() ? "kind" + std::to_string(kind) : stem, store);
}

namespace {
class TMemoryTwins final : public ITwinRegistries {
 public:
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
  TwinLanguages.push_back(language);
  return std::make_unique<TMemoryTwins>(*this, programFolder, language);
}

std::vector<TMemoryRegistry::TMember>& TMemoryRegistryFactory::Members(TRegistryKind kind) {
  const char* stem = kind == rkText ? "text" : kind == rkComment ? "comment" : "";
  return kept_[lastFolder_ + "|" + std::to_string(kind) + "|" + stem];
}

bool TMemoryCategoryRegistry::ContainsElement(int32_t element, int32_t category) {
  for (int32_t user : Members.at(category - 1).Users)
    if (user == element) return true;
  return false;
}

}  // namespace kv::testing
