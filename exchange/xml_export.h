#pragma once
// The export of elements as XML learning material: every element nested
// under its ancestors, with its question, answer and learning data.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class TDatabase;
struct TXmlNode;

struct TXmlExportOptions {
  // 0: texts as stored; else the code page the texts are read in, and every
  // character from 128 up goes out as a numeric character reference.
  int32_t CodePage = 0;
  bool ApplyFilter = false;  // texts pass through the collection's replace filter
};

// Builds the document of the elements, in their order; deleted elements and
// elements without components are left out (the latter stay as ancestors).
std::unique_ptr<TXmlNode> BuildXmlDocument(TDatabase& db, const std::vector<int32_t>& items,
                                           const TXmlExportOptions& options);
// Builds the document and saves it; false when nothing could be saved.
bool WriteXMLFile(TDatabase& db, const std::vector<int32_t>& items, const std::string& file,
                  const TXmlExportOptions& options);
// The options dialog: false when the person cancels.
bool AskXMLExportOptions(TXmlExportOptions& options);
// The command: options, file name, export and the file opened in the shell.
void ExportAsXML(TDatabase& db, const std::vector<int32_t>& items);

}  // namespace kv
