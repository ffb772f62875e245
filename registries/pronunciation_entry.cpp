/*
 * Holds the command tables of two dialogs and the step that adds a word with its transcription to
 * the phonetic registries. AddPronunciationPair looks for empty text first, then at write access,
 * then for the registry, and a standard exception on the way becomes a message and a false result.
 */
#include "registries/pronunciation_entry.h"

#include <stdexcept>

#include "collection/database.h"
#include "foundation/errors.h"
#include "registries/phonetic_registries.h"

namespace kv {

namespace {

constexpr TDialogCommandRow<TCharPickerCommand> PickerRows[] = {
    {TCharPickerCommand::Ok, "OK", "Insert the selected phonetic character"},
    {TCharPickerCommand::Cancel, "Cancel", "Close without inserting a character"},
};

constexpr TDialogCommandRow<TPronunciationCommand> PronunciationRows[] = {
    {TPronunciationCommand::InsertChar, "", "Add a selected phonetic character"},
    {TPronunciationCommand::Ok, "&OK", "Add the word with its transcription"},
    {TPronunciationCommand::Cancel, "&Cancel", "Close without adding anything"},
};

}  // namespace

std::span<const TDialogCommandRow<TCharPickerCommand>> CharPickerCommands() { return PickerRows; }
std::span<const TDialogCommandRow<TPronunciationCommand>> PronunciationCommands() { return PronunciationRows; }

// Without a blank, find gives npos and the whole text comes back; a leading blank gives an empty
// word.
std::string FirstWord(const std::string& text) { return text.substr(0, text.find(' ')); }

bool AddPronunciationPair(const std::string& word, const std::string& transcription) {
  if (word.empty() || transcription.empty()) {
    ShowError("Empty name ignored");
    return false;
  }
  try {
    // The phonetic registries lie in the program folder, not the collection.
    CheckWriteAccess(TWriteKind::Content);
    // A null Database and a registry of another type both end as null here, and the throw below is
    // shown by this function's own catch.
    auto* twins = Database ? dynamic_cast<TTwinRegistries*>(Database->Registries.PhoneticRegistries.get()) : nullptr;
    if (!twins) throw std::runtime_error("No phonetic registry found");
    twins->AddPair(word, transcription);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding pronunciation", e);
    return false;
  }
}

}  // namespace kv
