/*
 * Finds the application for a MIME type and turns its desktop entry into an argument list.
 * DefaultApplicationCommand gathers candidate ids from the mimeapps.list files and the MIME
 * caches, then passes them in order to UsableCommand, which locates the entry, reads it with
 * ReadDesktopEntry and expands its Exec line with ExecArguments; the first candidate to pass all
 * of that wins. The order of the XDG folders decides precedence throughout. Environment and files
 * are read anew on each call, so changes count at once.
 */
#include "foundation/desktop_entries.h"

#include <QStandardPaths>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "foundation/shell_words.h"
#include "foundation/text_utils.h"
#include "platform/ini_file.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

const char* const kEntryGroup = "Desktop Entry";

// A string value of an entry: \s \n \t \r \\ stand for their characters.
std::string Unescaped(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // A backslash that ends the value has no partner and is kept; this test also keeps the ++i
    // below inside the string.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    // The pair is consumed together, so an escaped backslash followed by n gives a backslash and
    // an n, not a line break.
    switch (value[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      // An unknown pair keeps its backslash, so an escaped quote in an Exec line is still escaped
      // when SplitShellWords sees it.
      default: out += '\\', out += value[i];
    }
  }
  return out;
}

// Only this exact spelling counts; "True", "1" and a missing key, read as "", are false.
bool IsTrue(const std::string& value) { return value == "true"; }

// The items of a list ("a.desktop;b.desktop;", "/usr/share:/usr/local/share"),
// blanks around them dropped, empty ones skipped.
std::vector<std::string> Split(const std::string& value, char separator) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start < value.size()) {
    size_t end = value.find(separator, start);
    if (end == std::string::npos) end = value.size();
    const size_t first = value.find_first_not_of(" \t", start);
    const size_t last = value.find_last_not_of(" \t", end - 1);
    // In a blank item the search for first runs on past the separator: in "a; ;b" the second item
    // ends at 3 but first is 4, so it is skipped. The same test drops an empty item at the very
    // start, where end - 1 wraps around.
    if (first < end && last != std::string::npos && last >= first) items.push_back(value.substr(first, last - first + 1));
    start = end + 1;
  }
  return items;
}

// An unset variable and an empty one look the same to the callers, which then use the defaults.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// An XDG home folder and its list of further folders; relative paths count
// for nothing.
std::vector<std::string> XdgFolders(const char* homeVar, const char* homeDefault, const char* dirsVar,
                                    const char* dirsDefault) {
  std::vector<std::string> folders;
  std::string home = Env(homeVar);
  if (home.empty() || home[0] != '/') home = Env("HOME") + homeDefault;
  folders.push_back(home);
  std::string dirs = Env(dirsVar);
  if (dirs.empty()) dirs = dirsDefault;
  // Split gives no empty items, so dir[0] exists. The defaults stand in only for an empty
  // variable: a list of nothing but relative paths adds no folder.
  for (const std::string& dir : Split(dirs, ':'))
    if (dir[0] == '/') folders.push_back(dir);
  return folders;
}

// The user's own folder comes first, so an entry there hides one with the same id in the system
// folders.
std::vector<std::string> ApplicationFolders() {
  std::vector<std::string> folders =
      XdgFolders("XDG_DATA_HOME", "/.local/share", "XDG_DATA_DIRS", "/usr/local/share:/usr/share");
  for (std::string& f : folders) f += "/applications";
  return folders;
}

// The mimeapps.list files in the order they count: per folder the current
// desktops' own lists first.
std::vector<std::string> MimeAppsLists() {
  // The desktop names become parts of file names in lower case: "KDE:Plasma" looks for
  // kde-mimeapps.list, then plasma-mimeapps.list, then mimeapps.list in each folder.
  const std::vector<std::string> desktops = Split(LowerCaseAscii(Env("XDG_CURRENT_DESKTOP")), ':');
  std::vector<std::string> folders = XdgFolders("XDG_CONFIG_HOME", "/.config", "XDG_CONFIG_DIRS", "/etc/xdg");
  for (const std::string& f : ApplicationFolders()) folders.push_back(f);
  std::vector<std::string> lists;
  for (const std::string& folder : folders) {
    for (const std::string& d : desktops) lists.push_back(folder + "/" + d + "-mimeapps.list");
    lists.push_back(folder + "/mimeapps.list");
  }
  return lists;
}

// The .desktop file of a desktop id in the first application folder that has it.
std::string FindEntryFile(const std::string& id) {
  // An id is a bare file name; with a slash it could lead out of the application folders.
  if (id.find('/') != std::string::npos || !id.ends_with(".desktop")) return {};
  std::error_code ec;
  for (const std::string& folder : ApplicationFolders())
    if (fs::is_regular_file(folder + "/" + id, ec)) return folder + "/" + id;
  return {};
}

