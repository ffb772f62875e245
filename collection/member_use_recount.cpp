#include "collection/member_use_recount.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "collection/registry_services.h"
#include "platform/record_file.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
// Longer chains are damaged (circular); the registry stops there too.
constexpr size_t kMaxChain = 1500;
// Merges chain rarely more than a step or two; a longer chain is taken as
// broken and left to the repair.
constexpr int kMaxRedirections = 64;
// A user is linked while the count after counting it is below the limit.
constexpr size_t kMaxLinks = IRegistry::MaxListedUsers - 1;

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

// The member a position lands on after its merges: 0 when that member is
// deleted, -1 when it lies beyond the member file or the merges cannot be
// followed (a damaged registry: left to the repair).
int32_t Resolve(const std::vector<TRegistryMemberRecord>& records, int32_t p) {
  const auto count = static_cast<int32_t>(records.size());
  for (int steps = 0; steps <= kMaxRedirections; ++steps) {
    if (p < 1 || p > count) return -1;
    const TRegistryMemberRecord& r = records[static_cast<size_t>(p) - 1];
    if (r.Redirected == 0) return r.TextOffset != 0 ? p : 0;
    p = r.RedirectTo;
  }
  return -1;
}
// A new member goes at the end of the member file, and the element's record
// names it before the member's record is written: after a session cut off,
// a record naming a position beyond the file names an addition cut off,
// which the element stops naming.
bool CutOff(const TMemberUse& u, int32_t count, TBeyondMembers beyond) {
  return beyond == TBeyondMembers::CutOffAddition && u.InRecord && u.User != 0 && u.Member > count;
}

// A registry whose member file is there but empty: the uses cut off are
// its first members' additions.
void CutOffFromEmpty(TRegistryUses& uses, const std::string& members, TBeyondMembers beyond) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(members, ec)) return;
  for (TMemberUse& u : uses.Uses)
    if (CutOff(u, 0, beyond)) u.Member = 0;
}

// Takes one use by u among the sorted uses not taken yet; false when none
// is left: a listed user matched to what names the member.
bool TakeUse(const std::vector<int32_t>& named, std::vector<bool>& taken, int32_t u) {
  for (auto at = std::lower_bound(named.begin(), named.end(), u); at != named.end() && *at == u; ++at) {
    const size_t i = static_cast<size_t>(at - named.begin());
    if (taken[i]) continue;
    taken[i] = true;
    return true;
  }
  return false;
}

// The listed users (newest first) that stay, oldest first: each live one
// matched to a use that names the member, or kept without a match where
// `unmatched` says so (counted in kept without a match); the rest dropped.
template <class Live, class Unmatched>
void KeepListed(const std::vector<int32_t>& listed, const std::vector<int32_t>& named, std::vector<bool>& taken,
                std::vector<int32_t>& kept, int64_t& keptUnmatched, int64_t& dropped, Live isLive, Unmatched unmatched) {
  kept.clear();
  for (int32_t u : listed) {
    bool keep = false;
    if (isLive(u)) {
      keep = TakeUse(named, taken, u);
      if (!keep && unmatched(u)) {
        keep = true;
        ++keptUnmatched;
      }
    }
    if (keep)
      kept.push_back(u);
    else
      ++dropped;
  }
  std::reverse(kept.begin(), kept.end());
}

// Links the users of the uses no listed user took, while the list has
// room; how many.
int64_t LinkUntaken(const std::vector<int32_t>& named, const std::vector<bool>& taken, std::vector<int32_t>& kept) {
  int64_t linked = 0;
  for (size_t i = 0; i < named.size() && kept.size() < kMaxLinks; ++i)
    if (!taken[i]) {
      kept.push_back(named[i]);
      ++linked;
    }
  return linked;
}

// What a recount of a registry's users changed, for the report; `kept`:
// members left without users and kept as unused.
std::vector<std::string> ChangedUses(const std::string& kind, int64_t added, int64_t removed, int64_t kept = 0) {
  std::vector<std::string> lines;
  if (added) lines.push_back("Uses of " + kind + " members that were not counted, added: " + Num(added));
  if (removed) lines.push_back("Uses of " + kind + " members by elements that no longer name them, removed: " + Num(removed));
  if (kept)
    lines.push_back("Members of the " + kind +
                    " registry left without users, kept as unused (Delete unused in its registry window removes "
                    "them): " + Num(kept));
  return lines;
}
}  // namespace

