#pragma once
// Records of the translation export: a text of the text registry with its
// translation, or a word with its transcription, in the record form of
// registry_text_format.h. The registry window's text export writes them for
// each live member; the export by occurrence for the texts of elements.
#include <cstdint>
#include <ostream>

namespace kv {

class TDatabase;

// 0 only translated texts, 1 only untranslated, 2 context (every text of an
// element with an untranslated one), 3 all.
enum TTranslationExportMode : int { temTranslated = 0, temUntranslated = 1, temContext = 2, temAll = 3 };

// The record of text member `position` (found in `element`, 0: none) when
// the mode lets it through; count numbers the records written.
void WriteTranslationRecord(TDatabase& db, std::ostream& out, int32_t position, int32_t element, int32_t& count,
                            int mode);
// The record of a lexicon (kind 3) or phonetic-word (kind 11) member with
// its transcription; in mode 1 only words starting with a letter whose
// transcription is unknown, each with "?".
void WriteTranscriptionRecord(TDatabase& db, std::ostream& out, int kind, int32_t position, int32_t& count,
                              int mode);

}  // namespace kv
