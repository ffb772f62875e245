/*
 * A family name becomes a fontconfig pattern, the configuration's rules and defaults complete it,
 * and the family of the closest installed font is the answer. Answers stay in a map until the
 * program ends, so a font installed later does not change one already given. Both public functions
 * go through that map.
 */
#include "gui/font_match.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <strings.h>

namespace kv {

namespace {

struct TPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternDeleter>;

FcConfig* Config() {
  // The library's current configuration, loaded once for the program.
  static FcConfig* config = [] {
    FcInit();
    return FcConfigGetCurrent();
  }();
  return config;
}

std::string MatchFamily(const std::string& family) {
  FcConfig* config = Config();
  if (!config) return {};
  TPattern pattern(FcPatternCreate());
  if (!pattern) return {};
  // An empty name adds no family, which leaves the choice to the substitution rules alone.
  if (!family.empty())
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  TPattern match(FcFontMatch(config, pattern.get(), &result));
  if (!match || result != FcResultMatch) return {};
  FcChar8* name = nullptr;
  // The string belongs to the matched pattern, so the return copies it before the pattern is
  // destroyed.
  if (FcPatternGetString(match.get(), FC_FAMILY, 0, &name) != FcResultMatch || !name) return {};
  return reinterpret_cast<const char*>(name);
}

}  // namespace

std::string InstalledFontFamily(const std::string& family) {
  static std::map<std::string, std::string> cache;
  auto it = cache.find(family);
  if (it != cache.end()) return it->second;
  std::string installed = MatchFamily(family);
  cache.emplace(family, installed);
  return installed;
}

bool FontFamilyInstalled(const std::string& family) {
  return !family.empty() && strcasecmp(InstalledFontFamily(family).c_str(), family.c_str()) == 0;
}

}  // namespace kv
