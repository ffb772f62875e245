/*
 * Checks how the program's settings and its list of recent collections pass through an ini file.
 * The settings tests write or generate kelvandor.ini in a temporary folder, lay what it holds over
 * DefaultProgramSettings and compare the fields. Tests with TProgramIni take a whole program start
 * instead: given only the folder, it finds or takes over the file and learns whether it can be
 * written. The list tests work on the System1, System2 and later keys of [Systems] through free
 * functions that take the open file and a read-only flag.
 */
#include "shell/program_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/errors.h"
#include "platform/ini_file.h"
#include "testing/immutable_file.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

TFont NinePoints() {
  TFont f;
  f.Name = "Sans";
  f.SetSize(9);
  return f;
}

TEST(ProgramSettings, MissingKeysAndValuesOutOfRangeGiveTheDefaults) {
  TTempFolder tmp;
  TTempFolder::Write(tmp.Path() / "kelvandor.ini",
                     "[Reading]\nRTF filter=TWBASHr\n[Help]\nMode=7\n[Learning]\nMidnight shift=17\n"
                     "[Kelvandor]\nLevel=3\nRemove formatting=0\n[Windows]\nChoiceX=55\n[Alarm]\nTime=45000.5\n");
  TIniFile ini(tmp / "kelvandor.ini");
  // The screen of 1000 by 500 gives default choice positions of a fifth of each side, 200 and 100.
  // The file names only ChoiceX, so 55 replaces the 200 while ChoiceY keeps its 100.
  TProgramSettings s = DefaultProgramSettings(1000, 500, NinePoints());
  ReadProgramSettings(ini, s);
  EXPECT_EQ(s.RtfFilter, "TWBASHrd");  // 7 letters
  // Mode=7 and Midnight shift=17 are out of range and fall back to 2 and 0, while Level=3 below is
  // accepted as it stands.
  EXPECT_EQ(s.HelpMode, 2);
  EXPECT_EQ(s.MidnightShift, 0);
  EXPECT_EQ(s.Level, 3);
  EXPECT_FALSE(s.RemoveFormatting);
  EXPECT_EQ(s.ChoiceX, 55);
  EXPECT_EQ(s.ChoiceY, 100);  // a fifth of the screen
  EXPECT_EQ(s.AlarmTime, 45000.5);
  EXPECT_EQ(s.MainFont.Size(), 9);
  EXPECT_EQ(s.InterfaceLanguage, "None");
  EXPECT_TRUE(s.ShowTips);

  // Nine letters are refused like the seven above: the filter is not cut to its first eight.
  TTempFolder::Write(tmp.Path() / "nine.ini", "[Reading]\nRTF filter=TWBASHrdX\n");
  TIniFile nine(tmp / "nine.ini");
  ReadProgramSettings(nine, s);
  EXPECT_EQ(s.RtfFilter, "TWBASHrd");
}

// Damaged numbers of the file (beyond what the setting takes, beyond an
// int, no number) read as the defaults, quietly; values in range stay.
TEST(ProgramSettings, DamagedNumbersGiveTheDefaults) {
  struct TCase {
    const char* Lines;
    int ChoiceX, ChoiceY, DragDrop, Type;
  };
  // Several numbers are chosen to look valid once truncated: 4294967297 is 2^32 + 1 and would wrap
  // to 1 in 32 bits, and 257 would become 1 in a byte. Expecting 0 for both shows that the range
  // is checked before any narrowing. The positions 32768 and 32767 stand on either side of the
  // upper limit, and -120 shows that negative positions are kept.
  const TCase cases[] = {
      {"[Windows]\nChoiceX=99999999999\nChoiceY=-4294967296\n", 200, 100, 0, 0},
      {"[Windows]\nChoiceX=32768\nChoiceY=-40000\n", 200, 100, 0, 0},
      {"[Windows]\nChoiceX=-120\nChoiceY=32767\n", -120, 32767, 0, 0},
      {"[Contents]\nDragDrop=2\nType=-1\n", 200, 100, 0, 0},
      {"[Contents]\nDragDrop=4294967297\nType=257\n", 200, 100, 0, 0},
      {"[Contents]\nDragDrop=x\nType=2\n", 200, 100, 0, 0},
      {"[Contents]\nDragDrop=1\nType=1\n", 200, 100, 1, 1},
  };
  // Declared before the loop so that it catches a message from any of the cases; the check after
  // the loop needs it to stay empty.
  testing::TScriptedMessageBox box;
  for (const TCase& c : cases) {
    TTempFolder tmp;
    TTempFolder::Write(tmp.Path() / "kelvandor.ini", c.Lines);
    TIniFile ini(tmp / "kelvandor.ini");
    TProgramSettings s = DefaultProgramSettings(1000, 500, NinePoints());
    ReadProgramSettings(ini, s);
    EXPECT_EQ(s.ChoiceX, c.ChoiceX) << c.Lines;
    EXPECT_EQ(s.ChoiceY, c.ChoiceY) << c.Lines;
    EXPECT_EQ(s.DragDrop, c.DragDrop) << c.Lines;
    EXPECT_EQ(s.NewElementType, c.Type) << c.Lines;
  }
  EXPECT_TRUE(box.Shown().empty());
}

