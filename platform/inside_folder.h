#pragma once
// Names read from a collection's files (journals, markers, member paths,
// subsets, links) are outside input: a collection may come from anyone.
// Before the program writes, moves, replaces or deletes what such a name
// names, the name is resolved here, inside the folder it belongs to, and
// refused when it leads out of it: an absolute name (of this system or of
// Windows), a ".." part, or a symbolic link on the way whose target lies
// outside the folder or does not exist (opening it to create the file
// would create its target, wherever that is). A link that stays inside is
// followed. Paths the program composes itself (a journal's own name below
// the folder) are checked the same way, since the collection may hold a
// link in their place.
//
// Reading a file a link names outside (a member kept elsewhere) is not
// this helper's business: the readers that allow it say so.
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv {

// A name or path refused because it leads out of its folder; the text says
// which and why.
class TOutsideFolder : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TInsideFolder {
 public:
  // The folder as given (made absolute); its own links are its own.
  explicit TInsideFolder(const std::filesystem::path& folder);

  const std::filesystem::path& Folder() const { return folder_; }

  // A name as a collection stores it (relative, with backslashes or
  // slashes, any letter case) as the path of the file below the folder,
  // found whatever its case (as ResolveCaseInsensitive finds it; each folder
  // is listed once for all the names resolved here, so that a journal of
  // many names that match nothing costs no listing per name). Throws
  // TOutsideFolder.
  std::filesystem::path Resolve(const std::string& stored) const;
  // Throws TOutsideFolder when path does not lie below the folder or leads
  // out of it through a symbolic link.
  void Check(const std::filesystem::path& path) const;
  // Why Check would throw; empty when the path lies inside.
  std::string Refusal(const std::filesystem::path& path) const;

 private:
  // The folder with its links resolved, found on first need.
  const std::filesystem::path& Canonical() const;
  std::filesystem::path FindCase(const std::filesystem::path& relative) const;
  std::filesystem::path folder_;
  mutable std::filesystem::path canonical_;
  // The names of each folder listed so far, by their letters in one case.
  mutable std::map<std::filesystem::path, std::multimap<std::string, std::string>> listed_;
};

// One-off forms of the above.
inline std::filesystem::path ResolveInsideFolder(const std::filesystem::path& folder, const std::string& stored) {
  return TInsideFolder(folder).Resolve(stored);
}
inline void CheckInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path) {
  TInsideFolder(folder).Check(path);
}

}  // namespace kv
