#pragma once
// The journals and markers a command cut off leaves for the next opening
// (the repair's undo and switch, the tree's journal and held counts, the
// session's journal and marker, the registries' name index journals) tell
// that opening which files to write, move, replace or delete. A collection
// may come from anyone: a journal that names a file outside the collection
// folder (resolved by platform/inside_folder.h), that is itself a symbolic
// link leading out, or whose counts no collection of its size can hold is
// not followed. It is set aside, renamed beside itself with ".refused"
// (where the person may look at it and no opening follows it again), the
// opening goes on, and its damage report says what was refused and why. A
// collection opened read-only is never written: the journal stays where it
// is and the line says so.
//
// Any other file of the collection's own folders that is a link leading
// out (its element records linked to a file of the user's) would have the
// opening write through it: such a collection opens read-only, and the
// report names the link.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv {

// A journal that is not followed; the text says which and why. Thrown
// before anything the journal names changed.
class TRefusedJournal : public std::runtime_error {
 public:
  TRefusedJournal(std::filesystem::path journal, const std::string& why)
      : std::runtime_error(journal.string() + " is not followed: " + why), journal_(std::move(journal)) {}
  const std::filesystem::path& Journal() const { return journal_; }

 private:
  std::filesystem::path journal_;
};

// Renames the refused journal aside (nothing when readOnly, or when it is
// gone); the line of the damage report. Throws when it cannot be renamed.
std::string SetAsideJournal(const TRefusedJournal& refused, bool readOnly);

// The collection's own folders (the folder itself, info, registry,
// translat, phonetic, stats, reports, subsets, tasks) that are there, each
// found in the collection folder whatever its case and listed once: the
// opening asks of them whether they can be written and whether any entry
// links out. A folder that is a link out is named among the collection
// folder's entries and not listed.
struct TOwnFolder {
  std::string Name;  // as the program names it; empty: the collection folder
  std::filesystem::path Path;
  std::vector<std::filesystem::directory_entry> Entries;
  bool ListedWhole = false;  // false: the listing failed part way
};
std::vector<TOwnFolder> ListOwnFolders(const std::filesystem::path& folder);

// An entry of the collection's own folders that is a symbolic link leading
// outside the collection folder or to nothing.
struct TLinkOut {
  std::filesystem::path Path;
  std::string Why;
  bool Journal = false;  // a journal or marker: set aside, not kept
};
std::vector<TLinkOut> CollectionLinksOut(const std::filesystem::path& folder, const std::vector<TOwnFolder>& listed);
inline std::vector<TLinkOut> CollectionLinksOut(const std::filesystem::path& folder) {
  return CollectionLinksOut(folder, ListOwnFolders(folder));
}

// At an opening (the collection locked): every link out among the journals
// and markers set aside (left where they are when readOnly), and each other
// link out named; the lines of the damage report.
std::vector<std::string> RefuseLinksOut(const std::filesystem::path& folder, bool readOnly);

}  // namespace kv
