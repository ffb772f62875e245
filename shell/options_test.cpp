// The options record: the rules that tie options together, OK's checks
// (a failed one takes nothing), and the values reaching the collection and
// the program settings.
#include "shell/options.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "collection/learning_queue.h"
#include "collection/repetition_commit.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "shell/collection_password.h"
#include "shell/shell_fixture.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TShellFixture;

// Ticks each trigger in turn with all four ticked before, so a row shows both triggers that must
// go and the one that must stay. Ticking translation on middle click removes translation on move
// and transcription on middle click; transcription on move shares neither its kind nor its trigger
// and stays.
TEST(OptionRules, MouseTriggersExcludeEachOther) {
  using O = TMouseOption;
  struct Case {
    O checked;
    bool transMove, transClick, phonMove, phonClick;  // after ticking it with all four ticked before
  };
  const Case cases[] = {
      {O::TranslationOnMiddleClick, false, true, true, false},
      {O::TranscriptionOnMiddleClick, true, false, false, true},
      {O::TranslationOnMouseMove, true, false, false, true},
      {O::TranscriptionOnMouseMove, false, true, true, false},
  };
  for (const Case& c : cases) {
    TOptionValues v;
    v.TranslationOnMouseMove = v.TranslationOnMiddleClick = v.TranscriptionOnMouseMove =
        v.TranscriptionOnMiddleClick = true;
    CheckMouseOption(v, c.checked, true);
    EXPECT_EQ(v.TranslationOnMouseMove, c.transMove) << static_cast<int>(c.checked);
    EXPECT_EQ(v.TranslationOnMiddleClick, c.transClick) << static_cast<int>(c.checked);
    EXPECT_EQ(v.TranscriptionOnMouseMove, c.phonMove) << static_cast<int>(c.checked);
    EXPECT_EQ(v.TranscriptionOnMiddleClick, c.phonClick) << static_cast<int>(c.checked);
  }
  TOptionValues v;
  v.TranslationOnMouseMove = v.TranscriptionOnMiddleClick = true;
  CheckMouseOption(v, O::TranslationOnMiddleClick, false);  // unticking touches nothing else
  EXPECT_TRUE(v.TranslationOnMouseMove && v.TranscriptionOnMiddleClick);
}

// Follows one record through the rules, each step starting from the mode the last one left.
// Auto-forget (2) clears semi-leeches; ticking them again moves the mode to the wizard (1) instead
// of being refused.
TEST(OptionRules, AutomaticLeechModesDropSemiLeechesAndBackToWizard) {
  TOptionValues v;
  ChooseLeechMode(v, lcAutoForget);
  EXPECT_FALSE(v.SemiLeeches);
  CheckSemiLeeches(v, true);
  EXPECT_EQ(v.LeechMode, lcWizard);
  EXPECT_TRUE(v.SemiLeeches);
  ChooseLeechMode(v, lcNone);
  EXPECT_TRUE(v.SemiLeeches);  // only the automatic modes exclude them
  // With mode none the tick leaves the mode alone: the move to the wizard above started from an
  // automatic mode.
  CheckSemiLeeches(v, true);
  EXPECT_EQ(v.LeechMode, lcNone);
  ChooseLeechMode(v, lcAutoPostpone);
  EXPECT_FALSE(v.SemiLeeches);
}

TEST(OptionLists, LanguageListsFromTheFolders) {
  TTempFolder folder;
  const fs::path p = folder.Path();
  SetProgramFolder(p);
  for (const char* f : {"translat/French.reg", "translat/French.mem", "translat/German.REG", "PHONETIC/IPA1.REG",
                        "PHONETIC/IPA2.REG", "PHONETIC/SAMPA1.reg", "PHONETIC/SAMPA2.reg", "translat/Polski.tra",
                        "translat/none.tra", "translat/English.TRA"}) {
    fs::create_directories((p / f).parent_path());
    TTempFolder::Write(p / f, "x");
  }
  EXPECT_EQ(TranslationList(p.string()), (std::vector<std::string>{"None", "French", "German"}));
  EXPECT_EQ(PhoneticList(p.string()), (std::vector<std::string>{"NONE", "IPA", "SAMPA"}));
  EXPECT_EQ(LocalizationList(), (std::vector<std::string>{"English", "None", "POLSKI"}));
  EXPECT_EQ(TranslationList((p / "missing").string()), std::vector<std::string>{"None"});
  SetProgramFolder({});
}

