// The search settings and the definitions of search.ini.
#include "contents/search_settings.h"

#include <QString>
#include <algorithm>
#include <stdexcept>

#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "platform/ini_file.h"

namespace kv {

TSearchDefinition SearchSettings;

// Cuts by bytes, never inside a character. For "ab€" (five bytes) and a limit of 4, index 4 and
// index 3 hold continuation bytes, so end steps back to 2, the euro's lead byte, and "ab" is
// returned.
std::string CutAtCharacter(std::string_view utf8, size_t maxBytes) {
  if (utf8.size() <= maxBytes) return std::string(utf8);
  // Reading utf8[end] stays in range, because the text is known here to be longer than maxBytes.
  size_t end = maxBytes;
  // Back over continuation bytes to the start of the character that does
  // not fit whole.
  while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
  return std::string(utf8.substr(0, end));
}

// Plain ASCII text is folded byte by byte; a single byte of 0x80 or more sends the whole text
// through QString. The folded text can differ in length from the input, as "ß" becomes "SS".
std::string FoldSearchCase(std::string_view utf8) {
  bool ascii = true;
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) {
    std::string out(utf8);
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
  }
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUpper().toStdString();
}

void PrepareSearchPattern(TSearchDefinition& d) {
  // The cut comes before the folding, so the pattern is always made from the text that is kept.
  d.SearchText = CutAtCharacter(d.SearchText);
  d.SearchPattern = d.CaseSensitive ? d.SearchText : FoldSearchCase(d.SearchText);
  // A single-phrase search ends here and leaves the three lists as they are.
  if (!d.MultiTerm) return;
  if (!d.CaseSensitive)
    for (auto* list : {&d.MustFind, &d.MayFind, &d.MustNotFind})
      for (std::string& phrase : *list) phrase = FoldSearchCase(phrase);
  // The find text leads the May-find phrases.
  if (!d.SearchPattern.empty()) {
    // Erasing the pattern first keeps it from standing twice. With the pattern "B" and May-find
    // {"A", "B"}, the list becomes {"B", "A"}, and preparing the same definition again changes
    // nothing.
    std::erase(d.MayFind, d.SearchPattern);
    d.MayFind.insert(d.MayFind.begin(), d.SearchPattern);
  }
  // Without a find text the first May-find phrase stands in for it, in its folded form unless the
  // search is case sensitive. SearchPattern stays empty in this case.
  if (d.SearchText.empty() && !d.MayFind.empty()) d.SearchText = d.MayFind.front();
}

void TakeFindSettings(TSearchDefinition& d, const std::string& text, bool matchCase, bool wholeWord) {
  d.SearchText = text;
  d.CaseSensitive = matchCase;
  d.MatchWords = wholeWord;
  // Cleared before the call below, so that PrepareSearchPattern makes just the pattern. Kind,
  // RegistryKind and Subset keep their values.
  d.MultiTerm = false;
  d.MustFind.clear();
  d.MayFind.clear();
  d.MustNotFind.clear();
  PrepareSearchPattern(d);
}

