#include "collection/missing_pages.h"

#include <algorithm>

#include "collection/registry_services.h"
#include "foundation/text_utils.h"

namespace kv {

std::vector<std::string> MendMissingPages(IRegistry& texts, std::vector<int32_t> members) {
  std::sort(members.begin(), members.end());
  members.erase(std::unique(members.begin(), members.end()), members.end());
  // The files open once for all the members, not once for each look.
  TRegistryFiles files(&texts);
  const int32_t count = texts.CountMemberRecords();
  int64_t mended = 0;
  std::erase_if(members, [count](int32_t p) { return p < 1 || p > count; });
  // The records read together, a run of them at a time: a look after a
  // cut-off import meets tens of thousands of members, few with a page.
  constexpr size_t kRun = 1 << 16;
  std::vector<int32_t> run;
  for (size_t from = 0; from < members.size(); from += kRun) {
    run.assign(members.begin() + static_cast<std::ptrdiff_t>(from),
               members.begin() + static_cast<std::ptrdiff_t>(std::min(members.size(), from + kRun)));
    for (const int32_t position : texts.MembersOfFormat(run, 2)) {
      int32_t p = position;
      std::string file;
      TMemberFileStatus status = mfsNone;
      texts.FindMemberFile(p, 0, file, false, status);
      if (status == mfsPresent) continue;
      texts.SetTextPage(position, 0);
      ++mended;
    }
  }
  if (mended == 0) return {};
  return {"Text members whose page file was missing, made plain texts: " + Num(mended)};
}

std::vector<std::string> MendEveryMissingPage(IRegistry& texts) {
  std::vector<int32_t> members(static_cast<size_t>(std::max(0, texts.CountMemberRecords())));
  for (size_t i = 0; i < members.size(); ++i) members[i] = static_cast<int32_t>(i + 1);
  return MendMissingPages(texts, std::move(members));
}

}  // namespace kv