std::vector<std::string> RecountMemberUsers(TRegistryUses& uses, const std::vector<bool>& live,
                                            TBeyondMembers beyond, TLeftWithoutUsers left) {
  std::vector<std::string> lines;
  IRegistry* registry = uses.Registry;
  if (!registry) return lines;
  const std::string stem = registry->GetFileStem();
  const std::vector<TRegistryMemberRecord> records = ReadAll<TRegistryMemberRecord>(stem + ".mem");
  const std::vector<TRegistryUserRecord> links = ReadAll<TRegistryUserRecord>(stem + ".lst");
  const auto count = static_cast<int32_t>(records.size());
  // Without its member file nothing can be told of a registry; an empty one
  // may have lost its first member to a kill.
  if (count == 0) {
    CutOffFromEmpty(uses, stem + ".mem", beyond);
    return lines;
  }

  // The users naming each member, grouped by member (user 0: a template).
  std::vector<int32_t> first(static_cast<size_t>(count) + 2, 0);
  for (TMemberUse& u : uses.Uses) {
    u.Member = CutOff(u, count, beyond) ? 0 : Resolve(records, u.Member);
    if (u.Member > 0) ++first[static_cast<size_t>(u.Member) + 1];
  }
  for (size_t p = 1; p < first.size(); ++p) first[p] += first[p - 1];
  std::vector<int32_t> users(static_cast<size_t>(first.back()));
  {
    std::vector<int32_t> next(first.begin(), first.end() - 1);
    for (const TMemberUse& u : uses.Uses)
      if (u.Member > 0) users[static_cast<size_t>(next[static_cast<size_t>(u.Member)]++)] = u.User;
  }

  auto isLive = [&](int32_t u) { return u >= 1 && static_cast<size_t>(u) < live.size() && live[static_cast<size_t>(u)]; };
  auto unseen = [&](int32_t u) { return std::binary_search(uses.Unseen.begin(), uses.Unseen.end(), u); };
  int64_t added = 0, removed = 0, keptUnused = 0;
  std::vector<int32_t> named, listed, kept;
  std::vector<bool> taken;
  // The files open once for all the changes, not once each; the changes
  // set a few thousand at a time, the members left unused deleted together.
  TRegistryFiles files(registry);
  std::vector<TMemberUsersChange> changes;
  const auto setRight = [&] {
    registry->SetMembersUsers(changes);
    changes.clear();
  };
  for (int32_t p = 1; p <= count; ++p) {
    const TRegistryMemberRecord& r = records[static_cast<size_t>(p) - 1];
    if (r.TextOffset == 0 || r.Redirected != 0) continue;
    const auto from = users.begin() + first[static_cast<size_t>(p)], to = users.begin() + first[static_cast<size_t>(p) + 1];
    if (from == to && r.UseCount == 0 && r.FirstUser == 0) continue;
    // The chain as it is, newest first.
    listed.clear();
    for (int32_t link = r.FirstUser;
         link >= 1 && static_cast<size_t>(link) <= links.size() && listed.size() < kMaxChain;
         link = links[static_cast<size_t>(link) - 1].Next)
      listed.push_back(links[static_cast<size_t>(link) - 1].User);
    named.clear();
    int64_t templates = 0;
    for (auto u = from; u != to; ++u) {
      if (*u == 0)
        ++templates;
      else
        named.push_back(*u);
    }
    std::sort(named.begin(), named.end());
    taken.assign(named.size(), false);
    // Where elements may use the member unseen and its count runs beyond the
    // list, uses without a link cannot be told apart: only dead users go.
    const bool exact = uses.Unseen.empty() || (r.UseCount < static_cast<int32_t>(kMaxLinks) && listed.size() < kMaxChain);
    int64_t keptUnseen = 0, dropped = 0;
    KeepListed(listed, named, taken, kept, keptUnseen, dropped,
               [&](int32_t u) { return isLive(u); }, [&](int32_t u) { return unseen(u) || !exact; });
    int64_t linked = 0, useCount = 0;
    if (exact) {
      linked = LinkUntaken(named, taken, kept);
      useCount = static_cast<int64_t>(named.size()) + templates + keptUnseen;
    } else {
      useCount = std::max<int64_t>(int64_t{r.UseCount} - dropped, static_cast<int64_t>(kept.size()));
    }
    useCount = std::min<int64_t>(useCount, INT32_MAX);
    if (useCount == r.UseCount && dropped == 0 && linked == 0) continue;
    changes.push_back({p, static_cast<int32_t>(useCount), kept, left});
    if (changes.size() >= 4096) setRight();
    added += linked + std::max<int64_t>(0, useCount - r.UseCount - linked);
    removed += dropped + std::max<int64_t>(0, int64_t{r.UseCount} - useCount - dropped);
    if (useCount == 0 && left == TLeftWithoutUsers::KeptUnused) ++keptUnused;
  }
  setRight();
  return ChangedUses(registry->Name(), added, removed, keptUnused);
}

