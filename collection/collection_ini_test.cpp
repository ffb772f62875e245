/*
 * Checks how the collection's settings are read from, written to and migrated into collection.ini.
 * The tests on the shared fixture put ini text or filled settings into a temporary folder, run the
 * read, write or load functions with a context they control, then look at the resulting fields,
 * the file's text and the messages shown. The context matters as much as the file, because the
 * learning day, the burdens, the folder and the read-only flag decide what a missing or outdated
 * key turns into. The last test opens a whole scratch collection instead, to follow a rejected
 * value into a later commit.
 */
#include "collection/collection_ini.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "collection/repetition_commit.h"
#include "platform/ini_file.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_dialogs.h"
#include "testing/simple_algorithm.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

class CollectionIniTest : public ::testing::Test {
 protected:
  CollectionIniTest() {
    // These values differ from the struct's own initial values, so a field that took its value
    // from the context can be told from one that was left alone: a burden of 12.5 can only come
    // from here, not from the initial 0.
    context.Today = 100;
    context.ItemBurden = 12.5;
    context.TopicBurden = 3.25;
    context.Now = 45000.5;
    context.CollectionPath = folder.Path().string();
    context.MainFont.Name = "Tahoma";
  }
  std::string Ini() { return folder / "collection.ini"; }
  TTempFolder folder;
  testing::TScriptedMessageBox box;
  TSettingsContext context;
};

TEST_F(CollectionIniTest, MissingKeysGiveTheDefaults) {
  TCollectionSettings s;
  // A missing level key leaves the field as the caller set it, so it starts at a value other than
  // its initial 0 to make that visible.
  s.UserLevel = 7;
  TIniFile ini(Ini());
  ReadCollectionIni(ini, s, context);
  EXPECT_EQ(s.QuestionFont.Name, "Tahoma");
  EXPECT_EQ(s.HighlighterFont.Style & 1, 1);
  EXPECT_EQ(s.HighlighterFont.Color, 0x0000FF);
  EXPECT_EQ(s.RegistryX, 154);  // 15 percent of 1024, rounded
  // 15 percent of 768 is 115.2, which rounds down, while the 153.6 for X rounds up.
  EXPECT_EQ(s.RegistryY, 115);
  EXPECT_EQ(s.RegistryMembersWidth, 200);
  EXPECT_EQ(s.LeechMode, 1);
  EXPECT_TRUE(s.RandomizeDrill);
  EXPECT_EQ(s.CollectionAccess, 2);
  EXPECT_EQ(s.UserLevel, 7);  // unchanged
  EXPECT_EQ(s.SecondaryStoragePath, context.CollectionPath);
  // Index 9 is the OKV folder in the order listed beside LastFolders.
  EXPECT_EQ(s.LastFolders[9], "c:\\inetpub\\scripts\\");
  EXPECT_EQ(s.TranslationLanguage, "None");
  EXPECT_EQ(s.PhoneticLanguage, "NONE");
  EXPECT_EQ(s.MailUser, "User of Kelvandor");
  EXPECT_EQ(s.BackgroundColor, context.ButtonShadowColor);
  EXPECT_EQ(s.ChildrenLimit, 100);
  EXPECT_EQ(s.MercyInvestment, 10);
  EXPECT_EQ(s.StatsDay, 100);
  EXPECT_DOUBLE_EQ(s.StartItemBurden, 12.5);
  // A missing key is no error: only values that are present but unusable are reported.
  EXPECT_TRUE(box.Texts().empty());
}

