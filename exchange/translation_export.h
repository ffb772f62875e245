#pragma once
// Records of the translation export: a text of the text registry with its
// translation, or a word with its transcription, in the record form of
// registry_text_format.h. The registry window's text export writes them for
// each live member; the export by occurrence for the texts of elements.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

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

// The export by occurrence: the texts of the elements in their order (text
// and spelling components, the captions of sound components), each text
// once with noDuplicates; in mode 2 only elements with an untranslated text.
// The records go into fileName, which keeps what was written when the run
// fails or is cancelled.
class TTranslationExport {
 public:
  TTranslationExport(TDatabase& db, int mode, bool noDuplicates) : db_(db), mode_(mode), noDuplicates_(noDuplicates) {}
  void ExportCollection(const std::string& fileName);
  // first .. last, clamped to the elements and swapped when reversed.
  void ExportRange(const std::string& fileName, int32_t first, int32_t last);
  // The elements of a subset file in its order.
  void ExportSubset(const std::string& fileName, const std::string& subsetFile);

  // The records of one element into out; count numbers the records.
  void ExportElement(std::ostream& out, int32_t element);
  int32_t Count() const { return count_; }

 private:
  void Run(const std::string& fileName, const std::string& caption, const std::vector<int32_t>& elements,
           int every);
  void WriteTextOnce(std::ostream& out, int32_t position, int32_t element);

  TDatabase& db_;
  int mode_;
  bool noDuplicates_;
  int32_t count_ = 0;
  std::vector<bool> written_;
};

// "By original text" (kind 1) or "By translation" (kind 10): the registry in
// its name order, each live member as a translation record.
void ExportRegistryTranslations(TDatabase& db, int kind, const std::string& fileName, int mode);

}  // namespace kv
