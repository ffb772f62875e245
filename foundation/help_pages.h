#pragma once
// The help pages that messages link to. They are pages of the program's own
// help, named by topic; a message box's Help opens them as the Help menu
// does (HelpPagesSeam), never an address on the web.
#include <string>

namespace kv {

// A link to the help page of a topic ("help:errors").
inline constexpr const char* HelpLinkPrefix = "help:";

inline std::string HelpTopicLink(const char* topic) { return std::string(HelpLinkPrefix) + topic; }

// The topic of a help link; "" for a link of another kind.
inline std::string HelpTopicOfLink(const std::string& link) {
  const std::string prefix = HelpLinkPrefix;
  return link.size() > prefix.size() && link.compare(0, prefix.size(), prefix) == 0 ? link.substr(prefix.size())
                                                                                     : std::string();
}

// The page on error messages and what to do about them.
inline const std::string ErrorsHelpPage = HelpTopicLink("errors");

}  // namespace kv