TEST_F(CollectionIniTest, WrittenSettingsReadBack) {
  TCollectionSettings s;
  s.QuestionFont = {"Courier New", -16, fsBold | fsUnderline, 0x112233, 238};  // 12 points
  s.SkipDrill = true;
  s.SubsetTitle = "Verbs";
  s.LeechMode = 3;
  s.DayRepetitions = 40;
  s.DayRepTime = 0.125;
  s.NextElementMode = 3;
  s.ChildrenLimit = 250;
  s.DefaultElement = 77;
  s.SecondaryStoragePath = "/media/store";
  s.LastFolders[4] = "/pictures";
  s.UseRTL = true;
  // Longer than MaxStoredSearchLength, so only the first 120 characters come back at the end of
  // the test.
  s.LastSearchString = std::string(200, 'q');
  // The stored day has to equal context.Today, or reading back would start new statistics and drop
  // the counts set above.
  s.StatsDay = 100;
  // The session began a quarter of a day before Now. Writing adds that to the 0.5 already counted,
  // so the file holds 0.75.
  s.OpeningTime = context.Now - 0.25;
  s.DayTime = 0.5;
  {
    // The block ends the writing object, and the settings are then read through a new one that
    // starts from the file.
    TIniFile ini(Ini());
    WriteCollectionIni(ini, s, context);
  }
  const std::string text = TTempFolder::Read(Ini());
  EXPECT_NE(text.find("Question Font Style=BU"), std::string::npos);
  EXPECT_NE(text.find("Time=0.75"), std::string::npos);  // a point, whatever the locale
  EXPECT_NE(text.find("[Default]\r\nUse RTL=1"), std::string::npos);
  EXPECT_EQ(text.find("Mercy"), std::string::npos);  // their dialog writes them
  TCollectionSettings r;
  TIniFile ini(Ini());
  ReadCollectionIni(ini, r, context);
  EXPECT_EQ(r.QuestionFont, s.QuestionFont);
  EXPECT_TRUE(r.SkipDrill);
  EXPECT_EQ(r.SubsetTitle, "Verbs");
  EXPECT_EQ(r.LeechMode, 3);
  EXPECT_EQ(r.DayRepetitions, 40);
  EXPECT_DOUBLE_EQ(r.DayTime, 0.75);
  EXPECT_DOUBLE_EQ(r.DayRepTime, 0.125);
  EXPECT_EQ(r.NextElementMode, 3);
  EXPECT_EQ(r.ChildrenLimit, 250);
  EXPECT_EQ(r.DefaultElement, 77);
  EXPECT_EQ(r.SecondaryStoragePath, "/media/store");
  EXPECT_EQ(r.LastFolders[4], "/pictures");
  EXPECT_TRUE(r.UseRTL);
  EXPECT_EQ(r.LastSearchString, std::string(120, 'q'));
}

TEST_F(CollectionIniTest, StatsBelongToOneLearningDay) {
  TTempFolder::Write(Ini(), "[Stats]\r\nDay=100\r\nItem Burden=7,5\r\nRepetitions=12\r\nTime=0,25\r\n");
  TCollectionSettings same;
  TIniFile ini(Ini());
  ReadCollectionIni(ini, same, context);
  EXPECT_EQ(same.DayRepetitions, 12);
  EXPECT_DOUBLE_EQ(same.StartItemBurden, 7.5);  // a comma reads too
  EXPECT_DOUBLE_EQ(same.DayTime, 0.25);
  // There is no topic burden key in the file, so even on the same day this one value comes from
  // the context.
  EXPECT_DOUBLE_EQ(same.StartTopicBurden, 3.25);
  // The same file read one day later: Day=100 no longer matches, so the counts restart at 0 and
  // the burden is the context's 12.5, not the stored 7.5.
  context.Today = 101;
  TCollectionSettings next;
  ReadCollectionIni(ini, next, context);
  EXPECT_EQ(next.StatsDay, 101);
  EXPECT_EQ(next.DayRepetitions, 0);
  EXPECT_DOUBLE_EQ(next.DayTime, 0);
  EXPECT_DOUBLE_EQ(next.StartItemBurden, 12.5);
}

TEST_F(CollectionIniTest, ExclusiveLanguageOptionsAndEmptyValues) {
  // Both options of each pair are switched on, which the settings do not allow together.
  // Translation wins on mouse move, phonetic transcription wins on middle click.
  TTempFolder::Write(Ini(),
                     "[Language]\r\nTranslation on mouse move=1\r\nPhonetic transcription on mouse move=1\r\n"
                     "Phonetic transcription on middle click=1\r\nTranslation on middle click=1\r\n"
                     "System Translation=\r\n[Storage]\r\nSecondary=\r\n");
  TCollectionSettings s;
  TIniFile ini(Ini());
  ReadCollectionIni(ini, s, context);
  EXPECT_TRUE(s.TranslationOnMouseMove);
  EXPECT_FALSE(s.PhoneticOnMouseMove);
  EXPECT_TRUE(s.PhoneticOnMiddleClick);
  EXPECT_FALSE(s.TranslationOnMiddleClick);
  EXPECT_EQ(s.TranslationLanguage, "None");
  EXPECT_EQ(s.SecondaryStoragePath, context.CollectionPath);
  WriteCollectionIni(ini, s, context);
  // The field now holds the collection's folder, but the key stays empty in the file, so the
  // stored setting does not tie the collection to its present path.
  EXPECT_NE(TTempFolder::Read(Ini()).find("Secondary=\r\n"), std::string::npos);
}

