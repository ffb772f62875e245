// Translation tables of the interface: reading (cut, missing keys), the
// user's table before the shipped one, creating a missing table, and
// language names that could lead out of the translation folders.
#include "shell/interface_translation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "shell/shell_fixture.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class Translation : public ::testing::Test {
 public:
  Translation() { SetProgramFolder(Folder.Path()); }
  ~Translation() override { SetProgramFolder({}); }
  void Table(const std::string& folder, const std::string& name, const std::string& body) {
    TTempFolder::Write(fs::path(folder) / name, "[Translation]\r\n" + body);
  }
  TTempFolder Folder;
  testing::TScriptedMessageBox Box;
};

TEST_F(Translation, ATableIsReadCutAndFilledWithEnglish) {
  // 50 characters each: ASCII, Windows-1252 (a byte each), Greek in UTF-8
  // (two bytes each); the limit counts characters in every form.
  const std::string longText(50, 'x');
  const std::string longLatin(50, '\xE9');
  std::string longGreek;
  for (int n = 0; n < 50; ++n) longGreek += "\u03B1";
  Table(ShippedTranslationFolder(), "TESTISH.tra",
        "File=&Fichier\r\nExit=" + longText + "\r\nOpen=" + longLatin + "\r\nNew=" + longGreek +
            "\r\nEdit=Tit\r\r\r" + std::string(45, ' ') + "le\r\n");
  TInterfaceTranslation t;
  ASSERT_TRUE(t.SetLanguage("Testish", true, false));
  EXPECT_EQ(t.TranslatedText(0), "&Fichier");
  EXPECT_EQ(t.TranslatedText(3), longText.substr(0, MaxTranslatedTextLength));
  EXPECT_EQ(t.TranslatedText(2), longLatin.substr(0, MaxTranslatedTextLength));
  EXPECT_EQ(t.TranslatedText(1), longGreek.substr(0, 2 * MaxTranslatedTextLength));
  // Line breaks inside a value read as blanks; a cut among them keeps none
  // at its end, as the saved table reads back.
  const int edit = static_cast<int>(std::find(EnglishTexts().begin(), EnglishTexts().end(), "Edit") - EnglishTexts().begin());
  ASSERT_LT(edit, TranslatedTextCount);
  EXPECT_EQ(t.TranslatedText(edit), "Tit");
  t.SaveTo((Folder.Path() / "SAVED.tra").string());
  TInterfaceTranslation saved;
  ASSERT_TRUE(saved.LoadFrom((Folder.Path() / "SAVED.tra").string()));
  EXPECT_EQ(saved.Texts, t.Texts);
  EXPECT_EQ(t.TranslatedText(5), "Beginner") << "a missing key shows the English text";
  EXPECT_TRUE(t.Texts[5].empty());
  // The user's own table comes first.
  Table(UserTranslationFolder(), "TESTISH.tra", "File=Datei\r\n");
  ASSERT_TRUE(t.Load(false));
  EXPECT_EQ(t.TranslatedText(0), "Datei");
  EXPECT_EQ(TranslationLanguages(), std::vector<std::string>{"TESTISH"});
}

TEST_F(Translation, MissingTablesFallBackOrAreCreated) {
  TInterfaceTranslation t;
  EXPECT_FALSE(t.SetLanguage("Klingon", true, false));
  EXPECT_EQ(t.Language, "None");
  EXPECT_EQ(t.TranslatedText(1), "&New collection");
  EXPECT_EQ(t.TranslatedText(2), "&Open collection");
  EXPECT_TRUE(testing::Contains(Box.Informations(), "English interface will be used"));
  ASSERT_TRUE(t.SetLanguage("Klingon", true, true));
  EXPECT_EQ(t.Language, "Klingon");
  const fs::path file = fs::path(UserTranslationFolder()) / "KLINGON.tra";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(TIniFile(file.string()).ReadString("Translation", "Exit", ""), "E&xit");
  EXPECT_EQ(t.TranslatedText(0), "&File");
  for (const char* english : {"English", "NONE", "none", ""}) {
    EXPECT_FALSE(HasInterfaceLanguage(english)) << english;
  }
  EXPECT_THROW(t.Save("NONE"), std::invalid_argument);
}

TEST_F(Translation, LanguageNamesAreBareFileNames) {
  for (const char* bad : {"../x", "a/b", "a\\b", "..", "*", "T?", "[a]"}) {
    EXPECT_FALSE(IsLanguageName(bad)) << bad;
  }
  EXPECT_TRUE(IsLanguageName("Polski"));
  TInterfaceTranslation t;
  EXPECT_FALSE(t.SetLanguage("..\\..\\secret", true, true));
  EXPECT_EQ(t.Language, "None");
  EXPECT_FALSE(fs::exists(Folder.Path() / "secret.tra"));
  EXPECT_THROW(t.Save("../escape"), std::invalid_argument);
}

}  // namespace
}  // namespace kv
