#include "collection/member_use_recount.h"

#include <algorithm>
#include <filesystem>

#include "collection/registry_services.h"
#include "platform/record_file.h"

namespace kv {

namespace {
std::string Num(int64_t n) { return std::to_string(n); }

// Longer chains are damaged (circular); the registry stops there too.
constexpr int kMaxChain = 1500;

template <class R>
std::vector<R> ReadAll(const std::filesystem::path& path) {
  std::vector<R> records;
  if (RecordCountOfFile<R>(path) == 0) return records;
  TRecordFile<R> file;
  file.Open(path);
  records.resize(static_cast<size_t>(file.RecordCount()));
  file.ReadRange(0, file.RecordCount(), records.data());
  return records;
}
}  // namespace

std::vector<std::string> RecountMemberUsers(const TNamedMembers& members, std::vector<int32_t>& dangling) {
  std::vector<std::string> lines;
  IRegistry* registry = members.Registry;
  if (!registry) return lines;
  const std::string stem = registry->GetFileStem();
  const std::vector<TRegistryMemberRecord> records = ReadAll<TRegistryMemberRecord>(stem + ".mem");
  const std::vector<TRegistryUserRecord> links = ReadAll<TRegistryUserRecord>(stem + ".lst");
  const auto count = static_cast<int32_t>(records.size());
  const auto elements = static_cast<int32_t>(members.Named.size());

  // The elements naming each member.
  std::vector<std::vector<int32_t>> naming(static_cast<size_t>(count) + 1);
  for (int32_t e = 1; e < elements; ++e) {
    const int32_t p = members.Named[e];
    if (p <= 0) continue;
    if (p > count || records[p - 1].TextOffset == 0 || records[p - 1].Redirected != 0)
      dangling.push_back(e);
    else
      naming[p].push_back(e);
  }

  int missing = 0, gone = 0;
  for (int32_t p = 1; p <= count; ++p) {
    const TRegistryMemberRecord& r = records[p - 1];
    if (r.TextOffset == 0 || r.Redirected != 0) continue;
    std::vector<int32_t> listed;
    for (int32_t link = r.FirstUser; link >= 1 && link <= static_cast<int32_t>(links.size()) &&
                                     listed.size() < static_cast<size_t>(kMaxChain);
         link = links[link - 1].Next)
      listed.push_back(links[link - 1].User);
    // Users the member lists but no live element stands behind; with
    // OnlyNamingUsers also live ones that name another member, and a second
    // listing of one element.
    std::vector<int32_t> kept, surplus;
    for (int32_t u : listed) {
      const bool live = u >= 1 && u < elements && members.Named[u] >= 0;
      const bool names = live && members.Named[u] == p;
      const bool again = std::find(kept.begin(), kept.end(), u) != kept.end();
      if (!live || (members.OnlyNamingUsers && (!names || again)))
        surplus.push_back(u);
      else
        kept.push_back(u);
    }
    const bool belowList = r.UseCount < IRegistry::MaxListedUsers - 1 && listed.size() < kMaxChain;
    // First the uses not counted, so that letting users go never takes a
    // member that an element still names.
    int32_t uses = r.UseCount;
    for (int32_t e : naming[p]) {
      if (std::find(kept.begin(), kept.end(), e) != kept.end()) continue;
      if (uses >= IRegistry::MaxListedUsers - 1) break;  // beyond the list: cannot tell
      int32_t at = p;
      registry->AddMemberUser(at, e);
      ++uses;
      ++missing;
    }
    // A removal cut off after the count fell still lists its user: that
    // link goes without counting the user down twice (a use without a user
    // is counted first).
    int64_t cut = belowList ? static_cast<int64_t>(listed.size()) - r.UseCount : 0;
    for (int32_t u : surplus) {
      if (registry->IsMemberDeleted(p)) break;
      int32_t at = p, user = u;
      if (cut-- > 0) registry->AddMemberUser(at, 0);
      registry->RemoveMemberUser(at, user);
      ++gone;
    }
    // Where only elements naming the member use it, a count above them is
    // a removal cut off before its link went.
    if (members.OnlyNamingUsers && belowList) {
      for (int64_t over = int64_t{r.UseCount} - static_cast<int64_t>(listed.size());
           over > 0 && !registry->IsMemberDeleted(p); --over) {
        int32_t at = p, user = 0;
        registry->RemoveMemberUser(at, user);
        ++gone;
      }
    }
  }
  if (missing) lines.push_back(std::string("Uses of ") + members.Kind + " members that were not counted, added: " + Num(missing));
  if (gone)
    lines.push_back(std::string("Uses of ") + members.Kind + " members by elements that no longer name them, removed: " +
                    Num(gone));
  return lines;
}

}  // namespace kv
