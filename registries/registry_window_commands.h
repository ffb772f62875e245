#pragma once
// The registry window's commands: one row each, from which the window builds
// its command menu, its button panel and its keys, and one availability rule
// over the access, the kind and the window's state. TRegistryWindow::Run
// handles them.
#include <cstdint>
#include <span>

#include "collection/registry_services.h"
#include "foundation/collection_access.h"

namespace kv {

enum class TRegistryCommand : uint8_t {
  // View
  ListElements,
  ViewElement,
  GoToElement,
  BrowseCurrent,
  BrowseAll,
  RandomPick,
  GoToPosition,
  Path,
  Play,
  Clear,
  // Edit
  EditText,
  EditTranslation,
  CopyPath,
  OverwriteFile,
  Utf8Codes,
  PhoneticChar,
  // Search and replace
  Find,
  FindFirst,
  FindNext,
  FindAndReplace,
  ApplyFilter,
  // Top
  Rename,
  Delete,
  // Tools
  ImportFiles,
  ImportText,
  ExportFile,
  ExportAsText,
  SortForFrequency,
  SortForSize,
  SortForPriority,
  InternalizeFiles,
  Repair,
  DeleteUnused,
  SizeStatistics,
  AddPredefinedTemplates,
  GenerateElements,
  // Selection
  ExtractToSubset,
  SelectAll,
  UnselectAll,
  // Subset
  PreviousSubset,
  NextSubset,
  DeleteSubset,
  MatchToSubset,
  SelectFormat,
  SelectUntranslated,
  Close,
  // Buttons of the button panel
  Insert,
  Accept,
  Add,
  // The button panel's Browse (and Alt+B): browse current, also in the
  // lexicon window, whose menu offers no browsing.
  Browse,
};

// The submenu of the command menu a row stands in; Buttons: the button panel
// only (besides Rename, List, Browse and Go to, which it repeats).
enum class TRegistryMenu : uint8_t { View, Edit, Search, Top, Tools, Selection, Subset, Buttons };

struct TRegistryCommandRow {
  TRegistryCommand Id;
  const char* Caption;   // with its "&" accelerator
  const char* Shortcut;  // QKeySequence text; empty for none
  TRegistryMenu Menu;
  const char* Hint = "";
};

std::span<const TRegistryCommandRow> RegistryCommands();
const TRegistryCommandRow& RegistryCommandRow(TRegistryCommand id);
// "&View", "&Edit", "&Search and replace", "", "&Tools", "Selection",
// "Subset", "".
const char* RegistryMenuCaption(TRegistryMenu menu);

struct TRegistryCommandContext {
  TRegistryKind Kind = rkText;
  TAccessMode Access = amFullAccess;
  int32_t Count = 0;        // members of the current subset
  bool Linking = false;     // a link request waits and the window may accept
  int Subset = 0;           // the subset shown
  bool NextSubsetExists = false;  // the file of the subset above exists
  bool HasTranslations = false;   // the collection has a translation registry
  bool PhoneticRegistries = false;  // the collection has the phonetic twin registries
};

struct TRegistryCommandState {
  bool Visible = true;
  bool Enabled = false;
};

TRegistryCommandState RegistryCommandState(TRegistryCommand id, const TRegistryCommandContext& c);

// Kinds whose members have object files (image, sound, video, script,
// program).
bool HasObjectFiles(TRegistryKind kind);
// Kinds whose members become components of new elements (text, image,
// sound, video, OLE).
bool MakesComponents(TRegistryKind kind);
// The window has a translation memo: the text and translation windows when
// the collection has a translation registry, the lexicon window (the word's
// transcription) when it has the phonetic registries.
bool HasTranslationMemo(const TRegistryCommandContext& c);

}  // namespace kv
