// Titles the program made up: the default title, the marks of new and copied
// elements, and the outline numbers of folders.
#include <cctype>

#include "collection/database.h"

namespace kv {

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Every "[...]" of the title, brackets included, one after the other.
std::string BracketedParts(const std::string& title) {
  std::string parts;
  for (size_t open = title.find('['); open != std::string::npos; open = title.find('[', open + 1)) {
    const size_t close = title.find(']', open);
    if (close == std::string::npos) break;
    parts += title.substr(open, close - open + 1);
    open = close;
  }
  return parts;
}

bool IsOutlineNumber(const std::string& parts) {
  if (parts.size() <= 2 || parts == "[...]") return false;
  for (char c : parts)
    if (c != '.' && c != '[' && c != ']' && !std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

bool TDatabase::IsGeneratedTitle(int32_t element, const std::string& title) {
  if (title.empty()) return false;
  if (title == GetDefaultTitle(element, CollectionName)) return true;
  if (Contains(title, "Leftover:") && title.front() != '[') return true;
  return IsOutlineNumber(BracketedParts(title));
}

bool TDatabase::HasDispensableTitle(int32_t element, const std::string& title) {
  for (const char* mark : {"Template:", "Duplicate:", "Leftover:", "New:", "Child:", "(untitled)"})
    if (Contains(title, mark)) return true;
  if (title.empty()) return true;
  if (title.size() >= 2 && title[0] == '#' && std::isdigit(static_cast<unsigned char>(title[1]))) return true;
  return IsGeneratedTitle(element, title);
}

}  // namespace kv
