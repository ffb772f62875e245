/*
 * Checks how named postpone settings travel through postpone.ini in a scratch collection. The
 * tests save with TPostponeSettingsFile or write keys by hand, then look at the result through its
 * own methods and as raw keys of a freshly opened ini file. Edge cases are a missing section, a
 * value too large for its field, names differing only in case and names holding ini syntax.
 */
#include "scheduling/postpone_settings.h"

#include <gtest/gtest.h>

#include "collection/database.h"
#include "platform/ini_file.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

class PostponeSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s_.Open());
    branch_ = s_.AddElement(etTopic, 1, "Physics");
  }
  std::string Ini() { return TTempFolder::Read(s_.Db.CollectionFile("postpone.ini")); }
  // Opens the file anew at each call, so a test sees what has reached the disk and not the state
  // of a TPostponeSettingsFile it still holds.
  TIniFile File() { return TIniFile(s_.Db.CollectionFile("postpone.ini")); }

  testing::TScratchCollection s_;
  int32_t branch_ = 0;
};

TEST_F(PostponeSettings, SavedSettingsReadBackWhole) {
  TPostponeData saved;
  saved.Branch = branch_;
  saved.ItemDelay = 7;
  saved.TopicDelay = 9;
  saved.ItemMaxInterval = 80;
  saved.TopicMinInterval = 3;
  saved.SkipTopics = true;
  saved.ItemSkipInterval = 1234;
  saved.ItemSkipFI = 8;
  saved.TopicSkipAF = 2.345;
  saved.ItemSkipPostpone = 120;
  saved.TopicMaxDelay = 150;
  saved.ItemModifyByFI = false;
  saved.Dilute = true;
  saved.SubBranchUse = sbLiberal;
  TPostponeSettingsFile file(s_.Db);
  ASSERT_TRUE(file.Save(saved, "Exams"));

  TPostponeData loaded;
  loaded.Scope = psSubset;
  loaded.SubsetName = "keep.sub";
  // A second object does the loading, so the values have to come from the file.
  TPostponeSettingsFile(s_.Db).Load(loaded, branch_, "Exams");
  EXPECT_EQ(loaded.Branch, branch_);
  EXPECT_EQ(loaded.Scope, psSubset) << "the scope is the caller's";
  EXPECT_EQ(loaded.SubsetName, "keep.sub");
  EXPECT_EQ(loaded.ItemDelay, 7);
  EXPECT_EQ(loaded.TopicDelay, 9);
  EXPECT_EQ(loaded.ItemMaxInterval, 80);
  EXPECT_EQ(loaded.TopicMinInterval, 3);
  EXPECT_TRUE(loaded.SkipTopics);
  EXPECT_EQ(loaded.ItemSkipInterval, 1234);
  EXPECT_EQ(loaded.ItemSkipFI, 8);
  EXPECT_DOUBLE_EQ(loaded.TopicSkipAF, 2.345);
  EXPECT_EQ(loaded.ItemSkipPostpone, 120);
  EXPECT_EQ(loaded.TopicMaxDelay, 150);
  EXPECT_FALSE(loaded.ItemModifyByFI);
  EXPECT_TRUE(loaded.Dilute);
  EXPECT_EQ(loaded.SubBranchUse, sbLiberal);

  const TIniFile ini = File();
  const std::string n = std::to_string(branch_);
  // The number is padded to seven digits, which lets a sorted list run in numeric order: branch 12
  // is written as 0000012.
  EXPECT_EQ(ini.ReadString("Branches", "Def 1", ""), std::string(7 - n.size(), '0') + n + " (Physics)");
  EXPECT_EQ(ini.ReadString(n + " Settings", "Def 1", ""), "Exams");
  EXPECT_EQ(ini.ReadString(n + " Settings", "Branch", ""), "Physics");
  // The A-Factor is stored in whole thousandths, 2.345 as 2345.
  EXPECT_EQ(ini.ReadString("#" + n + ": Exams", "Topic skip AF", ""), "2345");
  EXPECT_EQ(ini.ReadString("#" + n + ": Exams", "Skip topics", ""), "1");
}

