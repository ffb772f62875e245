/*
 * Drives the plug-in through a scratch collection: installing, reopening, grading, refusing and
 * switching libraries, with some checks on the name rule and on a TAlgorithmPlugIn without a
 * library. The test libraries write each call they receive to a log file, which shows what was
 * called and in which order. Message boxes are scripted: answers are queued before the step that
 * asks, and the shown texts are checked afterwards. The fixture works on the global
 * AlgorithmPlugIn, which is unloaded after each of its tests.
 */
#include "scheduling/algorithm_plugin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "collection/database.h"
#include "collection/repetition_data.h"
#include "platform/ini_file.h"
#include "scheduling/plugin_installation.h"
#include "testing/environment.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The form picks the test library: "full" logs its calls and gives a description and statistics,
// "minimal" gives neither, and "invalid" is refused for want of REPETITION.
std::string BuiltPlugIn(const char* form) { return std::string(KV_TEST_PLUGIN_FOLDER) + "/test_plugin_" + form + ".so"; }

// Folders go, with either kind of slash, and so does the last extension: "my-alg_2.1.so" keeps its
// inner dot and becomes "my-alg_2.1". A blank in the name or a leading dot gives an empty name.
TEST(PlugInNames, APlainNameOnly) {
  struct Case {
    const char* setting;
    const char* name;
  } cases[] = {
      {"sevens.so", "sevens"},
      {"sevens", "sevens"},
      {"C:\\Kelvandor\\alg\\Spacing.dll", "Spacing"},
      {"/tmp/elsewhere/lib.so", "lib"},
      {"../../up.so", "up"},
      {"my-alg_2.1.so", "my-alg_2.1"},
      {".hidden", ""},
      {"two words.so", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PlugInLibraryName(c.setting), c.name) << c.setting;
}

class PlugIn : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(s_.Open()); }
  // The global outlives the fixture: a library left loaded would make the next test's Load fail
  // with "already loaded".
  void TearDown() override { AlgorithmPlugIn.Unload(); }
  std::vector<std::string> Log() {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Removing the file makes each call return only the lines written since the last one; with no
    // file the result is empty.
    fs::remove(log_);
    return lines;
  }
  // Closing finalizes the loaded library and opening loads the one named in the settings, so this
  // stands for a restart of the program.
  void Reopen() {
    s_.Close();
    ASSERT_TRUE(s_.Open());
  }
  // A new item graded: its results computed, then committed.
  int32_t GradeNewItem(uint8_t grade) {
    const int32_t e = s_.AddPendingElement(etItem);
    TRepetitionData d;
    s_.Db.ComputeRepetitionResults(e, grade, d, false);
    // The interval as shown before the commit, kept so a test can compare it with the one stored.
    computed_ = d.NewInterval;
    s_.Db.CommitItemOptimizationData(e, d, false);
    return e;
  }
  // A library put into the plug-in folder by someone other than this user.
  void Place(const char* form, const std::string& name) {
    fs::create_directories(PlugInFolder());
    // Overwriting lets a test put another library under a name that is already in use.
    fs::copy_file(BuiltPlugIn(form), PlugInLibraryFile(name), fs::copy_options::overwrite_existing);
  }
  void NameInSettings(const std::string& setting) {
    // The setting takes effect when the collection is opened, hence the reopening.
    s_.Db.Settings.PluginPath = setting;
    Reopen();
  }

  // The order of these members matters: log_ is built from the folder of s_, and env_ passes log_
  // on to the test library.
  testing::TScratchCollection s_;
  std::string log_ = s_.Folder / "plugin.log";
  testing::TEnvironment env_{"KV_TEST_PLUGIN_LOG", log_};
  int32_t computed_ = 0;
};

TEST_F(PlugIn, InstalledItIsToldOfEveryRepetitionAndMayReplaceTheInterval) {
  const TPlugInInstallation installed = InstallAlgorithmPlugIn(s_.Db, BuiltPlugIn("full"), [] {});
  ASSERT_TRUE(installed.Valid);
  EXPECT_EQ(installed.Setting, "test_plugin_full.so");
  EXPECT_EQ(installed.Description, "Seven days a grade");
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{"Installation successful for: Seven days a grade"});
  const std::string installedFile = PlugInLibraryFile("test_plugin_full").string();
  // No INITIALIZE appears here: installing loads the library without it, and it first runs at the
  // next opening.
  EXPECT_EQ(Log(), (std::vector<std::string>{"INSTALL " + installedFile, "RESETALGORITHM", "DESCRIPTION"}));

  // Installed here by this user: the next opening loads it without a question.
  Reopen();
  EXPECT_EQ(Log(), (std::vector<std::string>{"FINALIZE", "INITIALIZE " + s_.Db.CollectionPath}));
  const int32_t e = GradeNewItem(4);
  EXPECT_EQ(computed_, 35) << "7 x (4 + 1)";
  EXPECT_EQ(+s_.Db.ReadItemInfo(e).Interval, 35);
  const std::vector<std::string> calls = Log();
  ASSERT_EQ(calls.size(), 2u) << "once shown, once committed";
  EXPECT_EQ(calls[0].rfind("REPETITION commit=0 ", 0), 0u);
  // The commit flag reaches the library as 65535, and as 0 when results are only shown.
  EXPECT_EQ(calls[1], "REPETITION commit=65535 interval=35 grade=4 element=" + std::to_string(e));
  EXPECT_TRUE(s_.Box.Errors().empty());

  AlgorithmPlugIn.ShowStatistics();
  EXPECT_EQ(Log(), std::vector<std::string>{"STATISTICS"});
}

