#pragma once
// The users of registry members against the element records that name them,
// set right after an interrupted session. A title counts its element as a
// user once the record names the member, a new comment counts it as the
// member is added or found (only the elements naming a comment use it), and
// a deleted element lets its members go after its record changed
// (element_info.cpp, element_state.cpp): a kill in between leaves an element
// not yet counted by the title it names, a comment counting an element that
// does not name it, or a deleted element still counted. All are found from
// the element records and one read of the registry's member and user files,
// and set right through the registry.
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class IRegistry;

struct TNamedMembers {
  IRegistry* Registry = nullptr;
  const char* Kind = "";  // in the lines: "text", "comment"
  // Named[e]: the member element e names (0: none; -1: e is deleted).
  std::vector<int32_t> Named;
  // Every user of the registry is an element naming a member (comments):
  // a listed user that does not name the member is let go too.
  bool OnlyNamingUsers = false;
};

// Sets right the users of the registry's members; the lines say what was
// changed (none: nothing was wrong). Elements that name a deleted member are
// returned in `dangling`, for the caller to clear.
std::vector<std::string> RecountMemberUsers(const TNamedMembers& members, std::vector<int32_t>& dangling);

}  // namespace kv
