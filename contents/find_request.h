#pragma once
// What the "Find elements" dialog makes of its fields: the phrase lists of
// a multi-term search, and the web query of the same terms.
#include <span>
#include <string>
#include <vector>

#include "contents/search_settings.h"

namespace kv {

struct TFindFields {
  std::string FindText;  // UTF-8
  // The memos, one phrase a line.
  std::string MustFind, MayFind, MustNotFind;
  bool MatchCase = false;
  bool MatchWords = false;
};

// Fills the text and the three lists of d from the fields; true when the
// May-find memo was ignored because Must-find phrases were given.
bool ReadFindFields(const TFindFields& fields, TSearchDefinition& d);
// The memo text of a list, one phrase a line.
std::string PhraseLines(const std::vector<std::string>& phrases);
// The terms as one web query: Must-find phrases after blanks, May-find ones
// after " OR ", Must-not-find ones after " -".
std::string WebQuery(const TSearchDefinition& d);
// The address of the web search engine for the query, percent-encoded as a
// whole, so that no term can add parameters or change the address.
std::string WebSearchAddress(const std::string& query);

// What the "Find Unicode" dialog searches for: the text of its HTML control,
// else the text of its plain field, as the exact bytes (one phrase, case
// sensitive, not whole words). True when both held text: the HTML one is
// used.
bool TakeUnicodeFind(const std::string& htmlText, const std::string& plainText, TSearchDefinition& d);

// The commands of the dialog's context menu and keys.
enum class TFindCommand : uint8_t {
  RestoreLast,
  ChooseDefinition,
  EditFindText,
  EditAndText,
  EditOrText,
  EditNotText,
  Close,
  FocusFindText,
  ToggleMatchCase,
};

struct TFindCommandRow {
  TFindCommand Id;
  const char* Caption;
  const char* Shortcut;
  bool Hidden;  // a key only
};

std::span<const TFindCommandRow> FindCommands();

}  // namespace kv
