#pragma once
// Replace filters (.flt): texts to cut out of element texts, texts to
// replace by others, and spans between delimiters to remove or to copy into
// the element's comment. One filter is loaded at a time.
//
// A filter file is read line by line. A line naming a section ([INCLUDE],
// [EXCLUDE], [DELIMITERS], [OPTIONS], [REPLACE], [CUT]; anywhere, any case)
// starts it; every other line is an entry of the section in force, split
// into blank-separated tokens ('quoted' tokens may hold blanks). In
// [REPLACE] and [CUT] a token "#" + 0..255 (or "#$" + hex) is that one
// character. Only the delimiters, the replace pairs and REVERSE act on
// texts; the other sections and options are kept.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace kv {

enum class TFilterSection : uint8_t { Include, Exclude, Delimiters, Options, Replace, Cut };

struct TFilterDelimiter {
  std::string Start, End;
  bool Comment = false;  // the span goes to the comment and stays in the text
};

struct TFilterPair {
  std::string Find, Replacement;
  bool Comment = false;  // the cut text goes to the comment
};

class TReplaceFilter {
 public:
  static constexpr size_t MaxEntries = 130;

  // Reads the filter file; "Cannot load filter" and false when it cannot be
  // read. The tables are replaced; the section in force carries over.
  bool LoadFilter(const std::string& fileName);
  void LoadFrom(std::istream& in);
  void ParseFilterLine(const std::string& line);

  // Cuts and replaces in s; true when it changed s or collected a comment
  // (collected texts are appended to comment, joined by " | "). cutToEnd:
  // a start delimiter without an end cuts the rest of s.
  bool FilterString(std::string& s, bool cutToEnd, std::string& comment) const;
  // FilterString with the comment dropped; a change is shown in the open
  // progress box, written to the report and counted.
  bool FilterStringWithReport(std::string& s, bool cutToEnd, int32_t& count) const;
  void FilterStringList(std::vector<std::string>& list, bool cutToEnd, int32_t& count) const;

  TFilterSection Section = TFilterSection::Include;
  uint8_t NoWav = 0, NoBmp = 0, Reset = 0, Slim = 0, Reverse = 0, OrData = 0, KeepNull = 0;
  std::vector<std::string> Include, Exclude;
  std::vector<TFilterDelimiter> Delimiters;
  std::vector<TFilterPair> Replace;  // [REPLACE] and [CUT] entries in file order

 private:
  bool ApplyDelimiters(std::string& s, bool cutToEnd, std::string& comment) const;
  bool ApplyReplacePairs(std::string& s, std::string& comment) const;
  bool HasRoom(size_t used) const;
  void ParseOptions(const std::string& line);
  void AddReplaceEntry(std::string& line, bool cut);
  void ReverseReplacePairs();
};

// The loaded filter of the run.
extern TReplaceFilter ReplaceFilter;

// "Nothing changed", or the number of members modified.
std::string ReportFilterChanges(int32_t count);

}  // namespace kv
