#pragma once
// Which algorithm plug-in may run. A collection's "Plug-in" setting names a
// library by a plain name only; the library is taken from this user's
// plug-in folder (<program folder>/alg/<name>.so) and never from a path a
// collection gives. Libraries this user installed here are recorded in the
// program settings with the SHA-256 of their file; any other library, or one
// whose file changed since, runs only after a question naming it (default
// No). Installing a plug-in (from the options) copies the file there.
#include <filesystem>
#include <functional>
#include <string>

namespace kv {

class TDatabase;

std::filesystem::path PlugInFolder();
// The plain library name a setting stands for: its last path component
// (either kind of slash) without its extension, when that consists of
// letters, digits, '-', '_' and '.' and does not begin with '.'; otherwise
// empty. "C:\Kelvandor\alg\Spacing.dll" stands for "Spacing".
std::string PlugInLibraryName(const std::string& setting);
std::filesystem::path PlugInLibraryFile(const std::string& name);
// The SHA-256 of the file as hex; empty when it cannot be read.
std::string PlugInFileHash(const std::filesystem::path& file);

// Loads the plug-in a collection's setting names and, with initialize,
// initialises it with the collection folder; false when none was loaded
// (reported, or declined).
bool LoadCollectionPlugIn(const std::string& setting, const std::string& collectionFolder, bool initialize);

struct TPlugInInstallation {
  bool Valid = false;
  std::string Setting;      // the collection's new "Plug-in" value
  std::string Description;  // "(none installed)" when not valid
};
// Installs the library file as the algorithm of the open collection. With
// memorized items the learning process must be reset first: the user is
// asked twice and resetLearningProcess does it; any other answer stops the
// installation (nothing changed).
TPlugInInstallation InstallAlgorithmPlugIn(TDatabase& db, const std::string& file,
                                           const std::function<void()>& resetLearningProcess);
// Back to the built-in algorithm alone.
void RestoreBuiltInAlgorithm(TDatabase& db);

}  // namespace kv
