#include "collection/refused_journals.h"

#include <cerrno>
#include <cstdio>

#include "foundation/text_utils.h"
#include "platform/file_handle.h"
#include "platform/inside_folder.h"
#include "platform/paths.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// The collection's own folders whose entries are looked at: small ones,
// which the opening and its recoveries write into. The filespace
// (elements) is the repair's to check, slot by slot.
constexpr const char* kOwnFolders[] = {"", "info", "registry", "translat", "phonetic", "stats", "reports", "subsets", "tasks"};

// The journals and markers in info (in upper case), and the extension of
// the registries' name index journals.
constexpr const char* kInfoJournals[] = {"REPAIR.UND", "REPAIR.UNDO", "REPAIR.JNL", "REPAIR.PTR",
                                        "COUNTS.RUN", "SESSION.JNL", "SESSION.RUN", "CONTENTS.JNL"};

bool IsJournal(const std::string& folder, const fs::path& name) {
  const std::string upper = UpperCaseAscii(name.string());
  if (UpperCaseAscii(name.extension().string()) == ".PJN") return true;
  if (UpperCaseAscii(folder) != "INFO") return false;
  for (const char* journal : kInfoJournals)
    if (upper == journal) return true;
  return false;
}

}  // namespace

std::string SetAsideJournal(const TRefusedJournal& refused, bool readOnly) {
  const fs::path& journal = refused.Journal();
  if (readOnly) return std::string(refused.what()) + "; it is set aside when the collection is opened with write access";
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(journal, ec))) return refused.what();
  fs::path aside = journal;
  aside += ".refused";
  // The journal (or the link in its place) itself is renamed: nothing is
  // opened through it.
  if (std::rename(journal.c_str(), aside.c_str()) != 0) throw TFileError("set aside", journal, errno);
  SyncFolder(journal.parent_path());
  return std::string(refused.what()) + "; it was set aside as " + aside.string();
}

std::vector<TLinkOut> CollectionLinksOut(const fs::path& folder) {
  std::vector<TLinkOut> links;
  const TInsideFolder inside(folder);
  for (const char* own : kOwnFolders) {
    std::error_code ec;
    const fs::path place = *own ? ResolveCaseInsensitive(folder / own) : folder;
    // A folder that is itself a link out is named among the entries of the
    // collection folder.
    if (*own && fs::is_symlink(place, ec) && !inside.Refusal(place).empty()) continue;
    for (fs::directory_iterator it(place, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typed;
      // One set aside is never opened again.
      if (!it->is_symlink(typed) || UpperCaseAscii(it->path().extension().string()) == ".REFUSED") continue;
      if (std::string why = inside.Refusal(it->path()); !why.empty())
        links.push_back({it->path(), std::move(why), IsJournal(own, it->path().filename())});
    }
  }
  return links;
}

std::vector<std::string> RefuseLinksOut(const fs::path& folder, bool readOnly) {
  std::vector<std::string> lines;
  for (const TLinkOut& link : CollectionLinksOut(folder)) {
    if (link.Journal)
      lines.push_back(SetAsideJournal(TRefusedJournal(link.Path, link.Why), readOnly));
    else
      lines.push_back(link.Why + ": nothing is written through it, and the collection is opened read-only while it is "
                      "there");
  }
  return lines;
}

}  // namespace kv
