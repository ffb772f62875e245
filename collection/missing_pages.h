#pragma once
// Text members whose record names a page (format 2) whose file is not
// there: an older order of the writes named the page before it was
// written, and a kill between left the member so, shown with an error at
// every showing. The opening after an interrupted session makes each a
// plain text again (its name holds the page's text).
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class IRegistry;

// Looks at the members at the positions given (deleted ones and positions
// beyond the registry are passed over); the line for the report, none when
// every page was there.
std::vector<std::string> MendMissingPages(IRegistry& texts, std::vector<int32_t> members);
// The same for every member of the registry.
std::vector<std::string> MendEveryMissingPage(IRegistry& texts);

}  // namespace kv
