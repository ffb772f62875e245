// Reading and applying replace filters.
#include "exchange/replace_filter.h"

#include <fstream>
#include <stdexcept>

#include "exchange/text_import_lines.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/text_utils.h"

namespace kv {

// Reads a filter file section by section and applies the result to strings. Loading fills the
// lists and flags line by line and swaps the replace pairs at the end if the file asks for it.
// Filtering runs the delimiters first and the replace pairs on what they leave, while texts marked
// for the comment are gathered on the way. This one global filter is shared by its users, so a
// load changes what all of them apply.
TReplaceFilter ReplaceFilter;

namespace {

// The index of a name is cast to TFilterSection, so the order here must be that of the
// enumeration.
constexpr const char* kSectionNames[] = {"[INCLUDE]", "[EXCLUDE]", "[DELIMITERS]", "[OPTIONS]", "[REPLACE]", "[CUT]"};

void AppendComment(std::string& comment, const std::string& text) {
  if (!comment.empty()) comment += " | ";
  comment += text;
}

// The bar is trimmed too, so a separator left at either end by a cut goes with the blanks.
void TrimFilteredEnds(std::string& s) {
  static const TCharSet ends = MakeCharSet("\n\f\r |");
  TrimCharSet(s, ends, true, true);
}

// "#13" or "#$0D" stands for the one character of that code.
std::string CharacterToken(const std::string& token) {
  // "#$0D" is read as hexadecimal and "#13" as decimal, and both give character 13. A token that
  // does not fit, such as "#", "#1234" or "#300", stays the literal text it is.
  if (token.size() < 2 || token[0] != '#') return token;
  const bool hex = token[1] == '$';
  const std::string digits = token.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 3) return token;
  int value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return token;
    value = value * (hex ? 16 : 10) + d;
  }
  if (value > 255) return token;
  return std::string(1, static_cast<char>(value));
}

// Takes the word off the line, so repeated calls deliver the fields in order; a missing field
// comes back empty.
std::string NextToken(std::string& line) {
  std::string token;
  CutFirstToken(line, ' ', token);
  return token;
}

}  // namespace

std::string ReportFilterChanges(int32_t count) {
  if (count == 0) return "Nothing changed";
  return std::to_string(count) + " registry member" + (count == 1 ? " has" : "s have") + " been modified";
}

bool TReplaceFilter::LoadFilter(const std::string& fileName) {
  // Cleared before the file is opened, so after a failed opening the filter has no entries and
  // changes nothing.
  Include.clear();
  Exclude.clear();
  Delimiters.clear();
  Replace.clear();
  Reverse = OrData = KeepNull = 0;
  try {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw std::runtime_error("The file cannot be opened");
    LoadFrom(in);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Cannot load filter\r\n") + fileName, e);
    return false;
  }
}

void TReplaceFilter::LoadFrom(std::istream& in) {
  std::string line;
  while (NextImportLine(in, line)) ParseFilterLine(line);
  // Done after the last line, since the option may stand before or after the pairs it concerns.
  if (Reverse) ReverseReplacePairs();
}

bool TReplaceFilter::HasRoom(size_t used) const {
  if (used < MaxEntries) return true;
  ShowError("Too many filter strings\r\n(max=" + std::to_string(MaxEntries) + ")");
  return false;
}

void TReplaceFilter::ParseFilterLine(const std::string& text) {
  for (size_t i = 0; i < std::size(kSectionNames); ++i) {
    // The name may stand anywhere in the line and in any case. Such a line only switches the
    // section and is never an entry itself.
    if (FindIgnoreCase(text, kSectionNames[i]) != std::string::npos) {
      Section = static_cast<TFilterSection>(i);
      return;
    }
  }
  std::string line = text;
  switch (Section) {
    case TFilterSection::Include: {
      if (!HasRoom(Include.size())) return;
      std::string token = NextToken(line);
      if (!token.empty()) Include.push_back(std::move(token));
      return;
    }
    case TFilterSection::Exclude:
      if (!HasRoom(Exclude.size())) return;
      // Takes the whole line with its blanks, unlike the include section, which keeps only the
      // first word.
      if (!text.empty()) Exclude.push_back(text);
      return;
    case TFilterSection::Delimiters: {
      if (!HasRoom(Delimiters.size())) return;
      TFilterDelimiter d;
      d.Start = NextToken(line);
      d.End = NextToken(line);
      // With "( ) COMMENT" the text between the brackets is copied to the comment and stays in
      // place; without the third word it is cut.
      d.Comment = SameTextAscii(NextToken(line), "COMMENT");
      if (!d.Start.empty() && !d.End.empty()) Delimiters.push_back(std::move(d));
      return;
    }
    case TFilterSection::Options: ParseOptions(text); return;
    case TFilterSection::Replace: AddReplaceEntry(line, false); return;
    case TFilterSection::Cut: AddReplaceEntry(line, true); return;
  }
}

void TReplaceFilter::ParseOptions(const std::string& line) {
  struct TOption {
    const char* Word;
    uint8_t TReplaceFilter::*Flag;
    uint8_t Value;
  };
  static const TOption options[] = {
      {"FULL", &TReplaceFilter::Slim, 0},       {"SLIM", &TReplaceFilter::Slim, 1},
      {"RESET", &TReplaceFilter::Reset, 1},     {"ORDATA", &TReplaceFilter::OrData, 1},
      {"NO-WAV", &TReplaceFilter::NoWav, 1},    {"NO-BMP", &TReplaceFilter::NoBmp, 1},
      {"REVERSE", &TReplaceFilter::Reverse, 1}, {"KEEP-NULL", &TReplaceFilter::KeepNull, 1},
  };
  for (const TOption& o : options) {
    // The first word of the table found in the line decides and ends the search, so each option
    // needs a line of its own: "SLIM RESET" sets Slim only.
    if (FindIgnoreCase(line, o.Word) != std::string::npos) {
      this->*o.Flag = o.Value;
      return;
    }
  }
}

