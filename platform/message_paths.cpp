/*
 * Turns both kinds of slash into the system's separator first, so that a folder is split off alike
 * for either spelling.
 */
#include "platform/message_paths.h"

#include <filesystem>

namespace kv {

namespace {
constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
}  // namespace

std::string PathForMessage(const std::string& stored) {
  std::string shown = stored;
  for (char& c : shown)
    if (c == '\\' || c == '/') c = kSeparator;
  return shown;
}

std::string FolderForMessage(const std::string& stored) {
  const std::string shown = PathForMessage(stored);
  const size_t last = shown.find_last_of(kSeparator);
  if (last == std::string::npos) return {};
  // A separator at the very front is kept: "\a.dat" gives "/" here, not "".
  return last == 0 ? shown.substr(0, 1) : shown.substr(0, last);
}

}  // namespace kv
