#pragma once
// The rules of the file browser (foundation/ui/file_browser.h) that do not
// need its widgets: what OK does with a typed name, what a file previews as,
// the status line, deleting files and folders, and the layout by size.
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/file_kinds.h"

namespace kv {

// ---- OK with a typed name ----------------------------------------------------

struct TTypedName {
  std::string Text;        // the name field
  std::string OpenFolder;  // the folder the lists show
  TFileKind FileKind = fkOther;
  bool MustExist = true;  // open mode; false: save mode
  bool MultiSelect = false;
};

// What the window does, in this order: open FolderToOpen, set Mask on the
// file list, then close with ResultFile (Accept) or stay.
struct TNameOutcome {
  enum class TNameField { Keep, Select, Clear, Focus };
  std::string FolderToOpen;
  std::string Mask;
  bool Accept = false;
  std::string ResultFile;
  // Multi-select: the selected entries are the result (ResultFile holds the
  // typed text).
  bool CollectSelection = false;
  TNameField NameField = TNameField::Keep;
};

// Decides OK for a typed name: ".." opens the parent folder; a folder part
// opens (or, asked, creates) that folder; a name with * or ? becomes the
// mask; an existing file, the collection of that name (collections), a file
// of the name with one of the kind's extensions, or (save mode) a name that
// can be created is accepted; a folder name, also as "[name]", is opened.
TNameOutcome DecideTypedName(const TTypedName& typed);

// ---- previews and the status line ------------------------------------------------

enum class TPreviewKind { Collection, Text, Image, Sound, Video, Hide, None };
// How a file of the kind is previewed; None: the preview area is left empty.
TPreviewKind PreviewKindOf(TFileKind kind);

// The status line of a file: " name, date, size" and, for pictures and
// videos, ", WxH" of the shown picture; "-" when the path is not a file;
// nothing (the line keeps its text) for collections and the kinds without a
// status of their own.
std::optional<std::string> FileStatusText(const std::string& path, int width = -1, int height = -1);

// The text shown in place of a file larger than the preview's limit.
std::string TooLargeToPreviewText(const std::string& path, uint64_t size, uint64_t limit);
inline constexpr uint64_t TextPreviewLimit = 70000;
inline constexpr uint64_t FullPreviewLimit = 3000000;  // F5

// ---- deleting -------------------------------------------------------------------

struct TDeletion {
  bool Deleted = false;         // the file is gone
  bool RefreshFolders = false;  // a folder went with it
};
// Deletes a listed file after the checks and (with ask) the question: a
// collection only through the main window's collection deletion, an HTML page
// with its files folder, a read-only file only when the user agrees.
TDeletion DeleteFileAsked(const std::string& path, bool ask);
// True (and reported) when the folder and the open collection's folder
// overlap: such a folder is never deleted from the browser.
bool ProtectsOpenCollection(const std::string& folder);
// Deletes a folder with confirmation, unless it overlaps the open
// collection's folder. True when it is gone.
bool DeleteFolderAsked(const std::string& folder);

// ---- layout ----------------------------------------------------------------------

struct TBrowserLayout {
  bool StatusBar, OptionPanel, TopPanel, BottomPanel, LabelPanel;
  int FileListWidth, FolderListWidth;
};
TBrowserLayout BrowserLayout(int width, int height, bool preview);

}  // namespace kv