TEST(ProgramSettings, WrittenValuesReadBackAndOwnersKeepTheirKeys) {
  TTempFolder tmp;
  TProgramSettings s = DefaultProgramSettings(1000, 500, NinePoints());
  s.RtfFilter = "twbashRD";
  s.Level = 2;
  s.MidnightShift = 4;
  s.Addressee = "me@example.org";
  s.FAQFile = "faq.txt";
  s.AlarmTime = 123;  // its owner writes it
  s.Hints = false;    // likewise
  {
    // The writer lives in its own block, so the checks below go through a second TIniFile opened
    // on the finished file.
    TIniFile ini(tmp / "kelvandor.ini");
    WriteProgramSettings(ini, s);
  }
  TIniFile ini(tmp / "kelvandor.ini");
  // Both fields were changed from their defaults above, yet WriteProgramSettings leaves their keys
  // out, so it cannot overwrite what their owners store.
  EXPECT_FALSE(ini.ValueExists("Alarm", "Time"));
  EXPECT_FALSE(ini.ValueExists("Windows", "Hints"));
  EXPECT_EQ(ini.ReadString("E-Mail", "FAQ file", ""), "faq.txt");
  // Starting again from the defaults means that a changed value in r can only have come from the
  // file.
  TProgramSettings r = DefaultProgramSettings(1000, 500, NinePoints());
  ReadProgramSettings(ini, r);
  EXPECT_EQ(r.RtfFilter, "twbashRD");
  EXPECT_EQ(r.Level, 2);
  EXPECT_EQ(r.MidnightShift, 4);
  EXPECT_EQ(r.Addressee, "me@example.org");
  EXPECT_EQ(r.FAQFile, "");  // never read from this file
}

TEST(ProgramSettings, TheOlderFileIsCarriedOverOnceWithoutTheRecentList) {
  TTempFolder tmp;
  TTempFolder::Write(tmp.Path() / "kv8.ini",
                     "[Kelvandor]\nLevel=2\n[Reading]\nRTF filter=abcdefgh\n[Systems]\nSystem1=/c/one\n"
                     "[Termination]\nError=1\n[Windows]\nHints=0\n");
  TProgramSettings defaults = DefaultProgramSettings(1000, 500, NinePoints());
  {
    // Only kv8.ini exists at this point, so the Level of 2 must come from the older file.
    TProgramIni program(tmp.Path().string(), defaults);
    EXPECT_EQ(program.Settings.Level, 2);
    EXPECT_FALSE(program.ReadOnly());
  }
  EXPECT_FALSE(fs::exists(tmp.Path() / "kv8.ini"));
  TIniFile ini(tmp / "kelvandor.ini");
  EXPECT_EQ(ini.ReadInteger("Kelvandor", "Level", 0), 2);
  EXPECT_EQ(ini.ReadString("Reading", "RTF filter", ""), "abcdefgh");
  // The recent list, the termination mark and the hints flag stay behind, although the older file
  // held all three.
  EXPECT_EQ(GetLastCollectionName(ini), "");
  EXPECT_FALSE(ini.ValueExists("Termination", "Error"));
  EXPECT_FALSE(ini.ValueExists("Windows", "Hints"));

  // The next start finds the new file and leaves a new kv8.ini alone.
  TTempFolder::Write(tmp.Path() / "kv8.ini", "[Kelvandor]\nLevel=1\n");
  TProgramIni again(tmp.Path().string(), defaults);
  // A second takeover would give Level 1 from the new kv8.ini; 2 shows that kelvandor.ini has
  // precedence once it exists.
  EXPECT_EQ(again.Settings.Level, 2);
  EXPECT_TRUE(fs::exists(tmp.Path() / "kv8.ini"));
}

TEST(ProgramSettings, AReadOnlyFileIsNeverWritten) {
  TTempFolder tmp;
  testing::TScriptedMessageBox box;
  TTempFolder::Write(tmp.Path() / "kelvandor.ini", "[Systems]\nSystem1=/c/one\n");
  // The file has to be written before the guard is set, since it cannot be changed afterwards.
  testing::TImmutableFile guard(tmp / "kelvandor.ini");
  if (!guard.Set()) GTEST_SKIP() << "no immutable files here";
  const std::string before = TTempFolder::Read(tmp.Path() / "kelvandor.ini");
  {
    TProgramIni program(tmp.Path().string(), DefaultProgramSettings(1000, 500, NinePoints()));
    ASSERT_TRUE(program.ReadOnly());
    // The changed level gives Write something to store, so its refusal is not just a case of
    // nothing to do.
    program.Settings.Level = 3;
    EXPECT_FALSE(program.Write());
    AddToPickList(program.Ini(), program.ReadOnly(), "/c/two");
    RemoveFirstFromPickList(program.Ini(), program.ReadOnly());
    EXPECT_EQ(GetLastCollectionName(program.Ini()), "/c/one");
  }
  // Comparing the whole text also catches a stray key, such as the probe key that a writable file
  // receives.
  EXPECT_EQ(TTempFolder::Read(tmp.Path() / "kelvandor.ini"), before);
  EXPECT_TRUE(box.Texts().empty());
}

