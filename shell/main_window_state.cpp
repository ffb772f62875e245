/*
 * Gathers in one value what the main window's commands depend on: level and access, the element
 * shown, its texts, the registries and the learning counts. ReadMainWindowState takes these from
 * globals, the collection object and the element window, and the helpers above it look at
 * component types and subset files. It runs after every key, so the file checks go through a
 * remembered look. A failing read is reported and the state is still returned.
 */
#include "shell/main_window_state.h"

#include <filesystem>

#include "collection/component_data.h"
#include "collection/database.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "shell/file_look.h"

namespace kv {

namespace {

bool SubsetFileExists(TDatabase& db, const char* name) {
  // The states are read after every key; the subsets folder seldom changes.
  static TFileLook subsets;
  return subsets.Exists(db.CollectionPath, std::filesystem::path("subsets") / name, [&] {
    std::error_code ec;
    // The error code overload makes a failed look count as a missing file instead of throwing.
    return std::filesystem::exists(db.CollectionFile(std::string("subsets\\") + name), ec);
  });
}

bool OfType(uint8_t type, std::initializer_list<uint8_t> types) {
  for (uint8_t t : types)
    if (t == type) return true;
  return false;
}

// Which texts "Edit text" can go to: a question component of a text kind
// (Text, Spell, RTF, HTML), an answer component (Text, RTF, HTML), any
// component with a text (those and Sound).
void ReadTexts(const TComponentData& data, TMainWindowState& s) {
  for (int i = 1; i <= data.ComponentNo; ++i) {
    // The mask drops the highest bit, so a type is recognised whether or not that bit is set.
    const uint8_t type = data.GetComponentType(i) & 0x7F;
    const TDisplayAt at = data.GetDisplayAt(i);
    if (OfType(type, {ctText, ctSpell, ctRTF, ctHTML}) && TComponentData::IsQuestionComponent(at))
      s.QuestionText = true;
    if (OfType(type, {ctText, ctRTF, ctHTML}) && TComponentData::IsAnswerComponent(at)) s.AnswerText = true;
    if (OfType(type, {ctText, ctSpell, ctSound, ctRTF, ctHTML})) s.EditableText = true;
  }
}

}  // namespace

TMainWindowState ReadMainWindowState(TDatabase& db, bool trimShortcuts) {
  TMainWindowState s;
  s.Level = UserLevel;
  s.Access = CollectionAccess;
  s.TrimShortcuts = trimShortcuts;
  s.CollectionOpen = db.CollectionOpen;
  // With no collection open the remaining fields keep their defaults, and nothing below is read.
  if (!db.CollectionOpen) return s;
  s.HideLevel = db.Settings.HideLevel;
  s.PlayersBlocked = db.Settings.BlockPlayers;
  IElementWindowServices& window = *ElementWindowSeam;
  s.ElementShown = window.ElementNo() != 0;
  if (const TComponentData* data = window.ComponentData(); data && s.ElementShown) {
    s.ComponentCount = data->ComponentNo;
    ReadTexts(*data, s);
  }
  s.Dragging = window.CommandState(TElementCommand::DraggingMode).Checked;
  s.PhoneticRegistries = db.Registries.PhoneticRegistries != nullptr;
  if (db.Registries.TranslationRegistry) s.TranslationLanguage = db.Settings.TranslationLanguage;
  for (int kind = rkText; kind <= rkTasklist; ++kind) {
    // Caught inside the loop, so a registry that fails costs only its own bits and the others are
    // still read.
    try {
      IRegistry* r = db.Registries.Get(kind);
      if (r) s.Registries |= 1u << kind;
      if (r && r->IndexCount() > 0) s.RegistryMembers |= 1u << kind;
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot count registry members", e);
    }
  }
  try {
    s.Pending = db.PendingQueue ? db.PendingQueue->Count() : 0;
    s.Drill = db.FinalDrillQueue ? db.FinalDrillQueue->Count() : 0;
    s.Outstanding = db.GetOutstandingCount(false);
    s.Memorized = db.DataRecord.MemorizedElements;
    // Reckoned in 64 bits and kept at 0 or above: 100 elements with 60 memorized and 10 pending
    // give 30, while 95 memorized and 10 pending would give -5 and count as 0.
    const int64_t dismissed = int64_t{db.DataRecord.TotalElements} - db.DataRecord.MemorizedElements - s.Pending;
    s.Dismissed = dismissed > 0 ? static_cast<int32_t>(std::min<int64_t>(dismissed, INT32_MAX)) : 0;
    s.RandomTest = db.LearningSet != nullptr;
    s.LastBrowser = SubsetFileExists(db, "last_browser.sub");
    s.SearchResults = SubsetFileExists(db, "searched.sub");
  } catch (const std::exception& e) {
    ShowExceptionError("Error enabling Learn menu items", e);
  }
  return s;
}

}  // namespace kv
