// The translation export's records.
#include "exchange/translation_export.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "collection/component_data.h"
#include "collection/database.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"
#include "platform/atomic_replace.h"
#include "exchange/registry_text_format.h"
#include "registries/phonetic_registries.h"
#include "registries/registry.h"
#include "registries/translation_registry.h"

namespace kv {

namespace {

std::string TranslatedMemberText(IRegistry& registry, int32_t position) {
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
  // Counted only after the filters, so the record numbers have no gaps. Both parts of a record
  // carry the same number.
  ++count;
  const std::string pos = "Pos=" + std::to_string(position);
  // The text part names the element when there is one, the translation part always the position.
  // Text 12 found in element 7 gives "El=7" and then "Pos=12"; without an element both say
  // "Pos=12".
  WriteRecordHeader(out, count, TRecordPart::Text, element > 0 ? "El=" + std::to_string(element) : pos);
  WriteRecordText(out, TranslatedMemberText(*texts, position));
  WriteRecordHeader(out, count, TRecordPart::Translation, pos);
  WriteRecordText(out, translation);
  WriteRecordEnd(out);
}

void WriteTranscriptionRecord(TDatabase& db, std::ostream& out, int kind, int32_t position, int32_t& count,
                              int mode) {
  // Without the twin registries nothing is written and count stays as it was.
  auto* twins = dynamic_cast<TTwinRegistries*>(db.Registries.PhoneticRegistries.get());
  if (!twins) return;
  std::string word, transcription;
  if (kind == rkLexicon) {
    IRegistry* lexicon = db.GetRegistry(rkLexicon);
    if (!lexicon) return;
    word = TranslatedMemberText(*lexicon, position);
    // A lexicon member is looked up by its spelling, as its position belongs to another registry;
    // a phonetic word is looked up by its own position.
    transcription = twins->GetWordTranscription(word);
  } else if (kind == rkPhoneticWord) {
    word = TranslatedMemberText(twins->WordRegistry(), position);
    transcription = twins->GetTranscriptionOf(position);
  } else {
    return;
  }
  if (mode == temUntranslated) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes from 128 up may be in a plain char. An empty word gives '\0' and is dropped by the
    // range test.
    const char first = word.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    // An empty transcription and one that starts with '?' both count as unknown; both are written
    // as a single "?".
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

void TTranslationExport::WriteTextOnce(std::ostream& out, int32_t position, int32_t element) {
  if (position <= 0) return;
  if (noDuplicates_) {
    // The marks are indexed by text position, not by element, so the size given in Run is only a
    // start and the vector grows as needed. It also grows from empty when ExportElement is called
    // without Run. The mark is set before the mode filter, so a text that was filtered out is not
    // tried again either.
    const auto p = static_cast<size_t>(position);
    if (p >= written_.size()) written_.resize(p + 1);
    if (written_[p]) return;
    written_[p] = true;
  }
  WriteTranslationRecord(db_, out, position, element, count_, mode_);
}

void TTranslationExport::ExportElement(std::ostream& out, int32_t element) {
  TComponentData data(db_.ComponentData->Database);
  if (!data.LoadElement(element) || data.ComponentNo == 0) return;
  // The texts are gathered before any is written, since context mode must see them all first. With
  // text 12 translated and text 15 not, mode 2 writes both, mode 1 only 15 and mode 0 only 12.
  std::vector<int32_t> texts;
  for (int i = 1; i <= data.ComponentNo; ++i) {
    switch (data.GetComponentType(i)) {
      case ctText:
      case ctSpell:
      case ctSound: texts.push_back(data.GetTextMember(i)); break;
      default: break;
    }
  }
  if (mode_ == temContext) {
    bool untranslated = false;
    // A component without a text member (0 or less) does not count as untranslated; WriteTextOnce
    // passes over it too.
    for (int32_t p : texts) untranslated = untranslated || (p > 0 && !IsTranslated(p));
    if (!untranslated) return;
  }
  for (int32_t p : texts) WriteTextOnce(out, p, element);
}

void TTranslationExport::Run(const std::string& fileName, const std::string& caption,
                             const std::vector<int32_t>& elements, int every) {
  // The records are built up in memory and reach the file in one replacement at the end.
  std::ostringstream out;
  try {
    // Cleared for each run, so a text written by an earlier run is written again.
    written_.assign(static_cast<size_t>(db_.GetElementCount()) + 1, false);
    TProgressBox box;
    box.Start(caption, static_cast<int64_t>(elements.size()));
    for (size_t i = 1; i <= elements.size(); ++i) {
      const int32_t e = elements[i - 1];
      // Progress and the cancel button are looked at once in every `every` elements, which must be
      // above 0 as it divides. The test stands before the check for deleted elements, so a long
      // row of them still moves the bar. Cancelling leaves only the loop, and the records so far
      // are saved below.
      if (i % static_cast<size_t>(every) == 0) {
        box.ShowDone(static_cast<int64_t>(i));
        if (box.Break()) break;
      }
      if (!db_.IsValidElement(e) || db_.IsDeleted(e)) continue;
      ExportElement(out, e);
    }
    box.Finish();
    ReplaceFile(fileName, out.str());
  } catch (const std::exception& e) {
    // What was written so far stays.
    try {
      // A second failure is swallowed, so that the user is told of the first one, which is the
      // cause.
      ReplaceFile(fileName, out.str());
    } catch (const std::exception&) {
    }
    ShowExceptionError("Error exporting translation to " + fileName, e);
  }
}

void TTranslationExport::ExportCollection(const std::string& fileName) {
  std::vector<int32_t> elements;
  const int32_t count = db_.GetElementCount();
  for (int32_t e = 1; e <= count; ++e) elements.push_back(e);
  Run(fileName, "Exporting system translations", elements, 8);
}

void TTranslationExport::ExportRange(const std::string& fileName, int32_t first, int32_t last) {
  const int32_t count = db_.GetElementCount();
  // The swap must come before the clamping. With 30 elements, 50 to 10 becomes 10 to 50 and then
  // 10 to 30. A range of 40 to 50 becomes 40 to 30, which gives an empty list and a file without
  // records.
  if (first > last) std::swap(first, last);
  first = std::max(first, 1);
  last = std::min(last, count);
  std::vector<int32_t> elements;
  for (int32_t e = first; e <= last; ++e) elements.push_back(e);
  Run(fileName, "Exporting range translations", elements, 4);
}

void TTranslationExport::ExportSubset(const std::string& fileName, const std::string& subsetFile) {
  // With the error code a path that cannot be examined counts as not found and does not throw.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(subsetFile, ec)) {
    ShowInformation("File not found: \r\n" + subsetFile);
    return;
  }
  // Subset places count from 1. Numbers of missing or deleted elements may be in the file, as Run
  // skips them.
  const TQueue subset(subsetFile, false);
  std::vector<int32_t> elements;
  for (int32_t p = 1; p <= subset.Count(); ++p) elements.push_back(subset.GetItem(p));
  Run(fileName, "Exporting subset translations", elements, 3);
}

void ExportRegistryTranslations(TDatabase& db, int kind, const std::string& fileName, int mode) {
  // The text export needs TRegistry, so a registry that is absent and one of another class end in
  // the same message.
  auto* registry = dynamic_cast<TRegistry*>(db.GetRegistry(kind));
  if (!registry) {
    ShowError("Error exporting translation to " + fileName + "\r\nThe collection has no such registry");
    return;
  }
  registry->ExportToTextFile(fileName, true, mode);
}

}  // namespace kv
