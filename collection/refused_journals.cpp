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

std::vector<TOwnFolder> ListOwnFolders(const fs::path& folder) {
  std::vector<TOwnFolder> listed;
  // Room for all, so that the collection folder's entries stay where they are.
  listed.reserve(std::size(kOwnFolders));
  const auto list = [&listed](std::string name, fs::path path) {
    TOwnFolder& own = listed.emplace_back(TOwnFolder{std::move(name), std::move(path), {}, false});
    std::error_code ec;
    fs::directory_iterator it(own.Path, ec), end;
    for (; !ec && it != end; it.increment(ec)) own.Entries.push_back(*it);
    own.ListedWhole = !ec;
  };
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return listed;
  list("", folder);
  const TInsideFolder inside(folder);
  // The others are found among the collection folder's entries: the exact
  // name, else the first in name order equal but for case (as
  // ResolveCaseInsensitive finds it), so that one missing costs nothing.
  const std::vector<fs::directory_entry>& top = listed.front().Entries;
  for (const char* own : kOwnFolders) {
    if (!*own) continue;
    const fs::directory_entry* found = nullptr;
    for (const fs::directory_entry& entry : top) {
      const std::string name = entry.path().filename().string();
      if (name == own) {
        found = &entry;
        break;
      }
      if (SameButCase(name, own) && (!found || name < found->path().filename().string())) found = &entry;
    }
    if (!found) continue;
    std::error_code typed;
    // A folder that is itself a link out is named among the entries of the
    // collection folder.
    if (found->is_symlink(typed) && !inside.Refusal(found->path()).empty()) continue;
    if (!found->is_directory(typed)) continue;
    list(own, found->path());
  }
  return listed;
}

std::vector<TLinkOut> CollectionLinksOut(const fs::path& folder, const std::vector<TOwnFolder>& listed) {
  std::vector<TLinkOut> links;
  const TInsideFolder inside(folder);
  for (const TOwnFolder& own : listed)
    for (const fs::directory_entry& entry : own.Entries) {
      std::error_code typed;
      // One set aside is never opened again.
      if (!entry.is_symlink(typed) || UpperCaseAscii(entry.path().extension().string()) == ".REFUSED") continue;
      if (std::string why = inside.Refusal(entry.path()); !why.empty())
        links.push_back({entry.path(), std::move(why), IsJournal(own.Name, entry.path().filename())});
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
