#pragma once
// The question-and-answer text export: "Q: " and "A: " lines (or all texts)
// of the elements' own components, optionally through the loaded replace
// filter, with branch titles ("T: ") and element numbers ("E: ") on
// request. Line breaks inside a text are written as character 2, so the
// question-and-answer text import reads the file back.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace kv {

class TDatabase;

struct TQAExportOptions {
  bool AllTexts = false;  // every text, not only question and answer
  bool Filter = false;    // through the loaded replace filter
  bool Titles = false;    // "T: " + title before each element
  bool ElementIDs = false;
};

// The lines of the elements into out (deleted elements left out); count
// gains the strings the filter replaced. False when cancelled.
bool WriteQAText(TDatabase& db, const std::vector<int32_t>& elements, const TQAExportOptions& options,
                 std::ostream& out, int32_t& replaced,
                 const std::string& fileName = {});

// The export as the user runs it: the options asked, the filter settled,
// the file named in the collection's reports folder, then opened.
void ExportQAText(TDatabase& db, const std::vector<int32_t>& elements, bool allTexts);

}  // namespace kv