namespace {

constexpr const char* MustFindKey = "Must find";
constexpr const char* MayFindKey = "May find";
constexpr const char* MustNotFindKey = "Must not find";

// A phrase as the file can store it again: a line break a damaged file
// left inside a value is a blank, as it would be written.
std::string Phrase(std::string value) {
  // Breaks become blanks before the trimming, so a value made up of nothing but breaks ends up
  // empty.
  for (char& c : value)
    if (c == '\r' || c == '\n') c = ' ';
  const size_t first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // Both ends are inclusive, hence the + 1: in "  a b " the first kept index is 2 and the last is
  // 4, which gives three characters.
  return value.substr(first, value.find_last_not_of(" \t") - first + 1);
}

std::string Numbered(const char* key, size_t n) { return std::string(key) + " " + std::to_string(n); }

// A list ends at its first empty value.
std::vector<std::string> ReadList(const TIniFile& ini, const std::string& section, const char* key) {
  std::vector<std::string> list;
  // Keys count from 1. A missing key reads as the empty default, so it ends the list just as an
  // empty value does.
  for (size_t n = 1;; ++n) {
    std::string value = Phrase(ini.ReadString(section, Numbered(key, n), ""));
    if (value.empty()) return list;
    list.push_back(std::move(value));
  }
}

void WriteList(TIniFile& ini, const std::string& section, const char* key, const std::vector<std::string>& list) {
  // The number grows only for phrases that are written: {"a", "", "b"} is stored under 1 and 2. A
  // gap would make ReadList stop early and lose the rest.
  size_t n = 0;
  for (const std::string& phrase : list)
    if (!phrase.empty()) ini.WriteString(section, Numbered(key, ++n), phrase);
}

bool SameName(const std::string& a, const std::string& b) {
  // The four-iterator form also compares lengths, so a mere prefix does not match. The casts
  // matter because tolower is undefined for negative char values.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

void WriteNames(TIniFile& ini, const std::vector<std::string>& names) {
  // The old section goes first; otherwise a list shrunk from three names to two would still show
  // the old "Def 3".
  ini.EraseSection(TSearchDefinitions::ListSection);
  for (size_t i = 0; i < names.size(); ++i) ini.WriteString(TSearchDefinitions::ListSection, Numbered("Def", i + 1), names[i]);
}

}  // namespace

std::vector<std::string> TSearchDefinitions::List() const {
  const TIniFile ini(path_);
  std::vector<std::string> names = ReadList(ini, ListSection, "Def");
  // Sorting has to come first: unique drops only neighbouring repeats, and Save searches the
  // result by halving.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool TSearchDefinitions::Load(const std::string& name, TSearchDefinition& d) const {
  const TIniFile ini(path_);
  // Every refusal comes before the first assignment, so d is untouched when false is returned.
  if (name.empty() || SameName(name, ListSection) || !ini.SectionExists(name)) return false;
  // Trimmed a second time because the cut can leave a blank at the new end. SearchPattern is not
  // set here; PrepareSearchPattern derives it.
  d.SearchText = Phrase(CutAtCharacter(Phrase(ini.ReadString(name, "Search string", ""))));
  d.MustFind = ReadList(ini, name, MustFindKey);
  d.MayFind = ReadList(ini, name, MayFindKey);
  d.MustNotFind = ReadList(ini, name, MustNotFindKey);
  d.CaseSensitive = ini.ReadBool(name, "Case sensitive", false);
  d.MatchWords = ini.ReadBool(name, "Match words", false);
  return true;
}

bool TSearchDefinitions::Save(const std::string& name, const TSearchDefinition& d) {
  if (CollectionAccess == amReadOnly) return false;
  try {
    // The list's own section cannot hold a definition: saving one there
    // would lose every name.
    if (name.empty() || SameName(name, ListSection)) throw std::invalid_argument("the name is reserved");
    TIniFile ini(path_);
    std::vector<std::string> names = List();
    // A name already listed is not added again; a new one goes in at its sorted place.
    if (!std::binary_search(names.begin(), names.end(), name)) {
      names.insert(std::upper_bound(names.begin(), names.end(), name), name);
    }
    // Emptied before writing, so that numbered phrases of a longer earlier list do not survive
    // behind the new ones.
    ini.EraseSection(name);
    ini.WriteString(name, "Search string", d.SearchText);
    WriteList(ini, name, MustFindKey, d.MustFind);
    WriteList(ini, name, MayFindKey, d.MayFind);
    WriteList(ini, name, MustNotFindKey, d.MustNotFind);
    ini.WriteBool(name, "Case sensitive", d.CaseSensitive);
    ini.WriteBool(name, "Match words", d.MatchWords);
    WriteNames(ini, names);
    ini.UpdateFile();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save search definition \"" + name + "\"", e);
    return false;
  }
}

bool TSearchDefinitions::Delete(const std::string& name) {
  if (CollectionAccess == amReadOnly) return false;
  std::vector<std::string> names = List();
  const auto at = std::find(names.begin(), names.end(), name);
  // A name that is not listed is refused before the question is asked.
  if (at == names.end()) return false;
  if (AskYesNoCancel("Delete \"" + name + "\"?") != mrYes) return false;
  try {
    names.erase(at);
    TIniFile ini(path_);
    WriteNames(ini, names);
    ini.EraseSection(name);
    ini.UpdateFile();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot delete search definition \"" + name + "\"", e);
    return false;
  }
}

std::string CurrentSearchText(const std::string& iniPath) {
  // A search text already set wins over the file, and an empty path means there is no file to ask.
  if (!SearchSettings.SearchText.empty() || iniPath.empty()) return SearchSettings.SearchText;
  // Loaded into a local definition, so asking for the text leaves SearchSettings alone.
  TSearchDefinition last;
  if (!TSearchDefinitions(iniPath).Load(TSearchDefinitions::LastUsed, last)) return {};
  return last.SearchText;
}

}  // namespace kv
