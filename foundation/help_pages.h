#pragma once
// Addresses of the program's on-line help pages that messages link to. They
// all live under one site, named here once.
#include <string>

namespace kv {

inline constexpr const char* HelpSite = "https://kelvandor.example/help/";

inline std::string HelpPage(const char* page) { return std::string(HelpSite) + page; }

// The page on error messages and what to do about them.
inline const std::string ErrorsHelpPage = HelpPage("errors.htm");

}  // namespace kv
