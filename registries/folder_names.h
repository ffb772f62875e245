#pragma once
// The names in a registry folder, for the registries an opening creates one
// after another: the thirteen of a collection share its registry folder,
// which is listed once for all of them rather than once each. A listing is
// handed out again only while the folder is the same folder with the same
// change time, and that time lay before the listing was taken by more than
// the grain of the file system's times: a name added or removed since then
// changes the time, and none can hide within one grain.
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>

namespace kv {

// Each name in the folder, true for a plain file (not a link, not a
// folder); nothing, with the failure in `ec`, when it cannot be listed.
std::optional<std::unordered_map<std::string, bool>> FolderNames(const std::filesystem::path& folder,
                                                                 std::error_code& ec);

}  // namespace kv
