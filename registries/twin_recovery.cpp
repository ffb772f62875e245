/*
 * Restores missing user links between two registries whose members refer to each other by
 * position. One pass walks a registry and makes sure each twin it names lists it as a user;
 * recovery runs that pass in both directions under one progress box and one report.
 */
#include "registries/twin_recovery.h"

#include <algorithm>
#include <vector>

#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "registries/phonetic_registries.h"
#include "registries/registry.h"

namespace kv {

bool CheckTwinAssociations(TRegistry& registry, TRegistry& twin, int64_t base, TProgressBox& box) {
  std::vector<int32_t> users, twinUsers;
  const int32_t highest = registry.HighestPosition();
  for (int32_t p = 1; p <= highest; ++p) {
    // Polled before the deleted check, so stretches of deleted members still advance the progress
    // and can be cancelled.
    if (p % 10 == 0) {
      box.ShowDone(base + p);
      if (box.Break()) return false;
    }
    if (registry.IsMemberDeleted(p)) continue;
    registry.GetNoOfUser(p, users, false);
    const int32_t slot = registry.GetMemberSlot(p);
    if (slot != 0)
      users.push_back(slot);
    else
      box.AddMessage("Warning! No association for " + registry.DescribeMember(p), false);
    for (int32_t q : users) {
      // Read afresh for each q, so a slot that is also among the users finds the link just added
      // and is not linked twice.
      twin.GetNoOfUser(q, twinUsers, false);
      if (std::find(twinUsers.begin(), twinUsers.end(), p) != twinUsers.end()) continue;
      int32_t member = q;
      twin.AddMemberUser(member, p);
      box.AddMessage("Cannot find " + registry.DescribeMember(p) + " among users of " + twin.DescribeMember(q),
                     true);
    }
  }
  return true;
}

void RecoverTwinRegistries(TTwinRegistries& twins, int first) {
  TRegistry& words = twins.WordRegistry();
  TRegistry& transcriptions = twins.TranscriptionRegistry();
  TRegistry& one = first == 2 ? transcriptions : words;
  TRegistry& other = first == 2 ? words : transcriptions;
  const bool report = OpenReportFile("rectwin", false);
  {
    TProgressBox box;
    box.Start("Recovering twin registry", int64_t{one.HighestPosition()} + other.HighestPosition());
    try {
      // The second pass runs only if the first was not cancelled. Its base continues the count:
      // with 30 and 20 positions the total is 50 and the second pass covers 31 to 50.
      if (CheckTwinAssociations(one, other, 0, box)) CheckTwinAssociations(other, one, one.HighestPosition(), box);
    } catch (const std::exception& e) {
      ShowExceptionError("Error recovering twin registry", e);
    }
    box.Finish();
  }
  if (report) CloseReportFile(true);
}

}  // namespace kv
