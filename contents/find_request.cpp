// The fields of the "Find elements" dialog as a search, and its web query.
#include "contents/find_request.h"

#include <QByteArray>
#include <algorithm>
#include <sstream>

namespace kv {

namespace {

// Splits at line feeds and drops one carriage return before each, so both kinds of line ending
// work. Empty lines vanish, but a line of blanks stays a phrase.
std::vector<std::string> Lines(const std::string& memo) {
  std::vector<std::string> out;
  std::istringstream in(memo);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

// Keeps the first occurrence and its position; the comparison is exact, including case.
void AddOnce(std::vector<std::string>& list, const std::string& phrase) {
  if (std::find(list.begin(), list.end(), phrase) == list.end()) list.push_back(phrase);
}

constexpr TFindCommandRow Rows[] = {
    {TFindCommand::RestoreLast, "&Restore last", "Ctrl+R", false},
    {TFindCommand::ChooseDefinition, "&Choose definition", "Ctrl+S", false},
    {TFindCommand::EditFindText, "Edit find te&xt", "Alt+X", false},
    {TFindCommand::EditAndText, "Edit AND text", "Alt+A", false},
    {TFindCommand::EditOrText, "Edit OR text", "Alt+O", false},
    {TFindCommand::EditNotText, "Edit NOT text", "Alt+N", false},
    {TFindCommand::Close, "Close", "Esc", false},
    {TFindCommand::FocusFindText, "Inv: Edit Find text", "Alt+T", true},
    {TFindCommand::ToggleMatchCase, "Inv: Change Match case", "Alt+C", true},
};

}  // namespace

// The rows have static storage, so the span stays valid for the whole run.
std::span<const TFindCommandRow> FindCommands() { return Rows; }

// With find text "cat", Must-find lines "wing" and "cat" and May-find line "dog", MustFind becomes
// cat, wing, MayFind stays empty and the answer is true. Without Must-find lines the find text
// heads MayFind instead.
bool ReadFindFields(const TFindFields& fields, TSearchDefinition& d) {
  // The definition may still hold the lists of an earlier search.
  d.MustFind.clear();
  d.MayFind.clear();
  d.MustNotFind.clear();
  // The lists below receive this cut text, while the memo phrases go in at full length.
  d.SearchText = CutAtCharacter(fields.FindText);
  bool mayIgnored = false;
  const std::vector<std::string> must = Lines(fields.MustFind), may = Lines(fields.MayFind);
  if (!must.empty()) {
    if (!d.SearchText.empty()) d.MustFind.push_back(d.SearchText);
    for (const std::string& phrase : must) AddOnce(d.MustFind, phrase);
    mayIgnored = !may.empty();
  } else {
    if (!d.SearchText.empty()) d.MayFind.push_back(d.SearchText);
    for (const std::string& phrase : may) d.MayFind.push_back(phrase);
  }
  d.MustNotFind = Lines(fields.MustNotFind);
  d.CaseSensitive = fields.MatchCase;
  d.MatchWords = fields.MatchWords;
  return mayIgnored;
}

// Every phrase ends with a line feed, which Lines splits again when the memo is read back.
std::string PhraseLines(const std::vector<std::string>& phrases) {
  std::string out;
  for (const std::string& phrase : phrases) out += phrase + "\n";
  return out;
}

std::string WebQuery(const TSearchDefinition& d) {
  std::string query;
  for (const std::string& phrase : d.MustFind) query += " " + phrase;
  // The first phrase starts an empty query without " OR ", so "cat" and "dog" give "cat OR dog".
  for (const std::string& phrase : d.MayFind) query = query.empty() ? phrase : query + " OR " + phrase;
  for (const std::string& phrase : d.MustNotFind) query += " -" + phrase;
  // Must-find and Must-not-find terms bring a leading blank, removed here. A query of nothing but
  // blanks becomes empty.
  const size_t first = query.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return query.substr(first, query.find_last_not_of(' ') - first + 1);
}

std::string WebSearchAddress(const std::string& query) {
  // The encoding works on UTF-8 bytes, so é becomes %C3%A9 and a blank %20.
  const QByteArray encoded = QByteArray::fromStdString(query).toPercentEncoding();
  return "https://www.google.com/search?q=" + encoded.toStdString();
}

bool TakeUnicodeFind(const std::string& htmlText, const std::string& plainText, TSearchDefinition& d) {
  d.MustFind.clear();
  d.MayFind.clear();
  d.MustNotFind.clear();
  d.SearchText = CutAtCharacter(htmlText);
  // The plain text steps in when the cut HTML text is empty, whereas the answer below looks at
  // both texts uncut.
  if (d.SearchText.empty()) d.SearchText = CutAtCharacter(plainText);
  d.MatchWords = false;
  d.CaseSensitive = true;
  d.MultiTerm = false;
  return !htmlText.empty() && !plainText.empty();
}

}  // namespace kv