TEST_F(PostponeSettings, AMissingSectionGivesTheDefaultsWithTheLowTopicSkipAFactor) {
  TPostponeData data;
  data.ItemDelay = 33;
  data.Dilute = true;
  TPostponeSettingsFile(s_.Db).Load(data, branch_, "Default");
  EXPECT_EQ(data.ItemDelay, 1);
  EXPECT_TRUE(data.Dilute) << "kept by the reset";
  // A fresh TPostponeData has 1.3 here; the absent key puts 1.01 in its place.
  EXPECT_DOUBLE_EQ(data.TopicSkipAF, 1.01);
}

TEST_F(PostponeSettings, AValueOutOfItsFieldStopsTheReading) {
  {
    TIniFile ini = File();
    ini.WriteInteger("#1: Odd", "Item delay", 5);
    // This value does not fit its field and ends the reading: the 5 before it is taken, while the
    // valid 9 after it is never reached.
    ini.WriteInteger("#1: Odd", "Topic delay", 70000);
    ini.WriteInteger("#1: Odd", "Item max interval", 9);
  }
  TPostponeData data;
  TPostponeSettingsFile(s_.Db).Load(data, 1, "Odd");
  EXPECT_EQ(s_.Box.Errors(), std::vector<std::string>{"Error loading postpone settings from postpone.ini"});
  EXPECT_EQ(data.ItemDelay, 5) << "read before the bad value";
  EXPECT_EQ(data.TopicDelay, 2);
  EXPECT_EQ(data.ItemMaxInterval, 30) << "not read after it";
}

TEST_F(PostponeSettings, TheLastSettingTakesItsBranchOffTheList) {
  TPostponeSettingsFile file(s_.Db);
  TPostponeData root, mine;
  mine.Branch = branch_;
  ASSERT_TRUE(file.Save(root, "Default"));
  ASSERT_TRUE(file.Save(mine, "Default"));
  ASSERT_TRUE(file.Save(mine, "Summer"));
  // Names are matched without regard to case, so this save adds no second entry beside "Summer".
  ASSERT_TRUE(file.Save(mine, "summer")) << "the same name in another case";
  EXPECT_EQ(file.SettingNames(branch_), (std::vector<std::string>{"Default", "Summer"}));
  EXPECT_EQ(file.Branches().size(), 2u);
  EXPECT_EQ(File().ReadString("1 Settings", "Branch", ""), "Global scope: " + s_.Db.GetTitleText(1));

  ASSERT_TRUE(file.Delete(branch_, "Summer"));
  EXPECT_EQ(file.SettingNames(branch_), std::vector<std::string>{"Default"});
  EXPECT_EQ(File().ReadString(std::to_string(branch_) + " Settings", "Branch", ""), "Physics");
  ASSERT_TRUE(file.Delete(branch_, "Default"));
  EXPECT_TRUE(file.SettingNames(branch_).empty());
  ASSERT_EQ(file.Branches().size(), 1u);
  EXPECT_EQ(file.Branches()[0].rfind("0000001 (", 0), 0u);
  EXPECT_FALSE(File().SectionExists("#" + std::to_string(branch_) + ": Default"));
}

TEST_F(PostponeSettings, TypedNamesCannotBreakTheFile) {
  // Carriage return and line feed each become a blank, hence the two blanks before the c.
  EXPECT_EQ(CleanSettingName("  a]b\r\nc  "), "a)b  c");
  TPostponeSettingsFile file(s_.Db);
  TPostponeData data;
  data.ItemDelay = 12;
  // Uncleaned, the "]" would close the section header early and the line breaks would begin a
  // second "[Branches]" section. The Load below gets the same raw name and must clean it alike to
  // find the setting.
  ASSERT_TRUE(file.Save(data, "x]\r\n[Branches]\r\nDef 1=evil"));
  EXPECT_EQ(file.Branches().size(), 1u) << Ini();
  TPostponeData loaded;
  TPostponeSettingsFile(s_.Db).Load(loaded, 1, "x]\r\n[Branches]\r\nDef 1=evil");
  EXPECT_EQ(loaded.ItemDelay, 12);
  // Cleaning leaves nothing of this name, so Save refuses it.
  EXPECT_FALSE(file.Save(data, " \r\n"));
  EXPECT_EQ(s_.Box.Errors(), std::vector<std::string>{"Cannot save postpone settings without a name"});
}

}  // namespace
}  // namespace kv