// The command of a usable entry for the file; nullopt when it is not usable.
std::optional<std::vector<std::string>> UsableCommand(const std::string& id, const std::string& file) {
  const std::string path = FindEntryFile(id);
  if (path.empty()) return std::nullopt;
  const std::optional<TDesktopEntry> entry = ReadDesktopEntry(path);
  // FindEntryFile stops at the first folder, so a Hidden entry of the user's disables the id even
  // when a system folder has a visible one.
  if (!entry || !entry->Application || entry->Terminal || entry->Hidden) return std::nullopt;
  std::optional<std::vector<std::string>> command = ExecArguments(*entry, file);
  if (!command || QStandardPaths::findExecutable(QString::fromStdString(command->front())).isEmpty())
    return std::nullopt;
  return command;
}

}  // namespace

std::optional<TDesktopEntry> ReadDesktopEntry(const std::string& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  const TIniFile ini(file);
  if (!ini.ValueExists(kEntryGroup, "Exec")) return std::nullopt;
  TDesktopEntry entry;
  entry.Path = file;
  entry.Name = Unescaped(ini.ReadString(kEntryGroup, "Name", ""));
  entry.Icon = Unescaped(ini.ReadString(kEntryGroup, "Icon", ""));
  // This undoes only the entry's own escapes; the quoting stays in Exec until ExecArguments splits
  // it.
  entry.Exec = Unescaped(ini.ReadString(kEntryGroup, "Exec", ""));
  // An entry of another type is still returned; UsableCommand is what turns it down.
  entry.Application = ini.ReadString(kEntryGroup, "Type", "") == "Application";
  entry.Terminal = IsTrue(ini.ReadString(kEntryGroup, "Terminal", ""));
  entry.Hidden = IsTrue(ini.ReadString(kEntryGroup, "Hidden", ""));
  return entry;
}

std::optional<std::vector<std::string>> ExecArguments(const TDesktopEntry& entry, const std::string& file) {
  // Split before the codes are expanded, so blanks or quotes in the file's name or the entry's
  // Name cannot make further arguments.
  const std::optional<std::vector<std::string>> words = SplitShellWords(entry.Exec);
  if (!words) return std::nullopt;
  std::vector<std::string> arguments;
  bool fileGiven = false;
  // The program is named, never given by a field code (Exec=%f would run the file).
  if (words->empty() || words->front().find('%') != std::string::npos) return std::nullopt;
  for (const std::string& word : *words) {
    // Handled as a whole word because it makes two arguments; inside a longer word %i gives
    // nothing.
    if (word == "%i") {
      if (!entry.Icon.empty()) arguments.insert(arguments.end(), {"--icon", entry.Icon});
      continue;
    }
    std::string out;
    // A lone %d leaves no argument, while "--x=%d" leaves "--x=". %c counts as content even when
    // Name is empty, and then gives an empty argument.
    bool onlyCodes = true;  // a word of codes that expand to nothing goes
    for (size_t i = 0; i < word.size(); ++i) {
      if (word[i] != '%') {
        out += word[i];
        onlyCodes = false;
        continue;
      }
      if (++i == word.size()) return std::nullopt;
      switch (word[i]) {
        // The path goes in as passed for all four codes, without being turned into a URL for %u
        // and %U.
        case 'f': case 'F': case 'u': case 'U':
          out += file;
          fileGiven = true;
          onlyCodes = false;
          break;
        case 'c': out += entry.Name, onlyCodes = false; break;
        case 'k': out += entry.Path, onlyCodes = false; break;
        case '%': out += '%', onlyCodes = false; break;
        case 'i': case 'd': case 'D': case 'n': case 'N': case 'v': case 'm': break;  // nothing to give
        default: return std::nullopt;
      }
    }
    if (!onlyCodes) arguments.push_back(std::move(out));
  }
  if (arguments.front().empty()) return std::nullopt;
  if (!fileGiven) arguments.push_back(file);
  return arguments;
}

std::optional<std::vector<std::string>> DefaultApplicationCommand(const std::string& mimeType,
                                                                   const std::string& file) {
  const std::vector<std::string> lists = MimeAppsLists();
  // All lists are read before a candidate is tried, so a removal also holds against ids that come
  // from the caches read later.
  std::set<std::string> removed;
  std::vector<std::string> defaults, added;
  std::error_code ec;
  for (const std::string& list : lists) {
    if (!fs::is_regular_file(list, ec)) continue;
    const TIniFile ini(list);
    for (const std::string& id : Split(ini.ReadString("Default Applications", mimeType, ""), ';'))
      defaults.push_back(id);
    for (const std::string& id : Split(ini.ReadString("Added Associations", mimeType, ""), ';')) added.push_back(id);
    for (const std::string& id : Split(ini.ReadString("Removed Associations", mimeType, ""), ';'))
      removed.insert(id);
  }
  // Appended after the lists' own associations, so the caches are asked last.
  for (const std::string& folder : ApplicationFolders()) {
    const std::string cache = folder + "/mimeinfo.cache";
    if (!fs::is_regular_file(cache, ec)) continue;
    const TIniFile ini(cache);
    for (const std::string& id : Split(ini.ReadString("MIME Cache", mimeType, ""), ';')) added.push_back(id);
  }
  // Defaults are not checked against removed; that set filters only the added and cached ids.
  for (const std::string& id : defaults)
    if (auto command = UsableCommand(id, file)) return command;
  for (const std::string& id : added)
    if (!removed.count(id))
      if (auto command = UsableCommand(id, file)) return command;
  return std::nullopt;
}

}  // namespace kv