// A cut entry is a pair with an empty replacement, so both sections share one list and are applied
// in the order they were read.
void TReplaceFilter::AddReplaceEntry(std::string& line, bool cut) {
  if (!HasRoom(Replace.size())) return;
  TFilterPair p;
  p.Find = CharacterToken(NextToken(line));
  if (cut) {
    p.Comment = SameTextAscii(NextToken(line), "COMMENT");
  } else {
    p.Replacement = CharacterToken(NextToken(line));
    // A pair that undoes or chains an earlier one is worth a warning.
    for (size_t i = 0; i < Replace.size(); ++i) {
      const TFilterPair& earlier = Replace[i];
      // After "a b" a pair "b c" gives the warning a->b->c. It is a notice only, and the pair is
      // still added.
      if (p.Find.empty() || earlier.Replacement != p.Find) continue;
      ShowInformation("Warning! Futile conversion\r\n" + earlier.Find + "->" + earlier.Replacement + "->" +
                      p.Replacement + "\r\nLines: " + std::to_string(i + 1) + " and " +
                      std::to_string(Replace.size() + 1));
    }
  }
  if (!p.Find.empty()) Replace.push_back(std::move(p));
}

void TReplaceFilter::ReverseReplacePairs() {
  // The whole replacement becomes the find text: a shortened one would find
  // texts the filter never wrote.
  for (TFilterPair& p : Replace) std::swap(p.Find, p.Replacement);
  // A pair without a replacement, such as a cut, has an empty find text after the swap. That would
  // match at the start of any string, so it is removed.
  std::erase_if(Replace, [](const TFilterPair& p) { return p.Find.empty(); });
}

bool TReplaceFilter::ApplyDelimiters(std::string& s, bool cutToEnd, std::string& comment) const {
  bool changed = false;
  for (const TFilterDelimiter& d : Delimiters) {
    if (!d.Comment) {
      std::string removed;
      if (CutTagBlocks(s, removed, d.Start, d.End, "", true, cutToEnd)) changed = true;
      continue;
    }
    size_t from = 0;
    for (;;) {
      const size_t start = s.find(d.Start, from);
      if (start == std::string::npos) break;
      const size_t inner = start + d.Start.size();
      const size_t end = s.find(d.End, inner);
      // The end must follow within 255 characters of the start text.
      if (end == std::string::npos || end - inner > 255) break;
      AppendComment(comment, s.substr(inner, end - inner));
      changed = true;
      // The search goes on behind the end text, so one end text never closes two blocks.
      from = end + d.End.size();
    }
  }
  if (changed) TrimFilteredEnds(s);
  return changed;
}

// Each entry works on the result of the ones before it. With "a" to "b", "aba" becomes "bbb".
// Cutting "ab" from "aabb" leaves "ab": the pair formed by the cut begins before the point already
// reached, so it stays.
bool TReplaceFilter::ApplyReplacePairs(std::string& s, std::string& comment) const {
  bool changed = false;
  for (const TFilterPair& p : Replace) {
    // Positions count from 1; an occurrence at or before the end of the
    // last replacement ends the entry, so a replacement that holds its own
    // find text is never replaced again.
    size_t last = 0;
    for (;;) {
      const size_t at = s.find(p.Find);
      if (at == std::string::npos || at + 1 <= last) break;
      if (p.Comment) AppendComment(comment, p.Find);
      s.replace(at, p.Find.size(), p.Replacement);
      last = at + p.Replacement.size();
      changed = true;
    }
  }
  if (changed) TrimFilteredEnds(s);
  return changed;
}

bool TReplaceFilter::FilterString(std::string& s, bool cutToEnd, std::string& comment) const {
  bool changed = false;
  try {
    changed = ApplyDelimiters(s, cutToEnd, comment);
    // The call stands before the "or" because the pairs must run even when the delimiters have
    // already changed something.
    changed = ApplyReplacePairs(s, comment) || changed;
  } catch (const std::exception& e) {
    // The string keeps what was done before the exception, and the result tells only of steps that
    // were completed.
    ShowExceptionError("Error filtering " + s, e);
  }
  return changed;
}

bool TReplaceFilter::FilterStringWithReport(std::string& s, bool cutToEnd, int32_t& count) const {
  const std::string old = s;
  // Needed for the call but dropped afterwards; here the texts meant for a comment are not passed
  // on.
  std::string comment;
  if (!FilterString(s, cutToEnd, comment)) return false;
  if (ProgressBox) ProgressBox->AddMessage(old, false);
  WriteReportLine("Replacing: " + old + "\r\n   with: " + s);
  ++count;
  return true;
}

// `count` is raised by one for each changed line and never reset here, so a caller can add up
// several lists.
void TReplaceFilter::FilterStringList(std::vector<std::string>& list, bool cutToEnd, int32_t& count) const {
  for (std::string& line : list) FilterStringWithReport(line, cutToEnd, count);
}

}  // namespace kv
