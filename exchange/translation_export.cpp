// The translation export's records.
#include "exchange/translation_export.h"

#include <cctype>

#include "collection/database.h"
#include "exchange/registry_text_format.h"
#include "registries/phonetic_registries.h"
#include "registries/translation_registry.h"

namespace kv {

namespace {

std::string MemberText(IRegistry& registry, int32_t position) {
  std::string text;
  int32_t p = position;
  registry.GetMemberName(p, text);
  return text;
}

}  // namespace

void WriteTranslationRecord(TDatabase& db, std::ostream& out, int32_t position, int32_t element, int32_t& count,
                            int mode) {
  IRegistry* texts = db.GetRegistry(rkText);
  if (!texts || position <= 0) return;
  const std::string translation = GetTranslation(position);
  const bool untranslated = translation == "???";
  if ((mode == temTranslated && untranslated) || (mode == temUntranslated && !untranslated)) return;
  ++count;
  const std::string pos = "Pos=" + std::to_string(position);
  WriteRecordHeader(out, count, TRecordPart::Text, element > 0 ? "El=" + std::to_string(element) : pos);
  WriteRecordText(out, MemberText(*texts, position));
  WriteRecordHeader(out, count, TRecordPart::Translation, pos);
  WriteRecordText(out, translation);
  WriteRecordEnd(out);
}

void WriteTranscriptionRecord(TDatabase& db, std::ostream& out, int kind, int32_t position, int32_t& count,
                              int mode) {
  auto* twins = dynamic_cast<TTwinRegistries*>(db.Registries.PhoneticRegistries.get());
  if (!twins) return;
  std::string word, transcription;
  if (kind == rkLexicon) {
    IRegistry* lexicon = db.GetRegistry(rkLexicon);
    if (!lexicon) return;
    word = MemberText(*lexicon, position);
    transcription = twins->GetWordTranscription(word);
  } else if (kind == rkPhoneticWord) {
    word = MemberText(twins->WordRegistry(), position);
    transcription = twins->GetTranscriptionOf(position);
  } else {
    return;
  }
  if (mode == temUntranslated) {
    const char first = word.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    if (!transcription.empty() && transcription[0] != '?') return;
    if (first < 'A' || first > 'Z') return;
    transcription = "?";
  }
  ++count;
  const std::string pos = "Pos=" + std::to_string(position);
  WriteRecordHeader(out, count, TRecordPart::Text, pos);
  WriteRecordText(out, word);
  WriteRecordHeader(out, count, TRecordPart::Transcription, pos);
  WriteRecordText(out, transcription);
  WriteRecordEnd(out);
}

}  // namespace kv
