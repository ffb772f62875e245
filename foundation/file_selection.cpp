/*
 * Turns requests for a file or folder into calls through FileDialogsSeam and gives back a path as
 * text. The file picks all end in GetFileFromBrowser, which builds the request, shows the browser
 * and completes a typed name; the functions around it only choose the start folder, the kinds and
 * the mode. Registry picks also read the last folder of their kind through CollectionInfoSeam
 * before the browser opens and store the new one afterwards. Exceptions caught here are reported
 * to the user and become an empty or fallback result.
 */
#include "foundation/file_selection.h"

#include <filesystem>

#include "foundation/collection_access.h"
#include "foundation/collection_info.h"
#include "foundation/cursor.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/path_texts.h"
#include "foundation/shell_open.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

class TNoFileDialogs final : public IFileDialogs {
 public:
  // The empty result has Accepted false, so GetFileFromBrowser treats it as a cancel and returns
  // "".
  TFileBrowserResult BrowseFile(const TFileBrowserRequest&) override { return {}; }
  bool SelectDirectory(const std::string&, std::string&) override { return false; }
};
// The seam below is built with this object's address, so it needs static storage.
TNoFileDialogs noFileDialogs;

// The folder part of a path as the user typed or the browser gave it.
std::string FolderOf(const std::string& path) {
  // Both separators count: "C:\data\a.txt" gives "C:\data", while a bare "a.txt" gives "", which
  // callers take as no folder known.
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool HasExtension(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  const size_t point = path.rfind('.');
  // The point must come after the last separator: in "my.dir\file" the point is at 2 and the
  // separator at 6, so there is no extension. A name ending in a point counts as having one.
  return point != std::string::npos && (slash == std::string::npos || point > slash);
}

// Where a registry kind's last folder is kept; false for kinds without one.
bool LastFolderOf(uint8_t registryKind, TLastFolder& folder) {
  // On false the output is left unset, so callers must test the result before reading it.
  switch (registryKind) {
    case 1: folder = lfText; return true;
    case 4: folder = lfImage; return true;
    case 5: folder = lfSound; return true;
    case 6: folder = lfVideo; return true;
    case 7: folder = lfScript; return true;
    case 8: folder = lfProgram; return true;
    case 14: folder = lfOLE; return true;
    default: return false;
  }
}

}  // namespace

TSeam<IFileDialogs> FileDialogsSeam(&noFileDialogs);

std::string GetFileFromBrowser(const std::string& start, const std::string& defaultName, TFileKindSet mask,
                               std::vector<std::string>* resultList, bool mustExist, bool multiSelect) {
  std::string result;
  try {
    if (multiSelect && !resultList) {
      ShowError("ResultList=nil at GetFileFromBrowser");
      // Falling back to a single pick keeps the null list from being dereferenced after the
      // browser closes.
      multiSelect = false;
    }
    TFileBrowserRequest request;
    request.MultiSelect = multiSelect;
    request.MustExist = mustExist;
    request.FileKind = GetBrowserFilterIndex(mask);
    request.Filter = GetBrowserFilterMask(request.FileKind);
    request.InitialName = defaultName;
    request.InitialFolder = start;
    // An extension in the offered name wins over the kind's default, so "a.txt" yields its own
    // extension whatever the mask.
    request.DefaultExt = HasExtension(defaultName) ? ExtractExtNoDot(defaultName)
                                                   : GetKindDefaultExtension(request.FileKind);
    SetArrowCursor();
    TFileBrowserResult answer;
    try {
      answer = FileDialogsSeam->BrowseFile(request);
    } catch (const std::exception& e) {
      ShowExceptionError("File Browser error", e);
      // A failing browser counts as a cancel, and control still reaches the cursor reset below.
      answer = {};
    }
    if (answer.Accepted) {
      result = answer.ResultFile;
      // A new name without an extension gets the default one (only the point
      // for the kinds without one, as collections).
      if (!mustExist && !result.empty() && !FileExistsPlain(result) && !HasExtension(result))
        result += "." + request.DefaultExt;
      // The list is replaced, not appended to.
      if (multiSelect) *resultList = answer.SelectedFiles;
    }
    SetArrowCursor();
  } catch (const std::exception& e) {
    ShowExceptionError("Error at GetFileFromBrowser", e);
  }
  return result;
}

std::string BrowseForFile(const std::string& start, TFileKindSet mask) {
  return GetFileFromBrowser(start, "", mask, nullptr, true, false);
}

std::string BrowseForNewFile(const std::string& start, const std::string& defaultName, TFileKindSet mask) {
  return GetFileFromBrowser(start, defaultName, mask, nullptr, false, false);
}