TEST(ProgramSettings, AWritableFileGetsTheProbeKey) {
  TTempFolder tmp;
  TProgramIni program(tmp.Path().string(), DefaultProgramSettings(1000, 500, NinePoints()));
  EXPECT_FALSE(program.ReadOnly());
  TIniFile ini(tmp / "kelvandor.ini");
  // The fallback "?" tells a missing key from a stored "0". The program object is still alive
  // here, so the probe reaches the file at the start and not at closing.
  EXPECT_EQ(ini.ReadString("Test", "Read-Only", "?"), "0");
}

// The paths of the list without the empty places at its end; empty places between paths are kept,
// so indexes still match the System numbers less one.
std::vector<std::string> Entries(const TIniFile& ini) {
  std::vector<std::string> v;
  for (const auto& e : ReadPickList(ini)) v.push_back(e);
  while (!v.empty() && v.back().empty()) v.pop_back();
  return v;
}

TEST(PickList, AddingMovesAPathToTheTopOnceAndDropsTheEleventh) {
  TTempFolder tmp;
  TIniFile ini(tmp / "kelvandor.ini");
  AddToPickList(ini, false, "/c/A.Kno");
  AddToPickList(ini, false, "/c/B");
  AddToPickList(ini, false, "/c/a.kno");  // the same collection, spelled otherwise
  // The extension is dropped and case is ignored in the comparison, so the third call moves the
  // first entry up and the newest spelling, "/c/a", replaces the old one.
  EXPECT_EQ(Entries(ini), (std::vector<std::string>{"/c/a", "/c/B"}));
  AddToPickList(ini, false, "/c/my.notes");  // a dot of the name stays
  EXPECT_EQ(Entries(ini)[0], "/c/my.notes");

  // The list already holds three paths. Eleven more push all of them out, leaving /c/11 at the top
  // down to /c/1.
  for (int n = 1; n <= 11; ++n) AddToPickList(ini, false, "/c/" + std::to_string(n));
  const auto list = Entries(ini);
  ASSERT_EQ(list.size(), 11u);
  EXPECT_EQ(list.front(), "/c/11");
  EXPECT_EQ(list.back(), "/c/1");  // the twelfth distinct path dropped the oldest
}

TEST(PickList, RemovingTheFirstKeepsGapsInPlace) {
  TTempFolder tmp;
  TIniFile ini(tmp / "kelvandor.ini");
  TTempFolder::Write(tmp.Path() / "kelvandor.ini", "[Systems]\nSystem1=/a\nSystem2=/b\nSystem4=/d\n");
  TIniFile list(tmp / "kelvandor.ini");
  // Every place moves up by one: /b from 2 to 1, the gap from 3 to 2 and /d from 4 to 3.
  RemoveFirstFromPickList(list, false);
  EXPECT_EQ(ReadPickList(list)[0], "/b");
  EXPECT_EQ(ReadPickList(list)[1], "");  // the gap of System3 is now System2
  EXPECT_EQ(ReadPickList(list)[2], "/d");
  EXPECT_EQ(GetLastCollectionName(list), "/b");
}

TEST(PickList, MenuItems) {
  const std::string longName(50, 'n');
  struct Case {
    int position;
    std::string entry;
    bool beginner;
    std::string caption;
    bool visible;
  };
  // The "&" marks the key of the menu item; position 11 gets the same "1&0" as position 10. An
  // empty entry is hidden but still has a caption, and the beginner flag hides an item whose entry
  // is filled.
  const Case cases[] = {
      {1, "/home/u/Spanish", false, " &1 Spanish \t /home/u", true},
      {10, "/home/u/Spanish", false, "1&0 Spanish \t /home/u", true},
      {11, "/x/Y", false, "1&0 Y \t /x", true},
      {2, "", false, " &2  \t ", false},
      {3, "/home/u/Spanish", true, " &3 Spanish \t /home/u", false},
  };
  for (const auto& c : cases) {
    const TPickListItem item = PickListItem(c.position, c.entry, c.beginner);
    EXPECT_EQ(item.Caption, c.caption) << c.position;
    EXPECT_EQ(item.Visible, c.visible) << c.position;
  }
  EXPECT_EQ(PickListItem(1, "/home/u/Spanish", false).Hint, "Open collection /home/u/Spanish.kno");
  // The name of 50 letters is too long for a caption, and " ..." shows that it was shortened.
  const std::string caption = PickListItem(1, "/f/" + longName, false).Caption;
  EXPECT_LT(caption.size(), 60u);
  EXPECT_NE(caption.find(" ..."), std::string::npos);
}

}  // namespace
}  // namespace kv
