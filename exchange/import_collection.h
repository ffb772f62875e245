#pragma once
// The import of element text into the open collection: the element text a
// person chooses (new elements under the element shown) and the backup of
// the learning process (the collection's own elements get their learning
// data back).
//
// The file is read twice for element text: the first pass creates every
// element and takes its learning data and history, so that the second pass,
// which loads the components, can translate links to elements that come
// later in the file. Numbers read from the file only ever index hash maps.
#include <cstdint>
#include <istream>
#include <string>
#include <unordered_map>
#include <vector>

#include "collection/element_text.h"

namespace kv {

class TDatabase;

enum class TImportKind : uint8_t {
  ElementText = 3,      // new elements from element text
  Transfer = 4,         // new elements from another collection's transfer file
  LearningProcess = 5,  // learning data of the collection's own elements
};

// Reads the next element's lines, up to its "End Element #" line, into list
// (cleared first; empty lines are left out). A block whose number is not a
// positive number is dropped: the list comes back empty. False when the file
// gave no lines at all.
bool ReadElementBlock(std::istream& file, std::vector<std::string>& list);

// A script of an imported element, its element lines renumbered: a line
// whose first word is ELEMENT or TOPIC (any case) becomes "ELEMENT " and the
// element made for the number in its second word (0 when none was made, 1
// when the word is no number); every other line stays as it is.
std::string RenumberScriptLines(const std::string& text, const std::unordered_map<int32_t, int32_t>& elements);

// Whether a transfer's files are integrated into the destination (leave
// false) or left at the source as secondary storage (leave true); false
// when cancelled.
bool AskFilespaceImportMode(bool& leave);

struct TImportCounts {
  int32_t Scanned = 0;   // blocks taken in the first pass
  int32_t Imported = 0;  // blocks whose components were loaded
  int32_t Errors = 0;    // entries of the import's error log
  std::string LastError;
};

class TElementTextImport {
 public:
  // anchor: the parent of every element whose parent is not in the file.
  TElementTextImport(TDatabase& db, TImportKind kind, int32_t anchor);

  // A transfer: the files its text names may lie anywhere in the source
  // collection's folder; with leaveFiles they stay there as this
  // collection's secondary storage where that is possible.
  void SetTransferSource(const std::string& sourceFolder, bool leaveFiles);

  // Runs the import of the file with its progress box and report; false when
  // nothing was imported because the file or its header was refused.
  bool Run(const std::string& file);

  const TImportCounts& Counts() const { return counts_; }
  // File number -> element created for it (element text only).
  const std::unordered_map<int32_t, int32_t>& ElementMap() const { return elementMap_; }

 private:
  bool ReadLearningBackupHeader(std::istream& in, const std::string& file);
  bool CheckImportToken(const std::string& line, const std::string& expected, std::string& value);
  void ImportUserProfile(const std::string& file);
  void CollectElements(std::istream& in);
  // A history whose last repetition is the record's last but counts other
  // repetitions or lapses: the record follows it (or, where it cannot, the
  // history is left out), and the report says so.
  void ReconcileHistory(TElementTextBlock& data, int32_t element);
  void CreateImportedComponents(std::istream& in);
  void RenumberImportedScripts();
  void ReportImportError(const std::string& text);
  bool TextImport() const { return kind_ == TImportKind::ElementText || kind_ == TImportKind::Transfer; }

  TDatabase& db_;
  TImportKind kind_;
  int32_t anchor_;
  std::string context_;
  int32_t linesRead_ = 0;
  int32_t current_ = 0;
  TImportCounts counts_;
  std::unordered_map<int32_t, int32_t> elementMap_;
  std::vector<int32_t> scripts_;  // script members the imported scripts use
  bool historiesStored_ = false;  // a learning import replaced histories
  std::string sourceFolder_;      // a transfer's source collection
  bool leaveFiles_ = false;
  // Where the text's files may come from, and the answers about those
  // outside it, one set for the whole file.
  TElementTextSource files_;
  TNamedFiles named_;
};

}  // namespace kv
