/*
 * Defines the registries' program-wide flags, default bodies for three IRegistry methods, the
 * names of the built-in templates and the factory that RegistryFactorySeam starts with. The
 * default bodies go through the interface's own virtual calls, so they work on whatever registry
 * supplies those. The starting factory throws on both of its create calls.
 */
#include "collection/registry_services.h"

#include <stdexcept>

#include "platform/codepage.h"

namespace kv {

bool CreatingRecoveryRegistries = false;
bool RegistriesSwapped = false;
bool SaveRegistryIndexes = true;
bool CompileLexicon = false;

int32_t IRegistry::AppendedMemberNamed(const std::string& stored) {
  int32_t index = 0;
  // A miss returns 0, which no member has, as positions start at 1.
  return FindIndex(stored, index) ? PositionAtIndex(index) : 0;
}

std::vector<int32_t> IRegistry::MembersOfFormat(const std::vector<int32_t>& positions, uint8_t format) {
  std::vector<int32_t> found;
  for (const int32_t position : positions) {
    if (IsMemberDeleted(position)) continue;
    // GetMemberFormat takes the position by reference and can change it, so it gets a copy. A
    // position that comes back changed is left out: the format read is then not that of the member
    // asked for.
    int32_t p = position;
    if (GetMemberFormat(p) == format && p == position) found.push_back(position);
  }
  return found;
}

int32_t IRegistry::AppendNamedMember(const std::string& name) {
  // The name index is in the order of the stored names.
  int32_t index = 0;
  // The result is not tested: found or not, index is the place where the new member goes in, so a
  // name already there gets a second member.
  FindIndex(Utf8ToStored(name), index);
  return InsertNewMember(index, name, 0);
}

std::string GetStandardTemplateName(int kind) {
  static const char* const kNames[] = {"RTF Item",       "Classic", "Item Picture", "Occlusion", "RTF Article",
                                       "Task",           "Multiple Choice", "Sound", "Spelling", "Pronunciation",
                                       "Article",        "Article Picture", "Item"};
  // Kind 1 reads kNames[0] and kind 13 reads kNames[12]; 0 and 14 return an empty string before
  // the array is touched.
  if (kind < 1 || kind > 13) return {};
  return kNames[kind - 1];
}

namespace {

class TMissingRegistryFactory final : public IRegistryFactory {
 public:
  std::unique_ptr<IRegistry> CreateRegistry(TRegistryKind, const std::string&, const std::string&,
                                            IRegistry*) override {
    throw std::runtime_error("Cannot create registry: no registry module installed");
  }
  std::unique_ptr<ITwinRegistries> CreateTwinRegistries(const std::string&, const std::string&) override {
    throw std::runtime_error("Cannot create phonetic registry: no registry module installed");
  }
};

TMissingRegistryFactory missingFactory;

}  // namespace

TSeam<IRegistryFactory> RegistryFactorySeam(&missingFactory);

}  // namespace kv
