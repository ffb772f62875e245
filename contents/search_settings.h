#pragma once
// The search settings the find dialogs fill and the search engine reads,
// and the saved search definitions of the collection's search.ini: the
// section "Search definitions" lists the names ("Def 1", "Def 2" ...), and a
// section of each name holds "Search string", the numbered "Must find",
// "May find" and "Must not find" phrases, "Case sensitive" and "Match
// words". Texts are UTF-8.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "collection/registry_services.h"

namespace kv {

// What the open find dialog searches; set by the command that opens it.
enum class TSearchKind : uint8_t {
  RegistryFindAll = 0,   // the registry window's member search
  RegistryFindFirst = 1, // the registry window's search among names
  Texts = 2,             // members of the text registry
  Elements = 3,          // elements whose texts hold the phrases
  TreeTitles = 4,
  BrowserFind = 5,
  BrowserFindAll = 6,
  Branch = 7,            // elements of the tree's current branch
  ElementText = 8,
  TaskManager = 9,
};

// The most bytes a search text keeps.
inline constexpr size_t MaxSearchText = 120;

struct TSearchDefinition {
  std::string SearchText;
  // The text as scanned: case-folded unless CaseSensitive.
  std::string SearchPattern;
  std::vector<std::string> MustFind, MayFind, MustNotFind;
  bool CaseSensitive = false;
  bool MatchWords = false;
  // From the "Find elements" dialog: the three lists apply.
  bool MultiTerm = false;
  TSearchKind Kind = TSearchKind::Elements;
  TRegistryKind RegistryKind = rkText;
  int Subset = 0;  // the registry member subset searched, 0 to 4
  int32_t FoundCount = 0;
};

// The search settings of the program, kept for the whole run.
extern TSearchDefinition SearchSettings;

// The longest start of the UTF-8 text of at most maxBytes that ends at a
// character boundary.
std::string CutAtCharacter(std::string_view utf8, size_t maxBytes = MaxSearchText);
// The upper-case form the search compares, taken on the decoded characters
// (accented and non-Latin letters too).
std::string FoldSearchCase(std::string_view utf8);
// The phrases of the dialog's fields: the pattern (folded unless case
// sensitive), and the lists folded alike.
void PrepareSearchPattern(TSearchDefinition& d);
// The fields of a standard find dialog as a single-phrase search: the
// lists of an earlier multi-term search no longer apply.
void TakeFindSettings(TSearchDefinition& d, const std::string& text, bool matchCase, bool wholeWord);

// The text a title search offers: the search text of the settings, or,
// before any search of this run, the one last used, from the "Last used"
// definition of the search.ini at iniPath (empty: none).
std::string CurrentSearchText(const std::string& iniPath);

// The saved definitions of one search.ini. Nothing is written while the
// collection is read-only.
class TSearchDefinitions {
 public:
  static constexpr const char* ListSection = "Search definitions";
  static constexpr const char* LastUsed = "Last used";

  explicit TSearchDefinitions(std::string iniPath) : path_(std::move(iniPath)) {}

  // The definition's fields into d (lists, text and the two options); false
  // when the file holds no such definition.
  bool Load(const std::string& name, TSearchDefinition& d) const;
  // False (reported) when the name cannot be a section of its own or the
  // file cannot be written.
  bool Save(const std::string& name, const TSearchDefinition& d);
  // The sorted names without repeats.
  std::vector<std::string> List() const;
  // Asks first; true when the definition went.
  bool Delete(const std::string& name);

 private:
  std::string path_;
};

}  // namespace kv
