#pragma once
// Elements written as text in the element text form: a branch (the text
// export and the transfer), and the learning-process backup of a branch or
// of the whole collection (records and repetition histories without
// components, after a header), which the element-text merge reads back.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace kv {

class TDatabase;

enum class TTextExportMode : uint8_t {
  Text = 3,
  Transfer = 4,
  LearningAll = 5,
  LearningMemorized = 6,
};

struct TTextExportOptions {
  TTextExportMode Mode = TTextExportMode::Text;
  bool Components = true;
  bool LearningProcess = true;  // carried along: the record is always written
  bool History = true;
};

// One element (its components merged with its template's) and an empty
// line; a failure is reported and loses only this element.
void WriteElementAsText(TDatabase& db, std::ostream& out, int32_t element, const TTextExportOptions& options);
// Root and its descendants in tree order into the file (rewritten); the
// learning modes write the backup header first and leave out deleted
// elements (and, memorized only, the pending and dismissed ones). True
// when the file was written, also when cancelled.
bool ExportBranchAsText(TDatabase& db, int32_t root, const std::string& fileName, const TTextExportOptions& options);
// The header of the learning-process backup in fileName.
void WriteLearningBackupHeader(TDatabase& db, std::ostream& out, const std::string& fileName);

// "Select text export options:": components, learning process and
// repetition history, all ticked at first; false when cancelled.
bool AskTextExportOptions(TTextExportOptions& options);

// The elements in their order, each after its ancestors and each once, so
// that the import can rebuild the tree; deleted elements are left out.
bool ExportElementsAsText(TDatabase& db, const std::vector<int32_t>& elements, const std::string& fileName);
// The elements of a subset file (read, never written back).
bool ExportSubsetAsText(TDatabase& db, const std::string& subsetFile, const std::string& fileName);

// The main window's "As text": root and its branch into a file the user
// names, with the options asked; the file is opened afterwards.
void ExportBranchText(TDatabase& db, int32_t root);

// A browser's "Export as text": its elements into a file the user names in
// the collection's reports folder, then opened.
void ExportElementsText(TDatabase& db, const std::vector<int32_t>& elements);

// The main window's "Learning process" (root 1: the whole collection, with
// the optimization record copied beside the file as .LR1).
void ExportLearningProcess(TDatabase& db, int32_t root);

}  // namespace kv
