/*
 * Decides what the registry window can offer at a given moment. A constant table ties each command
 * to its caption, shortcut and submenu, and a switch turns a command and a snapshot of the
 * window's state into a visible and an enabled flag. Table and switch meet only in the command id,
 * so a new command needs a row in the one and a case in the other. No function here keeps state,
 * so they can be called in any order, and an answer holds only as long as the context it was
 * computed from.
 */
#include "registries/registry_window_commands.h"

#include <stdexcept>

namespace kv {

namespace {
using C = TRegistryCommand;
using M = TRegistryMenu;
// Rows that leave out the last value get the empty hint from the struct's default. The shortcuts
// given are all different; a new one has to stay so, or one key would stand for two commands.
constexpr TRegistryCommandRow Rows[] = {
    {C::ListElements, "&List elements", "", M::View},
    {C::ViewElement, "&View element", "", M::View},
    {C::GoToElement, "&Go to element", "", M::View},
    {C::BrowseCurrent, "&Browse current", "Ctrl+B", M::View},
    {C::BrowseAll, "Browse &all", "Shift+Ctrl+B", M::View},
    {C::RandomPick, "&Random pick", "F11", M::View},
    {C::GoToPosition, "Go to position", "Ctrl+G", M::View},
    {C::Path, "Path", "", M::View},
    {C::Play, "Play", "Ctrl+F10", M::View},
    {C::Clear, "&Clear", "Esc", M::View},
    {C::EditText, "&Edit text", "Ctrl+E", M::Edit},
    {C::EditTranslation, "Edit &translation", "Ctrl+T", M::Edit},
    {C::CopyPath, "&Copy path", "", M::Edit},
    {C::OverwriteFile, "&Overwrite file", "", M::Edit},
    {C::Utf8Codes, "UTF-8 codes", "", M::Edit},
    {C::PhoneticChar, "Phonetic character", "", M::Edit, "Insert a phonetic character"},
    {C::Find, "&Find", "Ctrl+S", M::Search},
    {C::FindFirst, "Find first", "Ctrl+F", M::Search},
    {C::FindNext, "Find &next", "F3", M::Search},
    {C::FindAndReplace, "Find and &replace", "Ctrl+R", M::Search},
    {C::ApplyFilter, "&Apply filter", "", M::Search, "Replace texts in the registry by using a filter file (FLT)"},
    {C::Rename, "&Rename", "F6", M::Top},
    {C::Delete, "&Delete", "", M::Top},
    {C::ImportFiles, "&Import files", "", M::Tools},
    {C::ImportText, "Import text", "", M::Tools},
    {C::ExportFile, "Export file", "", M::Tools},
    {C::ExportAsText, "Export as text", "", M::Tools},
    {C::SortForFrequency, "Sort for frequency", "", M::Tools},
    {C::SortForSize, "Sort for size", "", M::Tools},
    {C::SortForPriority, "Sort for priority", "", M::Tools},
    {C::InternalizeFiles, "Internalize files", "", M::Tools},
    {C::Repair, "Repair", "", M::Tools},
    {C::DeleteUnused, "Delete unused", "", M::Tools},
    {C::SizeStatistics, "Size statistics", "", M::Tools},
    {C::AddPredefinedTemplates, "Add predefined templates", "", M::Tools},
    {C::GenerateElements, "Generate elements", "", M::Tools},
    {C::ExtractToSubset, "&Extract to subset", "Shift+Ctrl+Return", M::Selection},
    {C::SelectAll, "&Select all", "", M::Selection},
    {C::UnselectAll, "&Unselect all", "", M::Selection},
    {C::PreviousSubset, "Previous subset", "Alt+Left", M::Subset},
    {C::NextSubset, "Next subset", "Alt+Right", M::Subset},
    {C::DeleteSubset, "Delete subset", "", M::Subset},
    {C::MatchToSubset, "&Match to subset", "", M::Subset},
    {C::SelectFormat, "Select format", "", M::Subset},
    {C::SelectUntranslated, "Select untranslated", "", M::Subset},
    {C::Close, "&Close", "Ctrl+F4", M::Top},
    {C::Insert, "Insert", "", M::Buttons},
    {C::Accept, "Accept", "", M::Buttons},
    {C::Add, "Add", "Alt+A", M::Buttons},
    {C::Browse, "Browse", "Alt+B", M::Buttons},
};
}  // namespace

// The span points into the constant table, which lives as long as the program, so callers may keep
// it and the row references.
std::span<const TRegistryCommandRow> RegistryCommands() { return Rows; }

// Searches by id instead of indexing with the enumerator, so the rows may stand in another order
// than the enumeration.
const TRegistryCommandRow& RegistryCommandRow(TRegistryCommand id) {
  for (const TRegistryCommandRow& row : Rows)
    if (row.Id == id) return row;
  // Reached only for an id without a row; throwing avoids handing out a reference to nothing.
  throw std::out_of_range("No registry window command");
}

const char* RegistryMenuCaption(TRegistryMenu menu) {
  switch (menu) {
    case M::View: return "&View";
    case M::Edit: return "&Edit";
    case M::Search: return "&Search and replace";
    case M::Tools: return "&Tools";
    case M::Selection: return "Selection";
    case M::Subset: return "Subset";
    // Rows at the top level and rows for the button panel belong to no named submenu, hence the
    // empty caption.
    case M::Top:
    case M::Buttons: return "";
  }
  // Left for values outside the enumeration, so that each path returns a string.
  return "";
}

// A range test on the enumerator values: it holds only while the kinds with object files stand
// together from rkImage to rkProgram. A kind inserted between them would count as one too.
bool HasObjectFiles(TRegistryKind kind) { return kind >= rkImage && kind <= rkProgram; }

bool MakesComponents(TRegistryKind kind) {
  return kind == rkText || kind == rkImage || kind == rkSound || kind == rkVideo || kind == rkOLE;
}

// Each kind looks at its own flag only: a lexicon with translations but no phonetic registries
// gets no memo, and neither does a text registry with only the phonetic ones.
bool HasTranslationMemo(const TRegistryCommandContext& c) {
  return ((c.Kind == rkText || c.Kind == rkTranslation) && c.HasTranslations) ||
         (c.Kind == rkLexicon && c.PhoneticRegistries);
}

TRegistryCommandState RegistryCommandState(TRegistryCommand id, const TRegistryCommandContext& c) {
  const bool full = c.Access == amFullAccess;
  // Learn-only access counts as writable here, which is what separates the commands that only
  // write subset files from those that need full access.
  const bool writable = c.Access != amReadOnly;
  const bool any = c.Count > 0;
  const TRegistryKind k = c.Kind;
  // Windows whose users are not elements, or that embed an editor of their own.
  const bool phonetic = k == rkPhoneticWord || k == rkPhoneticTranscription;
  // The lexicon joins the pronunciations here for the two browse commands of the menu; the Browse
  // button tests the narrower flag.
  const bool lexical = phonetic || k == rkLexicon;
  const bool noView = k == rkTemplate || k == rkPhoneticWord || k == rkPhoneticTranscription || k == rkCategory ||
                      k == rkTasklist;
  // Starts as visible and disabled, so a case sets Visible only where a kind hides the command,
  // and a command without a case would show greyed.
  TRegistryCommandState s;
  switch (id) {
    case C::ListElements:
    case C::GoToElement:
    case C::GoToPosition:
    case C::Utf8Codes:
    case C::SelectAll:
    case C::UnselectAll: s.Enabled = any; break;
    case C::ViewElement: s.Enabled = any && !noView; break;
    // A pick needs something to choose between, so a single member is not enough.
    case C::RandomPick: s.Enabled = c.Count > 1; break;
    case C::Path: s.Enabled = any && HasObjectFiles(k); break;
    case C::Play: s.Enabled = any && (k == rkSound || k == rkVideo); break;
    case C::Clear:
    case C::Close: s.Enabled = true; break;
    // The text window edits its texts in the HTML view, which takes typing
    // only with full access.
    case C::EditText: s.Enabled = full && any && k == rkText; break;
    // Neither access nor count matters, so the command stays enabled in an empty or read-only
    // registry.
    case C::PhoneticChar:
      s.Enabled = c.PhoneticRegistries && (k == rkLexicon || k == rkPhoneticWord || k == rkPhoneticTranscription);
      break;
    case C::OverwriteFile: s.Enabled = full && any && (HasObjectFiles(k) || k == rkText || k == rkOLE); break;
    case C::Rename:
    case C::Delete: s.Enabled = full && any; break;
    case C::ExportFile: s.Enabled = any && (k == rkText || HasObjectFiles(k)); break;
    // Access is not asked for: a waiting link request can be accepted from a read-only collection.
    case C::Accept: s.Enabled = c.Linking && any; break;
    // Members named by a typed name, files, categories, tasklists and
    // pronunciations; a font is added from the font window's own button.
    case C::Add:
      s.Enabled = full && (k == rkText || k == rkLexicon || k == rkTemplate || k == rkComment || k == rkOLE ||
                           HasObjectFiles(k) || k == rkCategory || k == rkTasklist || k == rkPhoneticWord ||
                           k == rkPhoneticTranscription);
      break;
    case C::AddPredefinedTemplates:
      // Visible is set first because the next line builds on it. The count plays no part, so an
      // empty template registry can be filled.
      s.Visible = k == rkTemplate;
      s.Enabled = s.Visible && full;
      break;
    // Searches and subsets write the registry's subset files.
    case C::Find: s.Enabled = writable && any; break;
    // Unlike Find, these two stay enabled with read-only access.
    case C::FindFirst:
    case C::FindNext: s.Enabled = any; break;
    case C::FindAndReplace:
    case C::ApplyFilter: s.Enabled = full && any; break;
    case C::SortForFrequency:
    case C::SortForSize:
    case C::ExtractToSubset:
    case C::MatchToSubset: s.Enabled = writable && any; break;
    case C::SortForPriority:
      // Visibility follows the kind while Enabled does not, so a caller has to read both flags.
      s.Visible = HasObjectFiles(k);
      s.Enabled = writable && any;
      break;
    case C::SelectFormat: s.Enabled = writable && any && (k == rkText || k == rkImage); break;
    case C::SelectUntranslated: s.Enabled = writable && any && k == rkText && c.HasTranslations; break;
    case C::PreviousSubset: s.Enabled = c.Subset > 0; break;
    // Subset 5 is the last one: there the command is off even when NextSubsetExists is true.
    case C::NextSubset: s.Enabled = c.Subset < 5 && c.NextSubsetExists; break;
    // Stricter than making a subset: with learn-only access one can be extracted but not deleted.
    case C::DeleteSubset: s.Enabled = full && c.Subset > 0; break;
    // The count is left out, so an empty registry can be repaired.
    case C::Repair: s.Enabled = full; break;
    case C::DeleteUnused: s.Enabled = full && any; break;
    case C::SizeStatistics: s.Enabled = any; break;
    // Browsing writes the users into a subset file; the lexicon's words
    // and the pronunciations are browsed from the button alone, or not at
    // all.
    case C::BrowseCurrent:
    // A lexicon with 3 members and full access gets false here and true for Browse below.
    case C::BrowseAll: s.Enabled = writable && any && !lexical; break;
    case C::Browse: s.Enabled = writable && any && !phonetic; break;
    case C::EditTranslation:
      s.Visible = HasTranslationMemo(c);
      s.Enabled = s.Visible && any;
      break;
    case C::CopyPath: s.Enabled = any; break;
    case C::ImportText: s.Enabled = full && any; break;
    case C::ExportAsText: s.Enabled = any; break;
    // Takes outside and secondary files into the collection's own filespace.
    case C::InternalizeFiles:
      s.Visible = HasObjectFiles(k);
      s.Enabled = full && any;
      break;
    // Files become members of the kinds that keep files; the lexicon takes
    // the word typed into its find box.
    case C::ImportFiles: s.Enabled = full && (HasObjectFiles(k) || k == rkOLE || k == rkLexicon); break;
    case C::GenerateElements: s.Enabled = full && any && MakesComponents(k); break;
    // The other kinds say why their members make no components.
    case C::Insert: s.Enabled = full && any; break;
  }
  return s;
}

}  // namespace kv