std::vector<std::string> RecountTouchedMemberUsers(TRegistryUses& uses, const std::vector<int32_t>& released,
                                                   const std::vector<int32_t>& touched,
                                                   const std::function<bool(int32_t)>& live, bool& whole) {
  whole = false;
  std::vector<std::string> lines;
  IRegistry* registry = uses.Registry;
  if (!registry) return lines;
  const std::string stem = registry->GetFileStem();
  if (RecordCountOfFile<TRegistryMemberRecord>(stem + ".mem") == 0) {
    CutOffFromEmpty(uses, stem + ".mem", TBeyondMembers::CutOffAddition);
    return lines;
  }
  TRecordFile<TRegistryMemberRecord> members;
  members.Open(stem + ".mem");
  TRecordFile<TRegistryUserRecord> links;
  if (RecordCountOfFile<TRegistryUserRecord>(stem + ".lst") > 0) links.Open(stem + ".lst");
  const auto count = static_cast<int32_t>(members.RecordCount());
  // Only the members met are read, each once: those the uses name read in
  // runs in file order and kept by position, the members merges lead to
  // one by one (few).
  std::vector<int64_t> readAt;
  for (const TMemberUse& u : uses.Uses)
    if (u.Member >= 1 && u.Member <= count) readAt.push_back(u.Member - 1);
  for (int32_t p : released)
    if (p >= 1 && p <= count) readAt.push_back(p - 1);
  std::sort(readAt.begin(), readAt.end());
  readAt.erase(std::unique(readAt.begin(), readAt.end()), readAt.end());
  const std::vector<TRegistryMemberRecord> readRecords = members.ReadScattered(readAt);
  std::unordered_map<int32_t, TRegistryMemberRecord> further;
  auto record = [&](int32_t p) -> const TRegistryMemberRecord& {
    if (const auto it = std::lower_bound(readAt.begin(), readAt.end(), int64_t{p} - 1); it != readAt.end() && *it == p - 1)
      return readRecords[static_cast<size_t>(it - readAt.begin())];
    auto it = further.find(p);
    if (it == further.end()) it = further.emplace(p, members.Read(p - 1)).first;
    return it->second;
  };
  auto resolve = [&](int32_t p) {
    for (int steps = 0; steps <= kMaxRedirections; ++steps) {
      if (p < 1 || p > count) return -1;
      const TRegistryMemberRecord& r = record(p);
      if (r.Redirected == 0) return r.TextOffset != 0 ? p : 0;
      p = r.RedirectTo;
    }
    return -1;
  };
  auto isTouched = [&](int32_t u) { return std::binary_search(touched.begin(), touched.end(), u); };
  // A template's component data counts when a template slot changed.
  const bool templatesTouched = isTouched(0);
  std::vector<std::pair<int32_t, int32_t>> byMember;  // member, user
  std::vector<int32_t> affected;
  for (TMemberUse& u : uses.Uses) {
    u.Member = CutOff(u, count, TBeyondMembers::CutOffAddition) ? 0 : resolve(u.Member);
    if (u.Member <= 0) continue;
    byMember.push_back({u.Member, u.User});
    if (u.User != 0 || templatesTouched) affected.push_back(u.Member);
  }
  for (int32_t p : released)
    if (const int32_t at = resolve(p); at > 0) affected.push_back(at);
  std::sort(affected.begin(), affected.end());
  affected.erase(std::unique(affected.begin(), affected.end()), affected.end());
  std::sort(byMember.begin(), byMember.end());

  auto isLive = [&](int32_t u) { return u >= 1 && live(u); };
  auto unseen = [&](int32_t u) { return std::binary_search(uses.Unseen.begin(), uses.Unseen.end(), u); };
  std::vector<TMemberUsersChange> changes;
  int64_t added = 0, removed = 0;
  std::vector<int32_t> named, kept;
  std::vector<bool> taken;
  // A list that cannot hold every user leaves the uses of untouched
  // elements unknown.
  for (int32_t p : affected)
    if (record(p).UseCount >= static_cast<int32_t>(kMaxLinks)) {
      whole = true;
      return {};
    }
  // The lists as they are (newest first), walked side by side a link at a
  // time, so that each step's links are read in runs; each link found
  // with the list it belongs to, in one array.
  std::vector<std::pair<size_t, int32_t>> found;  // list, user
  std::vector<size_t> lengths(affected.size(), 0);
  {
    std::vector<int32_t> next(affected.size());
    std::vector<size_t> walking;  // lists whose next link is to be read, ascending
    for (size_t i = 0; i < affected.size(); ++i) {
      next[i] = record(affected[i]).FirstUser;
      walking.push_back(i);
    }
    std::vector<int64_t> wanted;
    while (true) {
      std::erase_if(walking, [&](size_t i) {
        return next[i] < 1 || next[i] > links.RecordCount() || lengths[i] >= kMaxChain;
      });
      if (walking.empty()) break;
      wanted.clear();
      for (size_t i : walking) wanted.push_back(next[i] - 1);
      const std::vector<TRegistryUserRecord> step = links.ReadScattered(wanted);
      for (size_t k = 0; k < step.size(); ++k) {
        found.emplace_back(walking[k], step[k].User);
        ++lengths[walking[k]];
        next[walking[k]] = step[k].Next;
      }
    }
  }
  // Each list's links together, in the order they were walked.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<int32_t> listed;
  auto link = found.begin();
  for (size_t i = 0; i < affected.size(); ++i) {
    const int32_t p = affected[i];
    const TRegistryMemberRecord r = record(p);
    listed.clear();
    for (; link != found.end() && link->first == i; ++link) listed.push_back(link->second);
    if (listed.size() >= kMaxChain) {
      whole = true;
      return {};
    }
    named.clear();
    int64_t templates = 0;
    const auto from = std::lower_bound(byMember.begin(), byMember.end(), std::pair{p, INT32_MIN});
    for (auto it = from; it != byMember.end() && it->first == p; ++it) {
      if (it->second == 0)
        ++templates;
      else
        named.push_back(it->second);
    }
    taken.assign(named.size(), false);
    // A user the session did not touch names the member as it did, though
    // no use of it was gathered.
    int64_t unmatched = 0, dropped = 0;
    KeepListed(listed, named, taken, kept, unmatched, dropped, isLive,
               [&](int32_t u) { return !isTouched(u) || unseen(u); });
    const int64_t linked = LinkUntaken(named, taken, kept);
    const int64_t useCount =
        std::min<int64_t>(static_cast<int64_t>(named.size()) + templates + unmatched, INT32_MAX);
    if (useCount == r.UseCount && dropped == 0 && linked == 0) continue;
    changes.push_back({p, static_cast<int32_t>(useCount), kept});
    added += linked + std::max<int64_t>(0, useCount - r.UseCount - linked);
    removed += dropped + std::max<int64_t>(0, int64_t{r.UseCount} - useCount - dropped);
  }
  // The files open once for all the changes, and the members left unused
  // (a chunk of additions cut off) deleted together.
  TRegistryFiles files(registry);
  registry->SetMembersUsers(changes);
  return ChangedUses(registry->Name(), added, removed);
}

}  // namespace kv
