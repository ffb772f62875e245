// The users of a member: use counts and the chains of user links in the
// .lst file, walked, extended, cut and merged.
#include "registries/registry.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "collection/collection_view.h"
#include "collection/database.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"
#include "registries/registry_detail.h"

namespace kv {

namespace fs = std::filesystem;
using namespace registry_detail;

// ---------------------------------------------------------------- users

int32_t TRegistry::GetUseCount(int32_t position) {
  if (IsInvalidPosition(position)) return 0;
  try {
    TRegistryMemberRecord r;
    GetMemberRecord(position, r);
    // A record whose TextOffset is 0 belongs to a deleted member, so whatever count it still holds
    // is not reported.
    return r.TextOffset == 0 ? 0 : r.UseCount;
  } catch (const std::exception&) {
    ReportAccessError("Cannot detect reference count for item " + std::to_string(position));
    return 0;
  }
}

void TRegistry::AddMemberUser(int32_t& position, int32_t user) {
  if (IsInvalidPosition(position)) return;
  TFilesBracket files(*this);
  InsertMemberUser(position, user);
}

// Both the position and the record may change here. Resolving a redirection can move the position
// to another member, and a deleted member sets it to 0, so the first value is kept in asked for
// the error message.
void TRegistry::InsertMemberUser(int32_t& position, int32_t user) {
  const int32_t asked = position;
  try {
    TRegistryMemberRecord r;
    if (!ReadUsedMember(position, user, r, "Warning! Use increment requested for a deleted member")) return;
    // CountUser puts the new link into the .lst file before the record that names it is written.
    // An interruption between the two leaves a link nobody refers to, not a record pointing at a
    // link that was never stored.
    CountUser(r, user);
    WriteRecord(position, r);
  } catch (const std::exception& e) {
    StepFailed("Cannot add member user " + std::to_string(user) + " at position " + std::to_string(asked), e);
  }
}

bool TRegistry::ReadResolvedRecord(int32_t& position, int32_t user, TRegistryMemberRecord& record) {
  return position > 0 && FollowRedirection(position, user, record);
}

bool TRegistry::ReadUsedMember(int32_t& position, int32_t user, TRegistryMemberRecord& record, const char* warning) {
  if (!ReadResolvedRecord(position, user, record)) return false;
  if (record.TextOffset != 0) return true;
  ShowInformation(std::string(warning) + kCrlf + "   Registry: " + RegistryKindName(kind_) + kCrlf +
                  "   Posit: " + std::to_string(position) + kCrlf +
                  "   Used by: " + CollectionViewSeam->ElementCaption(user));
  // Zero tells the callers further up that no usable member stands here. AddIndexUser passes it on
  // as its own result.
  position = 0;
  return false;
}

void TRegistry::CountUser(TRegistryMemberRecord& record, int32_t user) {
  record.UseCount = AddedUseCount(record.UseCount, 1);
  // The count has already gone up, so a member's chain stops growing one short of MaxListedUsers.
  // With a limit of 100, the 99th user would still get a link and the 100th would only be counted.
  // A user of 0 or less is also counted without a link, so the count may exceed the length of the
  // chain.
  if (user > 0 && record.UseCount < MaxListedUsers) {
    TRegistryUserRecord link{user, record.FirstUser};
    char buf[8];
    std::memcpy(buf, &link, 8);
    // After a whole number of links, even in a file cut inside one.
    const int64_t number = lstFile_.Size() / 8 + 1;
    // Links are numbered from 1, which leaves 0 free to mean the end of a chain; link n stands at
    // byte (n - 1) * 8. In a file of 20 bytes the number is 20 / 8 + 1 = 3, and the write at byte
    // 16 covers the 4 stray bytes.
    lstFile_.Write((number - 1) * 8, buf, 8);
    // The new link already points at the old head, so a chain runs from the newest user to the
    // oldest and adding never has to walk it.
    record.FirstUser = static_cast<int32_t>(number);
  }
}

int32_t TRegistry::AddIndexUser(int32_t index, int32_t user) {
  if (current_ != 0) ShowError("SubsetNo<>0 at AddIndexUser");
  int32_t p = PositionAtIndex(index);
  if (user != 0 && p != 0) AddMemberUser(p, user);
  // Adding the user may have redirected p or set it to 0, so the caller gets the position that
  // really holds the member.
  return p;
}

void TRegistry::RemoveMemberUser(int32_t& position, int32_t& user) {
  if (position == 0) return;
  if (kind_ == rkComment && position > highest_) return;
  if (IsInvalidPosition(position)) return;
  TFilesBracket files(*this);
  DeleteMemberUser(position, user);
}

void TRegistry::DeleteMemberUser(int32_t& position, int32_t& user) {
  const int32_t asked = position;
  try {
    TRegistryMemberRecord r;
    if (!ReadUsedMember(position, user, r, "Warning! Removing a reference to a deleted registry member")) return;
    // A count already at 0 stays there and takes the same path as the loss of the last user.
    if (r.UseCount > 0) --r.UseCount;
    if (r.UseCount == 0) {
      r.FirstUser = 0;
      if (UnusedMemberRule() == TUnusedMember::Deleted) {
        // While additions are held the record naming the member is still
        // on the disk: it goes once the batch's records are written.
        if (additionsHeld_) {
          // The record is stored with no users, and its position waits in unusedHeld_ for the
          // later deletion.
          WriteRecord(position, r);
          unusedHeld_.push_back(position);
        } else {
          DeleteWithLastUse(position, r);
        }
        return;
      }
      WriteRecord(position, r);
      // The zero count is on the disk before the question is put, so a refusal leaves a consistent
      // member without users. Kinds that are kept get a no without any question.
      if (AskDeleteUnused(position)) DeleteMember(position, false);
      return;
    }
    // The count falls before a link further down the chain goes: a crash
    // between leaves a chain listing one user more than the count, which
    // the opening after the interrupted session sets right
    // (collection/member_use_recount.h); never a count above its users.
    int32_t unlinkAfter = 0, next = 0;  // the link before the user's, and the one after
    if (r.FirstUser > 0 && user > 0) {
      // The same bound as listing: a damaged (circular) chain ends the walk.
      int32_t previous = 0, link = r.FirstUser;
      // Only the first link found for the user is taken out, so a user linked twice loses the
      // newer one. If no link matches, as for a user counted past the listing limit, the count
      // still falls and the chain stays as it is.
      for (int steps = 0; link >= 1 && steps < kMaxUserLinks; ++steps) {
        TRegistryUserRecord u;
        if (!ReadUserLink(link, u)) break;
        if (u.User == user) {
          // At the head the record itself takes over the next link and no link needs rewriting. In
          // a chain of links 7, 5, 2, removing link 7 makes FirstUser 5, while removing link 5
          // gives unlinkAfter 7 and next 2.
          if (previous == 0) r.FirstUser = u.Next;
          unlinkAfter = previous;
          next = u.Next;
          break;
        }
        previous = link;
        link = u.Next;
        if (steps + 1 == kMaxUserLinks) ShowError("Circular user list at " + DescribeMember(position));
      }
    }
    WriteRecord(position, r);
    if (unlinkAfter != 0) {
      TRegistryUserRecord prev;
      char buf[8];
      // The link is read back first because its User must survive; only Next changes.
      lstFile_.Read(static_cast<int64_t>(unlinkAfter - 1) * 8, buf, 8);
      std::memcpy(&prev, buf, 8);
      prev.Next = next;
      std::memcpy(buf, &prev, 8);
      lstFile_.Write(static_cast<int64_t>(unlinkAfter - 1) * 8, buf, 8);
    }
  } catch (const std::exception& e) {
    StepFailed("Cannot remove member user " + std::to_string(user) + " from position " + std::to_string(asked), e);
  }
}

// Decides by kind what happens to a member that has lost its last user. Deleted kinds go at once
// or with the held batch, while AskDeleteUnused settles the other two.
TRegistry::TUnusedMember TRegistry::UnusedMemberRule() const {
  switch (kind_) {
    case rkText: case rkLexicon: case rkTranslation: case rkPhoneticWord: case rkPhoneticTranscription:
    case rkComment:
      return TUnusedMember::Deleted;
    case rkTemplate: case rkCategory: case rkTasklist:
      return TUnusedMember::Kept;
    case rkNone: case rkFont: case rkImage: case rkSound: case rkVideo: case rkScript: case rkProgram: case rkOLE:
      return TUnusedMember::Asked;
  }
  return TUnusedMember::Asked;
}

bool TRegistry::AskDeleteUnused(int32_t position) {
  switch (UnusedMemberRule()) {
    case TUnusedMember::Deleted: return true;
    case TUnusedMember::Kept: return false;
    case TUnusedMember::Asked: break;
  }
  // In unattended runs nobody can answer a box, so the member is removed without asking.
  if (UnattendedRegistryAdd) return true;
  try {
    std::string title;
    int32_t p = position;
    GetMemberTitle(p, title);
    return AskYesNo("Remove unused member from " + stem_ + " registry?" + kCrlf + "Member=" + title) == mrYes;
  } catch (const std::exception&) {
    ShowError("Cannot assert deletability " + DescribeMember(position));
    // If the title cannot be read, the user cannot be asked properly, and the member stays.
    return false;
  }
}

// Replaces the whole chain of a member instead of editing it; the old links stay in the file but
// are no longer referred to. Deleted and redirected records are left untouched.
void TRegistry::SetMemberUsers(int32_t position, int32_t useCount, const std::vector<int32_t>& users,
                               TLeftWithoutUsers left) {
  if (IsInvalidPosition(position)) return;
  try {
    TFilesBracket files(*this);
    TRegistryMemberRecord r;
    ReadRecord(position, r);
    if (r.TextOffset == 0 || r.Redirected != 0) return;
    // The new links go to the end of the user file before the record names
    // them, in one write: a kill between leaves the old chain whole.
    const size_t n = std::min(users.size(), static_cast<size_t>(MaxListedUsers - 1));
    std::vector<char> chain(n * 8);
    const int64_t end = lstFile_.Size();
    int32_t head = 0;
    for (size_t i = 0; i < n; ++i) {
      const TRegistryUserRecord link{users[i], head};
      std::memcpy(chain.data() + i * 8, &link, 8);
      // Each link points at the one before it, so the last user becomes the head. With end at 80,
      // the first link is number 88 / 8 = 11 with Next 0, and the second is 12 with Next 11.
      // CollectUsers reverses the chain and so returns the users in the order given here.
      head = static_cast<int32_t>((end + static_cast<int64_t>(i + 1) * 8) / 8);
    }
    if (n > 0) lstFile_.Append(chain.data(), chain.size());
    // The count is raised where needed so that it is never below the number of links just written.
    r.UseCount = std::max(useCount, static_cast<int32_t>(n));
    r.FirstUser = head;
    if (r.UseCount == 0 && left == TLeftWithoutUsers::GoesAsItsKindLets &&
        UnusedMemberRule() == TUnusedMember::Deleted && FullAccess())
      DeleteWithLastUse(position, r);
    else
      WriteRecord(position, r);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set the users of " + DescribeMember(position), e);
  }
}

// Moves a user from the member at position to the one named newText and returns the new position,
// or 0 when the text is empty and the user is merely released.
int32_t TRegistry::ReassignUser(int32_t position, const std::string& newText, int32_t user) {
  const std::string text = TrimMemberName(newText);
  if (position == 0 && text.empty()) return 0;
  const int saved = current_;
  SetSubset(0);
  int32_t result = 0;
  {
    TFilesBracket files(*this);
    if (position > 0 && text.empty()) {
      RemoveMemberUser(position, user);
    } else if (position > 0) {
      std::string name;
      int32_t p = position;
      GetMemberName(p, name);
      // An unchanged name keeps the member, its count and its link. Removing and adding again
      // could delete a member whose only user this is.
      if (name == text && p != 0) {
        result = p;
      } else {
        RemoveMemberUser(position, user);
        result = AddItem(text, user);
      }
    } else {
      result = AddItem(text, user);
    }
  }
  // The value 255 is not restored; the registry then stays in subset 0.
  if (saved != 255) SetSubset(saved);
  return result;
}

void TRegistry::CollectUsers(int32_t position, const TRegistryMemberRecord& record, TQueue& users,
                             bool showProgress) {
  // Walking newest to oldest and putting each user first leaves the users
  // oldest first, each at the place of its oldest link.
  int32_t link = record.FirstUser;
  int read = 0;
  while (link >= 1 && users.Count() < MaxListedUsers) {
    // The queue's size alone cannot end a circular chain, since a user met again need not make it
    // longer; hence the separate count of links read.
    if (++read > kMaxUserLinks) {
      ShowError("Circular user list at " + DescribeMember(position));
      break;
    }
    TRegistryUserRecord u;
    if (!ReadUserLink(link, u)) break;
    // A link that stands in for a lost one lists no user.
    if (u.User > 0) users.PutFirst(u.User);
    link = u.Next;
    if (showProgress && read % 80 == 0) {
      ProgressBox->ShowDone(std::min<int64_t>(read, ProgressBox->Total()));
      // Breaking off keeps the users found so far, which are the newest ones.
      if (ProgressBox->Break()) break;
    }
  }
}

void TRegistry::GetNoOfUser(int32_t position, TQueue& users, bool showProgress) {
  users.Clear();
  if (position == 0 || IsInvalidPosition(position)) return;
  if (showProgress && ProgressBox == nullptr) {
    ShowError("ProgressBox=nil at TRegistry.GetNoOfUser");
    showProgress = false;
  }
  // Translation members stand at the positions of the texts they translate.
  if (kind_ == rkTranslation && Database != nullptr && Database->Registries.TextRegistry) {
    // If the text registry is not a TRegistry, the member's own chain is read below.
    if (auto* texts = dynamic_cast<TRegistry*>(Database->Registries.TextRegistry.get())) {
      texts->GetNoOfUser(position, users, showProgress);
      return;
    }
  }
  try {
    TFilesBracket files(*this);
    TRegistryMemberRecord r;
    ReadRecord(position, r);
    CollectUsers(position, r, users, showProgress);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get topic list for " + DescribeMember(position), e);
  }
}

void TRegistry::GetNoOfUser(int32_t position, std::vector<int32_t>& users, bool showProgress) {
  // The queue is created on first use and kept for later calls; each call clears it before filling
  // it.
  if (!userScratch_) userScratch_ = std::make_unique<TQueue>("", false);
  TQueue& queue = *userScratch_;
  GetNoOfUser(position, queue, showProgress);
  users.resize(static_cast<size_t>(queue.Count()));
  for (int32_t i = 1; i <= queue.Count(); ++i) users[static_cast<size_t>(i - 1)] = queue.GetItem(i);
}

void TRegistry::ListUsers(int32_t position, std::vector<std::pair<std::string, int32_t>>& lines, bool showProgress) {
  lines.clear();
  try {
    std::unique_ptr<TProgressBox> box;
    const int32_t n = std::min(GetUseCount(position), MaxListedUsers);
    if (showProgress && n >= 30) {
      box = std::make_unique<TProgressBox>();
      // The total gives one share to reading the chain and four to fetching titles. For 100 users
      // it is 500, and at the 20th title the box shows 100 + 4 * 20 = 180.
      box->Start("Collecting elements", 5 * static_cast<int64_t>(n));
    }
    const bool progress = box != nullptr;
    TQueue users("", false);
    GetNoOfUser(position, users, progress);
    IRegistry* texts = Database != nullptr ? Database->Registries.TextRegistry.get() : nullptr;
    for (int32_t i = 1; i <= users.Count(); ++i) {
      if (progress && i % 20 == 0) {
        box->ShowDone(std::min<int64_t>(n + 4 * static_cast<int64_t>(i), 5 * static_cast<int64_t>(n)));
        if (box->Break()) break;
      }
      const int32_t u = users.GetItem(i);
      if (kind_ == rkLexicon) {
        // The lexicon's users are texts.
        std::string title;
        int32_t p = u;
        if (texts != nullptr) texts->GetMemberTitle(p, title);
        // An empty title alone does not mark a text as deleted; one that still exists is listed
        // with a blank title.
        if (title.empty() && (texts == nullptr || texts->IsMemberDeleted(u))) title = "#deleted#";
        lines.emplace_back("#" + std::to_string(u) + ": " + title, u);
      } else {
        lines.emplace_back(CollectionViewSeam->ElementTitle(u), u);
      }
    }
  } catch (const std::exception&) {
    ReportAccessError("Cannot enumerate over registry topics at " + DescribeMember(position));
  }
}

int32_t TRegistry::GetFirstUser(int32_t position, bool& onlyUser) {
  onlyUser = false;
  if (position == 0) return 0;
  try {
    TRegistryMemberRecord r;
    if (!GetMemberRecord(position, r)) return 0;
    // This goes by the count, not the chain, so it is also true for a member with no users at all.
    onlyUser = r.UseCount < 2;
    if (r.FirstUser == 0) return 0;
    TFilesBracket files(*this);
    int32_t link = r.FirstUser, last = 0;
    for (int steps = 0; link >= 1 && steps < kMaxUserLinks; ++steps) {
      TRegistryUserRecord u;
      if (!ReadUserLink(link, u)) break;
      link = u.Next;
      if (u.User <= 0) continue;  // stands in for a lost link
      // The newest live user wins. If all are dead, the oldest one read is returned after the
      // loop, and 0 if no link named a user.
      if (!IsDeadUser(u.User)) return u.User;
      last = u.User;
    }
    return last;
  } catch (const std::exception&) {
    ReportAccessError("Cannot get first element");
    return 0;
  }
}

bool TRegistry::IsDeadUser(int32_t user) {
  if (kind_ == rkPhoneticWord || kind_ == rkPhoneticTranscription) return false;
  if (kind_ == rkLexicon) {
    // The lexicon's users are text members.
    IRegistry* texts = Database != nullptr ? Database->Registries.TextRegistry.get() : nullptr;
    // Without a text registry every user counts as dead.
    return texts == nullptr || texts->IsMemberDeleted(user);
  }
  return CollectionViewSeam->IsDeleted(user);
}

// Joins two chains by hanging the first behind the tail of the second, so only one link is
// rewritten. With head1 at 4 and a second chain 9, 6, link 6 gets Next 4 and the result is 9. Use
// counts are not touched here.
int32_t TRegistry::MergeUserLists(int32_t head1, int32_t head2) {
  if (head1 == 0) return head2;
  if (head2 == 0) return head1;
  try {
    TFilesBracket files(*this);
    int32_t link = head2;
    TRegistryUserRecord u{};
    char buf[8];
    for (int steps = 0; steps < MaxListedUsers; ++steps) {
      if (!ReadUserLink(link, u)) return head1;  // the second chain is lost
      if (u.Next < 1) break;
      link = u.Next;
    }
    u.Next = head1;
    std::memcpy(buf, &u, 8);
    lstFile_.Write(static_cast<int64_t>(link - 1) * 8, buf, 8);
    return head2;
  } catch (const std::exception& e) {
    ShowExceptionError("Error merging user lists", e);
    return head2;
  }
}

}  // namespace kv
