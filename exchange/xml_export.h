#pragma once
// The export of elements as XML learning material: every element nested
// under its ancestors, with its question, answer and learning data.
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class TDatabase;

struct TXmlExportOptions {
  // 0: texts as stored; else the code page the texts are read in, and every
  // character from 128 up goes out as a numeric character reference.
  int32_t CodePage = 0;
  bool ApplyFilter = false;  // texts pass through the collection's replace filter
};

// Writes the document of the elements, taken in their order, to the file
// (replaced whole at the end); deleted elements and elements without
// components are left out (the latter stay as ancestors). The memory it
// takes grows with the number of nodes (tens of bytes each), not with their
// texts. False when nothing could be saved.
bool WriteXMLFile(TDatabase& db, const std::vector<int32_t>& items, const std::string& file,
                  const TXmlExportOptions& options);
// The options dialog: false when the person cancels.
bool AskXMLExportOptions(TXmlExportOptions& options);
// The command: options, file name, export and the file opened in the shell.
void ExportAsXML(TDatabase& db, const std::vector<int32_t>& items);

}  // namespace kv
