/*
 * The checks use the fonts of the machine that runs them: a family taken from fontconfig's own
 * list must come back unchanged, and the other names must lead to a family that is itself
 * installed.
 */
#include "gui/font_match.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

namespace kv {
namespace {

// The family of the first installed font, straight from fontconfig's list.
std::string AnyInstalledFamily() {
  // An empty pattern matches every font, and the object set asks for the family alone.
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  std::string family;
  FcChar8* name = nullptr;
  if (fonts && fonts->nfont > 0 && FcPatternGetString(fonts->fonts[0], FC_FAMILY, 0, &name) == FcResultMatch)
    family = reinterpret_cast<const char*>(name);
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return family;
}

TEST(FontMatch, InstalledFamiliesStayAndOthersGetAnInstalledSubstitute) {
  const std::string installed = AnyInstalledFamily();
  if (installed.empty()) GTEST_SKIP() << "no fonts installed";
  EXPECT_EQ(InstalledFontFamily(installed), installed);
  EXPECT_TRUE(FontFamilyInstalled(installed));

  // The last name holds characters that separate the parts of a written fontconfig pattern; here
  // they must count as plain text.
  for (const char* missing : {"Times New Roman", "MS Sans Serif", "No Such Font 1234", "", "Bad:Name-With,Syntax"}) {
    const std::string substitute = InstalledFontFamily(missing);
    ASSERT_FALSE(substitute.empty()) << missing;
    EXPECT_TRUE(FontFamilyInstalled(substitute)) << missing << " -> " << substitute;
  }
  EXPECT_FALSE(FontFamilyInstalled("No Such Font 1234"));
  EXPECT_FALSE(FontFamilyInstalled(""));
}

}  // namespace
}  // namespace kv
