#pragma once
// Fonts named by a collection (made on another system: "Arial", "Times New
// Roman", "MS Sans Serif") are shown in the installed font that fontconfig
// chooses for the name, so that a text keeps its look as far as this system
// allows. The stored name itself is never changed.
#include <string>

namespace kv {

// The family of the installed font that fontconfig matches to the family
// name (UTF-8): the name itself when it is installed, the configured
// substitute otherwise (e.g. a metric-compatible font), the default sans
// font for an empty or unknown name. Empty only when fontconfig finds no
// font at all. Results are cached; safe to call from the UI thread only.
std::string InstalledFontFamily(const std::string& family);

// True when a font of exactly this family (ignoring case) is installed.
bool FontFamilyInstalled(const std::string& family);

}  // namespace kv
