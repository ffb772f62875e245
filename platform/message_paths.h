#pragma once
// Paths as messages show them. Stored paths keep backslashes (a collection
// may come from Windows); a person reads them with this system's separator.
#include <string>

namespace kv {

// A stored path with the system's separators, the text in its stored form
// ("info\contents.dat" reads "info/contents.dat" here).
std::string PathForMessage(const std::string& stored);
// The folder part of a stored path as PathForMessage shows it; "" for a
// bare name.
std::string FolderForMessage(const std::string& stored);

}  // namespace kv