TEST_F(CollectionIniTest, ReadOnlyCollectionRunsWithoutAccessAndWritesNothing) {
  TTempFolder::Write(Ini(), "[Access]\r\nMode=2\r\n");
  context.ReadOnly = true;
  TCollectionSettings s;
  TIniFile ini(Ini());
  ReadCollectionIni(ini, s, context);
  // The stored mode 2 is overruled while the collection is read-only.
  EXPECT_EQ(s.CollectionAccess, 0);
  WriteCollectionIni(ini, s, context);
  // The whole text is compared, so even one added key or changed line end would fail.
  EXPECT_EQ(TTempFolder::Read(Ini()), "[Access]\r\nMode=2\r\n");
}

TEST_F(CollectionIniTest, OlderSettingsFilesMigrate) {
  // Only ks.ini: its settings and the keys of other parts move to collection.ini.
  TTempFolder::Write(folder / "ks.ini", "[Learning]\r\nSkip drill=1\r\n[HTML]\r\nTitle=My site\r\n");
  TCollectionSettings s;
  auto ini = LoadCollectionIni(folder.Path().string(), s, context);
  EXPECT_TRUE(s.SkipDrill);
  EXPECT_FALSE(std::filesystem::exists(folder / "ks.ini"));
  EXPECT_EQ(ini->FileName(), Ini());
  // This key has no field in TCollectionSettings. It survives only because migration copies the
  // whole file, not just the settings it knows.
  EXPECT_EQ(ini->ReadString("HTML", "Title", ""), "My site");
  WriteCollectionIni(*ini, s, context);
  ini.reset();
  EXPECT_NE(TTempFolder::Read(Ini()).find("Skip drill=1"), std::string::npos);
  EXPECT_TRUE(box.Texts().empty());
}

TEST_F(CollectionIniTest, MigrationKeepsFilesItMustNotTouch) {
  // With collection.ini present, system.ini stays.
  TTempFolder::Write(folder / "system.ini", "[Learning]\r\nSkip drill=1\r\n");
  TTempFolder::Write(Ini(), "[Learning]\r\nLeech mode=2\r\n");
  TCollectionSettings s;
  // The returned file object is dropped at once, so nothing holds collection.ini when it is
  // removed below.
  LoadCollectionIni(folder.Path().string(), s, context);
  EXPECT_EQ(s.LeechMode, 2);
  // The older file is ignored altogether, not merged: its Skip drill=1 has no effect.
  EXPECT_FALSE(s.SkipDrill);
  EXPECT_TRUE(std::filesystem::exists(folder / "system.ini"));
  // A read-only collection reads the old file where it is and keeps it.
  std::filesystem::remove(Ini());
  context.ReadOnly = true;
  TCollectionSettings r;
  LoadCollectionIni(folder.Path().string(), r, context);
  EXPECT_TRUE(r.SkipDrill);
  EXPECT_TRUE(std::filesystem::exists(folder / "system.ini"));
  EXPECT_FALSE(std::filesystem::exists(Ini()));
}