TEST_F(PlugIn, ABadIntervalIsAFailureOfThePlugInAndTheBuiltInIntervalStands) {
  ASSERT_TRUE(InstallAlgorithmPlugIn(s_.Db, BuiltPlugIn("full"), [] {}).Valid);
  // -5 and 0 lie below 1, the other two above the longest interval that is allowed.
  for (const char* bad : {"-5", "0", "65535", "70000"}) {
    SCOPED_TRACE(bad);
    testing::TEnvironment interval{"KV_TEST_PLUGIN_INTERVAL", bad};
    // Loading the library again clears its once-only flag, so each bad value gets its own message.
    Reopen();
    s_.Box.Clear();
    // Discards the lines written by the reopening, so that the count at the end covers the grades
    // alone.
    Log();
    const int32_t e = s_.AddPendingElement(etItem);
    TRepetitionData shown;
    s_.Db.ComputeRepetitionResults(e, 4, shown, false);
    EXPECT_GE(shown.NewInterval, 1);
    EXPECT_LT(shown.NewInterval, 100) << "the built-in first interval";
    EXPECT_EQ(shown.NextRepetition, shown.Today + shown.NewInterval);
    s_.Db.CommitItemOptimizationData(e, shown, false);
    TItemInfo r = s_.Db.ReadItemInfo(e);
    EXPECT_EQ(r.Status, esMemorized);
    EXPECT_EQ(+r.Interval, shown.NewInterval);
    // Said once for the library, not for each call.
    ASSERT_EQ(s_.Box.Errors().size(), 1u);
    EXPECT_EQ(s_.Box.Errors()[0],
              std::string("Cannot execute plug-in Repetition\r\nThe plug-in gave the interval ") + bad);

    // The item's later grades are kept too.
    s_.Clock.AdvanceDays(r.Interval);
    // The cached day is dropped along with the move of the clock, so the second grade falls on the
    // new day.
    s_.Db.TodayCache = 0;
    TRepetitionData again;
    s_.Db.ComputeRepetitionResults(e, 5, again, false);
    s_.Db.CommitItemOptimizationData(e, again, false);
    r = s_.Db.ReadItemInfo(e);
    EXPECT_EQ(r.Repetitions, 2);
    EXPECT_EQ(+r.Interval, again.NewInterval);
    // Still the first message: the second grade fails in the same way but the flag is already set.
    EXPECT_EQ(s_.Box.Errors().size(), 1u);
    // Two grades, each computed and then committed, make four calls.
    EXPECT_EQ(Log().size(), 4u) << "the library was asked each time";
  }
}

TEST_F(PlugIn, OptionalExportsMayBeMissingButNotTheRepetition) {
  TPlugInInstallation minimal = InstallAlgorithmPlugIn(s_.Db, BuiltPlugIn("minimal"), [] {});
  ASSERT_TRUE(minimal.Valid);
  EXPECT_EQ(minimal.Description, "Unnamed user plug-in");
  AlgorithmPlugIn.ShowStatistics();
  // The last message is taken because the installation has already shown one of its own.
  EXPECT_EQ(s_.Box.Informations().back(), "No plug-in statistics provided");

  // Installed over the working "minimal" library: the refusal does not bring that one back but
  // leaves no plug-in and an empty setting.
  const TPlugInInstallation invalid = InstallAlgorithmPlugIn(s_.Db, BuiltPlugIn("invalid"), [] {});
  EXPECT_FALSE(invalid.Valid);
  EXPECT_EQ(invalid.Description, "(none installed)");
  EXPECT_EQ(invalid.Setting, "");
  EXPECT_EQ(s_.Db.Settings.PluginPath, "") << "the built-in algorithm again";
  EXPECT_FALSE(AlgorithmPlugIn.Loaded());
  EXPECT_EQ(s_.Box.Errors(), std::vector<std::string>{"This is not a correct Kelvandor plug-in DLL"});
}