class Options : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(F.Start());
    ASSERT_TRUE(F.Open(F.Kno("Opts")));
  }
  bool Ok(TOptionValues& v) { return TakeOptions(F.Db(), F.Shell->Program().Settings, v); }
  TOptionValues Read() { return ReadOptions(F.Db(), F.Shell->Program().Settings); }
  std::string IniKey(const std::string& section, const std::string& key) {
    return F.Db().CollectionIni->ReadString(section, key, "<none>");
  }
  TShellFixture F;
  testing::TCheapPasswordHash cheap_;
};

// Sends values beyond their limits through OK and reads them back: an index of 25 is stored as 20
// and 1 as 3, and a children limit of 1000 comes back as 500.
TEST_F(Options, OkTakesTheValuesAndTheyReadBack) {
  TOptionValues v = Read();
  v.ForgettingIndex = 25;  // beyond the bar: clamped
  v.SkipDrill = true;
  v.RandomizeDrill = false;
  v.MidnightShift = 5;
  v.ChildrenLimit = 1000;
  v.LeechMode = lcAutoPostpone;
  v.SemiLeeches = false;
  v.HelpMode = 1;
  v.ActivateOnMouseMove = true;
  v.DefaultElement = 1;
  ASSERT_TRUE(Ok(v));
  EXPECT_EQ(F.Db().DataRecord.DefaultForgettingIndex, 20);
  EXPECT_TRUE(SkipDrill);
  EXPECT_FALSE(RandomizeDrill);
  EXPECT_EQ(IniKey("Access", "Activate on mouse move"), "1");
  const TOptionValues r = Read();
  EXPECT_EQ(r.ForgettingIndex, 20);
  EXPECT_EQ(r.MidnightShift, 5);
  EXPECT_EQ(r.ChildrenLimit, MaxChildrenLimit);
  EXPECT_EQ(r.LeechMode, lcAutoPostpone);
  EXPECT_FALSE(r.SemiLeeches);
  EXPECT_EQ(r.HelpMode, 1);
  EXPECT_EQ(r.DefaultElement, 1);
  v = r;
  v.ForgettingIndex = 1;
  ASSERT_TRUE(Ok(v));
  EXPECT_EQ(F.Db().DataRecord.DefaultForgettingIndex, 3);
  // These two are globals, which outlive the fixture, so they go back to the record's defaults by
  // hand for the tests that follow.
  RandomizeDrill = true;
  SkipDrill = false;
}