TEST_F(CollectionIniTest, NumbersOutOfRangeOrNoNumbersTakeTheirDefaultsInOneMessage) {
  // Several of these would look plausible if merely cut to the field's width: 70000 would become
  // 4464 in 16 bits, 258 would become 2 and 256 would become 0 in 8 bits. The range must therefore
  // be checked before narrowing.
  TTempFolder::Write(Ini(),
                     "[Stats]\r\nDay=100\r\nMax outstanding=2147483647\r\nRepetitions=70000\r\nLapses=many\r\n"
                     "Time=inf\r\nItem Burden=-3\r\n[Access]\r\nMode=258\r\nLevel=-1\r\n[Learning]\r\nLeech mode=9\r\n"
                     "Success Sound=-5\r\n[Append]\r\nChildren Limit=0\r\n[Defaults]\r\nText Align=3\r\n"
                     "Text Background Color=-2147483648\r\n[Mercy]\r\nImportance=256\r\n"
                     "[Registry]\r\nW=99999\r\n[Language]\r\nSystem Translation=../x\r\n");
  TCollectionSettings s;
  // A bad level falls back to the value held before reading, so the message below names 2 and not
  // 0.
  s.UserLevel = 2;
  TIniFile ini(Ini());
  ReadCollectionIni(ini, s, context);
  EXPECT_EQ(s.MaxOutstanding, 0);
  EXPECT_EQ(s.DayRepetitions, 0);
  EXPECT_EQ(s.DayLapses, 0);
  EXPECT_DOUBLE_EQ(s.DayTime, 0);
  EXPECT_DOUBLE_EQ(s.StartItemBurden, 12.5);
  EXPECT_EQ(s.CollectionAccess, 2);
  EXPECT_EQ(s.UserLevel, 2);
  EXPECT_EQ(s.LeechMode, 1);
  EXPECT_EQ(s.SuccessSound, 0);
  EXPECT_EQ(s.ChildrenLimit, 100);
  EXPECT_EQ(s.TextAlign, 0);
  EXPECT_EQ(s.TextBackgroundColor, INT32_MIN) << "a colour takes every 32-bit value";
  EXPECT_EQ(s.MercyImportance, 5);
  EXPECT_EQ(s.RegistryW, 0);
  EXPECT_EQ(s.TranslationLanguage, "None");
  ASSERT_EQ(box.Texts().size(), 1u);
  // Each line gives section, key, stored text and the value used instead. The lines do not follow
  // the order of the text written above: Registry stands near its end but is reported first. The
  // colour is absent because it was accepted.
  EXPECT_EQ(box.Errors().at(0), "Wrong settings in " + Ini() +
                                    ", the defaults are used:\r\n"
                                    "Registry / W=99999: 0\r\n"
                                    "Learning / Success Sound=-5: 0\r\n"
                                    "Learning / Leech mode=9: 1\r\n"
                                    "Stats / Item Burden=-3: 12.5\r\n"
                                    "Stats / Repetitions=70000: 0\r\n"
                                    "Stats / Lapses=many: 0\r\n"
                                    "Stats / Time=inf: 0\r\n"
                                    "Stats / Max outstanding=2147483647: 0\r\n"
                                    "Append / Children Limit=0: 100\r\n"
                                    "Access / Mode=258: 2\r\n"
                                    "Access / Level=-1: 2\r\n"
                                    "Language / System Translation=../x: None\r\n"
                                    "Defaults / Text Align=3: 0\r\n"
                                    "Mercy / Importance=256: 5");
}

// The day's largest outstanding count grows by one with every memorization:
// a stored count at the end of its range would overflow.
TEST(CollectionSettings, AMemorizationAfterAHugeOutstandingCountCountsFromItsDefault) {
  testing::TScratchCollection s;
  testing::TSimpleAlgorithm algorithm;
  ASSERT_TRUE(s.Open());
  const int32_t item = s.AddPendingElement();
  // The stored day must be the collection's current one for its outstanding count to be considered
  // at all.
  const int32_t today = s.Db.GetToday();
  // Closing comes before the file is written, since a collection saves its settings on closing and
  // would replace the prepared text.
  s.Close();
  TTempFolder::Write(s.Folder / "scratch/collection.ini",
                     "[Stats]\r\nDay=" + std::to_string(today) + "\r\nMax outstanding=2147483647\r\n");
  ASSERT_TRUE(s.Open());
  ASSERT_EQ(s.Box.Errors().size(), 1u);
  EXPECT_NE(s.Box.Errors()[0].find("Max outstanding=2147483647: 0"), std::string::npos) << s.Box.Errors()[0];
  EXPECT_TRUE(s.Db.CommitElement(item, 0, false));
  // The count starts from the default 0 and grows by one. From 2147483647 the same step would
  // overflow a signed 32-bit integer, which is undefined in C++.
  EXPECT_EQ(MaxOutstanding, 1);
}

}  // namespace
}  // namespace kv
