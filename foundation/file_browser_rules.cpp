/*
 * Works out what a file browser should do with a typed name, a selected file, a deletion or a
 * window size. Results come back as small records for the caller to carry out, but questions,
 * messages, folder creation and deletions happen right here. Deleting a folder or a collection
 * file first passes ProtectsOpenCollection. Exceptions while a name is decided, a status text is
 * built or a file is deleted are reported here, so the caller still gets a result.
 */
#include "foundation/file_browser_rules.h"

#include <algorithm>
#include <cmath>

#include "foundation/collection_info.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/file_entries.h"
#include "foundation/file_ops.h"
#include "foundation/message_box.h"
#include "foundation/path_texts.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "platform/message_paths.h"

namespace kv {

namespace {

using file_entries::CRLF;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
// Looks only for a colon in second place, so "C:x" counts as having a drive too.
bool HasDrive(const std::string& s) { return s.size() >= 2 && s[1] == ':'; }

// A typed folder is taken in the open folder unless it is absolute.
std::string InOpenFolder(const std::string& open, const std::string& path) {
  if (path.empty()) return open;
  if (IsSeparator(path[0]) || HasDrive(path)) return path;
  return AddTrailingBackslash(open) + path;
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The cases are tried in a fixed order and the first that fits decides: "..", an unusable drive, a
// missing folder, a mask, a collection, a folder, a multiple selection, an existing file, the name
// with a known extension, a bracketed folder, a new file. What is left is refused with a message.
// Moving a case changes which reading of an ambiguous name wins.
TNameOutcome DecideTypedName(const TTypedName& typed) {
  using F = TNameOutcome::TNameField;
  TNameOutcome out;
  try {
    const std::string& name = typed.Text;
    std::string folder = typed.OpenFolder;
    if (name == "..") {
      // At a root there is no parent, so the same folder is opened again.
      out.FolderToOpen = IsRootPath(folder) ? folder : ExtractParentFolder(folder);
      return out;
    }
    const size_t slash = name.find_last_of("\\/");
    const std::string folderPart = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    const std::string filePart = slash == std::string::npos ? name : name.substr(slash + 1);
    // Tested before the folder, so that a missing drive gets its own message instead of an offer
    // to create the path.
    if (folderPart.size() > 1 && HasDrive(name) && !DriveExists(name)) {
      ShowError(std::string("Drive cannot be used: ") + name[0] + ":\\");
      return out;
    }
    if (!folderPart.empty()) {
      // The root keeps its separator: "/proc" is the folder proc of "/".
      const std::string typedFolder = InOpenFolder(folder, folderPart);
      std::string wanted = StripTrailingBackslash(typedFolder);
      if (wanted.empty()) wanted = typedFolder;
      if (!FolderExists(wanted)) {
        // A refusal or a failed creation returns before FolderToOpen is set, so no folder change
        // is requested.
        if (AskYesNo("Path does not exist" + std::string(CRLF) + wanted + CRLF + CRLF + "Create?") != mrYes) return out;
        if (!MakeDirectoryPath(wanted)) return out;
      }
      folder = wanted;
      out.FolderToOpen = wanted;
    }
    if (filePart.find_first_of("*?") != std::string::npos) {
      out.Mask = filePart;
      return out;
    }
    const std::string full = AddTrailingBackslash(folder) + filePart;
    out.ResultFile = full;
    // Comes before the folder test because a collection "all.kno" may sit beside a folder "all";
    // typing "all" then picks the collection.
    if (typed.FileKind == fkCollection && FileExistsPlain(full + ".kno")) {
      out.ResultFile = full + ".kno";
      out.Accept = true;
      return out;
    }
    // An empty file part means the name ended in a separator, as in "docs/". ResultFile was filled
    // in above and must be cleared, since a folder is no result.
    if (filePart.empty() || FolderExists(full)) {
      out.FolderToOpen = filePart.empty() ? folder : full;
      out.NameField = F::Select;
      out.ResultFile.clear();
      return out;
    }
    // The field may hold several names, so the typed text is passed on unchanged and its files are
    // not checked here. A single folder name has already been handled above.
    if (typed.MultiSelect) {
      out.ResultFile = name;
      out.CollectSelection = true;
      out.Accept = true;
      return out;
    }
    if (FileExistsPlain(full)) {
      out.Accept = true;
      return out;
    }
    std::string extensions = GetKindMaskList(typed.FileKind);
    // Takes one extension at a time off the list until none is left; the first that gives an
    // existing file wins, so the order of the list matters.
    for (std::string ext = CutNextExtension(extensions); !ext.empty(); ext = CutNextExtension(extensions))
      if (FileExistsPlain(full + "." + ext)) {
        out.ResultFile = full + "." + ext;
        out.Accept = true;
        return out;
      }
    // A folder as the lists show it: "[name]".
    if (name.find('[') != std::string::npos) {
      // "[docs]" is tried as "docs". This comes after the file tests, so an existing file with
      // real brackets in its name is found first.
      std::string bare = name;
      bare.erase(std::remove_if(bare.begin(), bare.end(), [](char c) { return c == '[' || c == ']'; }), bare.end());
      const std::string inside = InOpenFolder(folder, bare);
      if (FolderExists(inside)) {
        out.FolderToOpen = inside;
        out.NameField = F::Clear;
        out.ResultFile.clear();
        return out;
      }
    }
    if (!typed.MustExist && CanCreateFile(full)) {
      out.Accept = true;
      return out;
    }
    out.ResultFile.clear();
    out.NameField = F::Focus;
    ShowInformation((typed.MustExist ? "Cannot find " : "Cannot create ") + PathForMessage(full) + CRLF +
                    (typed.MustExist ? "Type the name of an existing file or folder, or choose one in the lists"
                                     : "Choose a folder you may write to, or another name"));
  } catch (const std::exception& e) {
    ShowExceptionError("Error processing filename", e);
    // Drops fields filled in before the exception, so that the caller does not act on half a
    // decision.
    out = {};
  }
  return out;
}

TPreviewKind PreviewKindOf(TFileKind kind) {
  switch (kind) {
    case fkCollection: return TPreviewKind::Collection;
    case fkText:
    case fkXML:
    case fkScript:
    case fkFilter: return TPreviewKind::Text;
    // JPEG and PNG pictures are shown as the other pictures Qt reads.
    case fkBMP:
    case fkGIF:
    case fkJPG:
    case fkJPEG:
    case fkWMF:
    case fkPNG: return TPreviewKind::Image;
    case fkSubset:
    case fkOther: return TPreviewKind::Hide;
    // Sound and video kinds are recognised by their own tests, so a kind added there needs no case
    // here.
    default:
      if (IsSoundKind(kind)) return TPreviewKind::Sound;
      if (IsVideoKind(kind)) return TPreviewKind::Video;
      return TPreviewKind::None;
  }
}

// "-" stands for a missing file. No value means that there is no text to show from here: the file
// is a collection, or an error was already reported.
std::optional<std::string> FileStatusText(const std::string& path, int width, int height) {
  try {
    if (!FileExistsPlain(path)) return std::string("-");
    const TFileKind kind = GetFileKind(path);
    if (kind == fkCollection) return std::nullopt;
    std::string text = " " + FileNameOf(path) + ", " + GetFileDateText(path) + ", " + FileSizeText(path);
    if (IsGraphicKind(kind) || IsVideoKind(kind)) {
      // A negative width or height means the picture size is unknown and is left out.
      if (width >= 0 && height >= 0) text += ", " + std::to_string(width) + "x" + std::to_string(height);
    }
    return text;
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating status bar", e);
    return std::nullopt;
  }
}

// Only builds the text; comparing size with limit is up to the caller.
std::string TooLargeToPreviewText(const std::string& path, uint64_t size, uint64_t limit) {
  return std::string("Warning! File too large to preview!") + CRLF + "File: " + path + CRLF +
         "Size: " + FormatByteSize(size) + CRLF + "Preview size limit: " + FormatByteSize(limit) + CRLF +
         "Press F5 to preview" + CRLF + "Press F3 to open";
}

// For a collection file the ask flag has no effect, because that branch returns before it is read.
// RefreshFolders is kept apart from Deleted, as folders can change independently of the file.
TDeletion DeleteFileAsked(const std::string& path, bool ask) {
  TDeletion d;
  try {
    // The file's own extension decides: a folder named "x.kno" or "site.htm"
    // holds ordinary files.
    if (GetFileKind(path) == fkCollection) {
      // The open collection (or one whose folder holds it) never goes from
      // here; any other only through the main window, which asks its own
      // questions.
      if (ProtectsOpenCollection(RemoveFileExt(path))) return d;
      d.Deleted = ShellSeam->DeleteCollection(path);
      d.RefreshFolders = d.Deleted;
      return d;
    }
    const std::string ext = UpperCaseAscii(ExtractExtNoDot(path));
    if ((ext == "HTM" || ext == "HTML") && FilesFolderExists(path)) {
      if (DeleteDirectoryTree(GetFilesFolderName(path), true)) d.RefreshFolders = true;
    }
    if (!MakeFileDeletable(path)) return d;
    if (ask && AskYesNo("Delete file:" + std::string(CRLF) + path) != mrYes) return d;
    if (DeleteFileQuiet(path)) {
      d.Deleted = true;
    } else {
      ShowError("Cannot delete " + path);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error deleting file: " + path, e);
  }
  return d;
}

// Shows the reason itself when it returns true, so callers need only stop. CollectionPath has no
// extension, which is why ".Kno" is added for the message and why DeleteFileAsked strips it before
// calling.
bool ProtectsOpenCollection(const std::string& folder) {
  if (!CollectionInfoSeam->CollectionOpen()) return false;
  const std::string collection = CollectionInfoSeam->CollectionPath();
  if (!PathsOverlap(folder, collection)) return false;
  ShowInformation(std::string("Cannot delete directories of the current collection") + CRLF + "   Collection=" +
                  collection + ".Kno" + CRLF + "   Directory=" + folder);
  return true;
}

bool DeleteFolderAsked(const std::string& folder) {
  // The order matters: a protected folder ends the expression before DeleteDirectoryTree is
  // called.
  return !ProtectsOpenCollection(folder) && DeleteDirectoryTree(folder, true);
}

// As the height shrinks the status bar goes first and the bottom panel last; the limits are
// exclusive, so a height of 400 has no status bar. With preview, a width of 1000 gives 350 for
// files and 310 for folders, leaving 340. At width 500 the file list would get 175 and is raised
// to 240.
TBrowserLayout BrowserLayout(int width, int height, bool preview) {
  TBrowserLayout l;
  l.StatusBar = height > 400;
  l.OptionPanel = height > 350;
  l.TopPanel = height > 300;
  l.BottomPanel = height > 220;
  l.LabelPanel = width > 400;
  l.FileListWidth = std::max(240, static_cast<int>(std::nearbyint(width * (preview ? 0.35 : 0.60))));
  l.FolderListWidth = static_cast<int>(std::nearbyint(width * (preview ? 0.31 : 0.40)));
  return l;
}

}  // namespace kv