// The rows build on each other: the works column of one is the password the next starts with, so
// their order matters. It goes old, old, new, longer tha (the first 10 of 15 characters), none.
TEST_F(Options, ANewPasswordIsTypedAgainBeforeItIsStored) {
  ASSERT_TRUE(SetCollectionPassword(F.Db(), "old"));
  struct Case {
    bool changed;
    std::string password;
    std::vector<std::string> retyped;  // what the prompt gets; none: cancelled
    bool closes;
    const char* works;  // the password afterwards; "": none
  };
  const Case cases[] = {
      {false, "", {}, true, "old"},                              // not changed: kept
      {true, "new", {}, false, "old"},                           // the retyping cancelled
      {true, "new", {"newer", "new"}, true, "new"},              // a wrong retyping is asked again
      {true, "longer than ten", {"longer than ten"}, true, "longer tha"},
      {true, "", {}, true, ""},                                  // emptied: removed, nothing asked
  };
  for (const Case& c : cases) {
    F.Passwords.Requests.clear();
    F.Passwords.Passwords.clear();
    if (!c.retyped.empty()) F.Passwords.Passwords.push_back(c.retyped);
    TOptionValues v = Read();
    v.ForgettingIndex = 7;
    v.PasswordChanged = c.changed;
    v.Password = c.password;
    // Set after Read and before OK, so that 10 means nothing was taken and 7 that the record was;
    // the row before may have left a 7.
    F.Db().DataRecord.DefaultForgettingIndex = 10;
    EXPECT_EQ(Ok(v), c.closes) << c.password;
    // One request covers a whole prompt, however many texts are typed into it: the row with newer
    // and new still expects one. An unchanged or emptied password expects none.
    EXPECT_EQ(F.Passwords.Requests, std::vector<std::string>(c.changed && !c.password.empty() ? 1 : 0,
                                                             "Verify new password:"))
        << c.password;
    EXPECT_EQ(F.Db().DataRecord.DefaultForgettingIndex, c.closes ? 7 : 10) << "nothing taken when it stays open";
    if (*c.works)
      EXPECT_TRUE(CheckCollectionPassword(F.Db(), c.works)) << c.password;
    else
      EXPECT_FALSE(CollectionHasPassword(F.Db()));
    if (c.closes) EXPECT_TRUE(!v.PasswordChanged && v.Password.empty()) << "the typed text is not kept";
  }
}

// The rows run on one collection and lean on each other: bare answered with No keeps the path and
// key that the row before stored. A folder that is missing or lacks an elements folder raises a
// question; media has one, so it raises none, and neither does an empty field.
TEST_F(Options, SecondaryStorageQuestions) {
  const std::string base = F.Db().CollectionPath;
  const std::string missing = F.Base("nowhere");
  const std::string bare = F.Base("bare");
  const std::string media = F.Base("media");
  fs::create_directories(bare);
  fs::create_directories(fs::path(media) / "elements");
  struct Case {
    std::string typed;
    std::vector<std::pair<TModalResult, std::string>> answers;
    std::string path;  // in the collection object afterwards
    std::string key;   // Storage, Secondary afterwards
    bool editEmptied;
  };
  const Case cases[] = {
      {missing, {{mrCancel, "does not exist"}}, missing, "unchanged", false},  // kept as typed, key not written
      {missing, {{mrYes, "Invalidate the choice?"}}, base, "", true},
      {missing, {{mrNo, "Invalidate"}}, missing, missing, false},
      {bare + "/", {{mrNo, "Elements directory does not exist"}}, missing, missing, false},  // no change
      {bare, {{mrYes, "Keep the setting?"}}, bare, bare, false},
      {media, {}, media, media, false},
      {"", {}, base, "", false},
  };
  for (const Case& c : cases) {
    for (const auto& [answer, text] : c.answers) F.Box.Answer(answer, text);
    // Read before OK for the Cancel row, whose key has to stay what it was, even if that is no key
    // at all.
    const std::string keyBefore = IniKey("Storage", "Secondary");
    TOptionValues v = Read();
    v.SecondaryStorage = c.typed;
    v.SkipDrill = true;
    ASSERT_TRUE(Ok(v));
    EXPECT_EQ(F.Db().Settings.SecondaryStoragePath, c.path) << c.typed;
    EXPECT_EQ(IniKey("Storage", "Secondary"), c.key == "unchanged" ? keyBefore : c.key) << c.typed;
    EXPECT_EQ(v.SecondaryStorage.empty(), c.editEmptied || c.typed.empty()) << c.typed;
    EXPECT_TRUE(SkipDrill);  // the other options are taken after every answer
    // A scripted answer left over would mean that its question was not asked.
    EXPECT_EQ(F.Box.PendingAnswers(), 0u);
    // Cleared again so that the next row can show that its own OK set it.
    SkipDrill = false;
  }
}

}  // namespace
}  // namespace kv
