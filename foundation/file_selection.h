#pragma once
// Every "choose a file" and "choose a folder" step of the program. A pick
// names the kinds of file wanted (file_kinds.h); the kind decides the file
// browser's filter, caption, the extensions tried for a typed name and the
// default extension. Picks of registry members start in the folder last used
// for their kind, which the open collection keeps.
//
// The windows stand behind the file-dialog seam: the program installs the
// file browser and the desktop's folder dialog, tests a scripted stand-in.
// All picks return the chosen path, or "" when the user cancels.
#include <string>
#include <vector>

#include "foundation/file_kinds.h"
#include "foundation/seam.h"

namespace kv {

// What the file browser is shown with.
struct TFileBrowserRequest {
  bool MultiSelect = false;
  bool MustExist = true;  // open mode; false: save mode, new names allowed
  TFileKind FileKind = fkOther;
  std::string Filter;         // GetBrowserFilterMask(FileKind)
  std::string InitialName;    // put into the name field when not empty
  std::string InitialFolder;  // a folder, or a path whose folder is opened
  std::string DefaultExt;     // without the point
};

struct TFileBrowserResult {
  bool Accepted = false;  // closed with OK
  // The chosen file; in multi-select mode the typed text.
  std::string ResultFile;
  std::vector<std::string> SelectedFiles;  // multi-select mode
};

class IFileDialogs {
 public:
  virtual ~IFileDialogs() = default;
  // Shows the file browser modally.
  virtual TFileBrowserResult BrowseFile(const TFileBrowserRequest& request) = 0;
  // The desktop's folder dialog preset to start; false when cancelled.
  virtual bool SelectDirectory(const std::string& start, std::string& folder) = 0;
};

// Without installed dialogs every pick is cancelled.
extern TSeam<IFileDialogs> FileDialogsSeam;

// Shows the file browser for the kinds of the mask. In save mode (not
// mustExist) a new name without an extension gets "." + the default
// extension. In multi-select mode the chosen files go into resultList (a
// missing list is reported and the pick becomes a single pick).
std::string GetFileFromBrowser(const std::string& start, const std::string& defaultName, TFileKindSet mask,
                               std::vector<std::string>* resultList, bool mustExist, bool multiSelect);
// An existing file.
std::string BrowseForFile(const std::string& start, TFileKindSet mask);
// A new or existing file name, the default name offered.
std::string BrowseForNewFile(const std::string& start, const std::string& defaultName, TFileKindSet mask);
// Several existing files of a registry kind into list; true when it holds
// at least one.
bool GetMultiFiles(const std::string& start, uint8_t registryKind, std::vector<std::string>* list);
// A member file of a registry kind: starts in the path's folder, or in the
// kind's last folder; the result's folder becomes the kind's last folder.
std::string BrowseForRegistryFile(const std::string& filePath, uint8_t registryKind, bool mustExist);
std::string BrowseForTextFile(const std::string& filePath);
// An existing subset file in the collection's subsets folder (created when
// missing, unless the collection is read-only); without a collection the
// pick starts in the program's collections folder and creates nothing.
std::string BrowseForSubsetFile();
// A collection beside the open one: an existing one, or a new name
// ("Noname" offered).
std::string BrowseForCollection(bool existing);
// Picks a text file in the folder and opens it with the desktop.
void BrowseAndOpenTextFile(const std::string& folder);
// A folder, starting at start (created when missing); cancelling gives
// start back; "" when neither the choice nor start exists.
std::string PickDirectory(const std::string& start);

// The folder last used for a registry kind's files, else the collection
// folder; without a trailing separator.
std::string GetDefaultFolder(uint8_t registryKind);
// Remembers a non-empty folder as the kind's last folder.
void SetLastFolder(uint8_t registryKind, const std::string& folder);

}  // namespace kv
