#pragma once
// The users of registry members against what names them, set right after an
// interrupted session. An element's record names a title, a comment and a
// template; its component data names texts, fonts, images, sounds, videos,
// scripts, programs, OLE objects, a background image, a category and a
// tasklist; a template's component data counts the template as a user 0 of
// what it names (counted, never listed). A change names the new member
// before the member counts the element and lets the old one go after, so a
// kill in between leaves a use not counted or a user no longer naming its
// member; an older order, a removal cut off between the count and the link,
// or a deletion cut off between its steps leave the rest. All of it is found
// from the uses gathered in one pass over the element records and the
// component store (element_member_uses.h) and one read of each registry's
// member and user files, and set right member by member through the registry.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "collection/registry_services.h"

namespace kv {

// One use of a member: by a live element, or by a template's components
// (user 0).
struct TMemberUse {
  int32_t Member = 0;
  int32_t User = 0;
  // Named in the element record (title, comment, template), not in
  // component data.
  bool InRecord = false;
};

struct TRegistryUses {
  IRegistry* Registry = nullptr;
  std::vector<TMemberUse> Uses;
  // Elements that may use members beyond Uses: a task's description is a
  // text member named in its tasklist's files, which the recount does not
  // read. Their links stay (sorted).
  std::vector<int32_t> Unseen;
};

// What a position beyond the member file in an element's record is: a
// damaged registry, or, after a session cut off, a new member named before
// its record was written (a change names the new member first).
enum class TBeyondMembers { Damage, CutOffAddition };

// Sets right the use counts and user lists of the registry's live members;
// `live[e]` tells whether element e lives. Each use's Member becomes the
// member it lands on (a merged member's survivor), 0 when that member is
// deleted (or, for CutOffAddition, a record's use lies beyond the member
// file), for the caller to set right in the record, or -1 when it cannot be
// told (a position beyond the member file, merges that cannot be followed:
// a damaged registry, left alone for the repair). A member left without a
// use goes or stays as `left` says. A registry without its member file is
// left as it is. The lines say what was changed (none: nothing was wrong).
std::vector<std::string> RecountMemberUsers(TRegistryUses& uses, const std::vector<bool>& live,
                                            TBeyondMembers beyond = TBeyondMembers::Damage,
                                            TLeftWithoutUsers left = TLeftWithoutUsers::GoesAsItsKindLets);

// The same for the members a session cut off may have left wrong: those
// its touched elements name (uses.Uses: the uses of the touched elements
// and of the templates) and those in `released` (named before a change,
// which may still count the element). Users outside `touched` (ascending)
// are taken as they are listed: nothing changed them. A member whose users
// are not all listed (more than the list holds) cannot be recounted so:
// then nothing is changed and `whole` is set, for the recount of the whole
// registry.
// `live(e)` tells whether element e lives; it is asked of listed users
// only. A record's use beyond the member file is a cut-off addition
// (TBeyondMembers::CutOffAddition).
std::vector<std::string> RecountTouchedMemberUsers(TRegistryUses& uses, const std::vector<int32_t>& released,
                                                   const std::vector<int32_t>& touched,
                                                   const std::function<bool(int32_t)>& live, bool& whole);

}  // namespace kv