TEST_F(PlugIn, ALibraryNotInstalledHereRunsOnlyWhenTheUserSaysSo) {
  Place("full", "foreign");
  // Queued before the reopening, since the question comes up while the collection opens; the
  // second argument is text expected in it.
  s_.Box.Answer(mrNo, PlugInLibraryFile("foreign").string());
  NameInSettings("foreign.so");
  EXPECT_FALSE(AlgorithmPlugIn.Loaded());
  ASSERT_FALSE(s_.Box.Shown().empty());
  EXPECT_EQ(s_.Box.Shown().front().Kind, TMsgKind::YesNoCancelDefaultNo) << "a question that grants trust defaults to No";
  // The built-in results stand; that no library runs is said once.
  GradeNewItem(4);
  GradeNewItem(3);
  EXPECT_TRUE(s_.Box.Errors().empty());
  ASSERT_EQ(s_.Box.Informations().size(), 1u);
  EXPECT_EQ(s_.Box.Informations()[0].rfind("Plug-In Library not loaded\r\nInstall a plug-in in Options", 0), 0u);
  EXPECT_TRUE(Log().empty());

  s_.Box.Answer(mrYes, PlugInLibraryFile("foreign").string());
  Reopen();
  EXPECT_TRUE(AlgorithmPlugIn.Loaded());
  Reopen();  // accepted once: no question now
  EXPECT_TRUE(AlgorithmPlugIn.Loaded());

  // A changed file is asked about again.
  s_.Close();
  // Copied while the collection is closed and the library unloaded; the name stays the same, so
  // only the content can bring the question back.
  Place("minimal", "foreign");
  s_.Box.Answer(mrNo, "changed since");
  ASSERT_TRUE(s_.Open());
  EXPECT_FALSE(AlgorithmPlugIn.Loaded());
  // No answer left over proves that the question was really asked.
  EXPECT_EQ(s_.Box.PendingAnswers(), 0u);
}

TEST_F(PlugIn, APathInTheSettingsIsNeverLoaded) {
  // The library the path names exists, but only the plug-in folder counts.
  const fs::path elsewhere = s_.Folder.Path() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::copy_file(BuiltPlugIn("full"), elsewhere / "evil.so");
  // The setting is cut down to "evil" and looked for in the plug-in folder, where there is no such
  // library; the error names that place and not the given path.
  NameInSettings((elsewhere / "evil.so").string());
  EXPECT_FALSE(AlgorithmPlugIn.Loaded());
  ASSERT_FALSE(s_.Box.Errors().empty());
  EXPECT_EQ(s_.Box.Errors()[0], "Error loading " + PlugInLibraryFile("evil").string());
  EXPECT_TRUE(Log().empty());
  s_.Box.Clear();
  // Blanks leave no usable name, so the message quotes the setting itself instead of a file.
  NameInSettings("a name with blanks");
  ASSERT_EQ(s_.Box.Errors().size(), 1u);
  EXPECT_EQ(s_.Box.Errors()[0].rfind("Cannot load the algorithm plug-in \"a name with blanks\"", 0), 0u);
}

TEST_F(PlugIn, SwitchingWithMemorizedItemsNeedsAResetTwiceConfirmed) {
  // One memorized item is enough to make the switch ask for a reset.
  GradeNewItem(4);
  ASSERT_GT(s_.Db.DataRecord.MemorizedItems, 0);
  int resets = 0;
  s_.Box.Answer(mrYes, "Do you want to reset the learning process?");
  // Yes and then No: the switch stops before the reset runs and before the library is copied to
  // the plug-in folder.
  s_.Box.Answer(mrNo, "Sure?");
  EXPECT_FALSE(InstallAlgorithmPlugIn(s_.Db, BuiltPlugIn("full"), [&] { ++resets; }).Valid);
  EXPECT_EQ(resets, 0);
  EXPECT_FALSE(fs::exists(PlugInLibraryFile("test_plugin_full")));
  s_.Box.Answer(mrYes, "reset the learning process");
  s_.Box.Answer(mrYes, "Sure?");
  EXPECT_TRUE(InstallAlgorithmPlugIn(s_.Db, BuiltPlugIn("full"), [&] { ++resets; }).Valid);
  EXPECT_EQ(resets, 1);
}

TEST(PlugInCalls, WithoutALibrary) {
  testing::TScriptedMessageBox box;
  // An object of its own, so the global plug-in plays no part here.
  TAlgorithmPlugIn plugIn;
  EXPECT_EQ(plugIn.Description(), "Unnamed user plug-in");
  plugIn.ResetAlgorithm();
  EXPECT_FALSE(plugIn.Install("x.so"));
  EXPECT_TRUE(box.Errors().empty());
  // Description, ResetAlgorithm and Install each report the missing library, unlike Repetition,
  // which says it once.
  ASSERT_EQ(box.Informations().size(), 3u);
  for (const std::string& text : box.Informations()) EXPECT_EQ(text.rfind("Plug-In Library not loaded\r\n", 0), 0u);
  EXPECT_FALSE(plugIn.Load("/nonexistent/none.so", "", true));
  EXPECT_EQ(box.Errors().back().rfind("Error loading /nonexistent/none.so", 0), 0u);
  int32_t interval = 12;
  EXPECT_FALSE(plugIn.Repetition(1, 4, interval, false, 100));
  // The caller's interval is untouched when no library answers.
  EXPECT_EQ(interval, 12);
}

}  // namespace
}  // namespace kv
