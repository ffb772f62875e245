#pragma once
// Paths as the collection stores them (backslashes, any letter case, texts in
// their stored form; a collection may come from Windows) and as they are on
// this system, and the program's own folder.
#include <filesystem>
#include <string>

namespace kv {

// Backslashes become '/', and the text becomes UTF-8 (the names on disk).
// A drive letter stays as it is: see IsWindowsAbsolute. The front of an
// absolute path that exists here as written keeps its backslashes: they are
// letters of this system's names (a collection folder named "a\b" joined
// with a stored "info\x.dat"); only the stored rest is converted.
std::string NativePath(const std::string& stored);
// The other way: '/' becomes a backslash, the text its stored form.
std::string StoredPath(const std::filesystem::path& native);

// "C:\...", "C:..." or "\\server\share\...": a path that names a Windows
// drive or share and cannot exist here. Callers report it rather than look.
bool IsWindowsAbsolute(const std::string& stored);

// The existing file or folder that path names whatever the case of each
// component: component by component, the exact name first, else a name equal
// but for case (the first in name order). From the first component that
// matches nothing on, the rest is returned as given, so that new files get the
// names the caller gives inside folders that already exist.
std::filesystem::path ResolveCaseInsensitive(const std::filesystem::path& path);
// Whether two file names (UTF-8) name one file on a system that ignores
// letter case; equal names do too.
bool SameButCase(const std::string& a, const std::string& b);
// ResolveCaseInsensitive(NativePath(stored)); a Windows drive path comes back
// only mapped.
std::filesystem::path FindExistingPath(const std::string& stored);

// A name from settings or outside input that is to name a file in a known
// folder (a translation language, a phonetic name): no separators, no drive,
// no "..".
bool IsPlainFileName(const std::string& name);

// True when path lies inside folder (below it, not the folder itself): "..",
// "." and symbolic links cannot lead out of it, nor a link to nothing
// (TInsideFolder in platform/inside_folder.h, which refuses with a reason).
bool PathIsInside(const std::filesystem::path& folder, const std::filesystem::path& path);

// The folder of the program file when it is writable, else
// $XDG_DATA_HOME/kelvandor (default ~/.local/share/kelvandor), created when
// missing. $KELVANDOR_PROGRAM_FOLDER, when set, takes the place of both.
std::filesystem::path ProgramFolder();
// Tests point it at a folder of their own; an empty path returns to the default.
void SetProgramFolder(const std::filesystem::path& folder);
// The default worked out afresh; programFile empty means this program's file.
std::filesystem::path DefaultProgramFolder(const std::filesystem::path& programFile = {});

// Where this user's settings file and data (the default collection, user
// copies of program data) live, created when missing. A program folder set
// explicitly (SetProgramFolder, $KELVANDOR_PROGRAM_FOLDER: tests, a portable
// install) holds them too, as <folder>/bin and <folder>. Otherwise they follow
// the XDG base directories: $XDG_CONFIG_HOME/kelvandor (~/.config/kelvandor)
// and $XDG_DATA_HOME/kelvandor (~/.local/share/kelvandor).
std::filesystem::path UserSettingsFolder();
std::filesystem::path UserProgramDataFolder();

}  // namespace kv