bool GetMultiFiles(const std::string& start, uint8_t registryKind, std::vector<std::string>* list) {
  if (!list) {
    ShowError("ReturnList=nil at GetMultiFiles");
    return false;
  }
  try {
    const std::string typed = GetFileFromBrowser(start, "", GetKindFileMask(registryKind), list, true, true);
    const std::string folder = FolderOf(typed);
    // Typed text without a separator names no folder, so the remembered one stays.
    if (!folder.empty()) SetLastFolder(registryKind, folder);
    return !list->empty();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get files from multiple selection", e);
    return false;
  }
}

std::string BrowseForRegistryFile(const std::string& filePath, uint8_t registryKind, bool mustExist) {
  try {
    // A path naming a folder opens that folder, with no name offered.
    const bool folder = !filePath.empty() && FolderExists(filePath);
    // "D:\pics\a.bmp" starts in "D:\pics" with the full path offered as the name; a bare "a.bmp"
    // has no folder part and starts in the kind's default folder.
    std::string start = folder ? filePath : FolderOf(filePath);
    if (start.empty()) start = GetDefaultFolder(registryKind);
    const std::string result = GetFileFromBrowser(start, folder ? std::string() : filePath,
                                                  GetKindFileMask(registryKind), nullptr, mustExist, false);
    // After a cancel the folder is empty and SetLastFolder ignores it, so the remembered folder
    // survives.
    SetLastFolder(registryKind, FolderOf(result));
    return result;
  } catch (const std::exception& e) {
    ShowExceptionError("Error collecting registry filename", e);
    return {};
  }
}

std::string BrowseForTextFile(const std::string& filePath) { return BrowseForRegistryFile(filePath, 1, true); }

std::string BrowseForSubsetFile() {
  // Without a collection there is no subsets folder to make: the pick starts
  // in the program's collections folder. A read-only collection gets none
  // made either; its pick starts in the collection's folder.
  if (!CollectionInfoSeam->CollectionOpen()) {
    const fs::path systems = ProgramFolder() / "systems";
    return BrowseForFile((FolderExists(systems.string()) ? systems : ProgramFolder()).string(), ksSubset);
  }
  const std::string base = CollectionInfoSeam->CollectionPath();
  const std::string folder = (fs::path(base) / "subsets").string();
  if (!FolderExists(folder) && CollectionAccess != amReadOnly) MakeDirectory(folder);
  // Checked again because the folder may not have been made; the pick then starts in the
  // collection's own folder.
  return BrowseForFile(FolderExists(folder) ? folder : base, ksSubset);
}

std::string BrowseForCollection(bool existing) {
  const std::string start = ExtractParentFolder(CollectionInfoSeam->CollectionPath());
  // "Noname" has no point, so the default extension comes from the collection kind.
  return existing ? BrowseForFile(start, ksCollection) : BrowseForNewFile(start, "Noname", ksCollection);
}

void BrowseAndOpenTextFile(const std::string& folder) {
  // The pattern only makes a path whose folder is opened; the filter itself comes from ksText.
  const std::string file = BrowseForFile((fs::path(folder) / "*.txt").string(), ksText);
  if (!file.empty()) ShellOpenFile(file);
}

std::string PickDirectory(const std::string& start) {
  std::string result = start;
  try {
    // Made before the dialog opens, so the folder remains even if the user cancels.
    if (!start.empty() && !FolderExists(start)) MakeDirectoryPath(start);
    std::string chosen;
    if (FileDialogsSeam->SelectDirectory(start, chosen)) result = chosen;
    // A chosen folder that does not exist falls back to start, and to "" when start is missing
    // too.
    if (!FolderExists(result)) result = FolderExists(start) ? start : std::string();
  } catch (const std::exception& e) {
    ShowExceptionError("Error selecting directory", e);
  }
  return result;
}

std::string GetDefaultFolder(uint8_t registryKind) {
  try {
    TLastFolder kind;
    std::string folder;
    if (LastFolderOf(registryKind, kind)) folder = CollectionInfoSeam->LastFolder(kind);
    // Reached both for kinds without a kept folder, such as 2, and for kinds whose folder is still
    // empty.
    if (folder.empty()) folder = CollectionInfoSeam->CollectionPath();
    return StripTrailingBackslash(folder);
  } catch (const std::exception& e) {
    ShowExceptionError("Error reading default path", e);
    return {};
  }
}

void SetLastFolder(uint8_t registryKind, const std::string& folder) {
  TLastFolder kind;
  if (!folder.empty() && LastFolderOf(registryKind, kind)) CollectionInfoSeam->SetLastFolder(kind, folder);
}

}  // namespace kv
