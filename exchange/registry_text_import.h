#pragma once
// Registry texts, translations and transcriptions read back from the text
// files of the registry text export (registry_text_format.h): replacement
// texts for the members of one registry, translations of the text
// registry's members, and transcriptions of words of the phonetic pair.
// Problem records are logged and skipped; a statistics block ends the log.
#include <cstdint>
#include <istream>
#include <string>

namespace kv {

class TDatabase;
class IRegistry;
class TProgressBox;

struct TRegistryTextCounts {
  int32_t Imported = 0, Replaced = 0, Merged = 0, NotFound = 0, Unchanged = 0, Untranslated = 0;
};

TRegistryTextCounts ImportRegistryTexts(IRegistry& registry, std::istream& in, TProgressBox& box);
TRegistryTextCounts ImportTranslations(TDatabase& db, std::istream& in, TProgressBox& box);
TRegistryTextCounts ImportTranscriptions(TDatabase& db, std::istream& in, TProgressBox& box);

// The alternatives of old and new (separated by "/") in one list: each once,
// and none that is part of a later one. The merge is logged.
std::string MergeTranslationTexts(const std::string& text, const std::string& old, const std::string& added);

// The registry window's "Import text": a file of the collection's reports
// folder into the registry (the phonetic word registry reads transcriptions).
void ImportRegistryTextFile(TDatabase& db, IRegistry& registry);

// The main window's translation import: the user names the translation
// language (its registry merged with, or replaced by, what the file holds),
// then picks a file of the collection's translat folder, which is read into
// the text and translation registries.
void ImportTranslationText(TDatabase& db);
// The last step of it: the file read into the registries with a progress
// box and the report "imptrans".
void ImportTextToRegistry(TDatabase& db, const std::string& fileName);

}  // namespace kv
