#pragma once
// Applications of the desktop, described by freedesktop.org desktop entries
// (.desktop files): the argument list an entry's Exec line makes for one
// file, and the application the user chose for a type of file. Nothing here
// starts anything; the caller starts the list it gets, without a shell.
#include <optional>
#include <string>
#include <vector>

namespace kv {

// What a launch needs of the group [Desktop Entry]; values unescaped.
struct TDesktopEntry {
  std::string Path;  // the .desktop file
  std::string Name;
  std::string Icon;
  std::string Exec;
  bool Application = false;  // Type=Application
  bool Terminal = false;     // runs inside a terminal window
  bool Hidden = false;       // deleted by the user
};

// nullopt when the file has no [Desktop Entry] group with an Exec line.
std::optional<TDesktopEntry> ReadDesktopEntry(const std::string& file);

// The program and its arguments that the entry's Exec line gives for one
// file: the file is one whole argument wherever a file or URL field code
// stands, and comes last when none does. nullopt for a line with an open
// quote, an unknown field code, or no program named as its first word.
std::optional<std::vector<std::string>> ExecArguments(const TDesktopEntry& entry, const std::string& file);

// The argument list of the application the user's desktop opens the MIME
// type with, for file: the defaults of the mimeapps.list files, then their
// added associations, then the desktop's cache of what each application
// opens, in the order of the XDG folders. Only applications with a window of
// their own count (not those run in a terminal) whose program is installed.
// nullopt when there is none.
std::optional<std::vector<std::string>> DefaultApplicationCommand(const std::string& mimeType,
                                                                   const std::string& file);

}  // namespace kv
