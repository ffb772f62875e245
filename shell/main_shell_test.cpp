// The main window's engine at start and end, on its messages and on level
// changes: the termination report, the settings written at the end, the
// first element shown, the date-change warning and the access a level
// change may grant.
#include "shell/main_shell.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>

#include "collection/contents_services.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "collection/data_record.h"
#include "contents/browser_columns.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "platform/file_handle.h"
#include "platform/ini_file.h"
#include "shell/collection_password.h"
#include "shell/date_change.h"
#include "shell/shell_fixture.h"
#include "shell/upgrade_repair.h"
#include "testing/immutable_file.h"

namespace kv {
namespace {

using testing::TRecordingElementWindow;
using testing::Contains;
using testing::TShellFixture;

// Reads the system clock even while a test clock stands in ClockSeam: the guard puts null there
// for the inner block only, so the test clock is back in use by the return.
TDateTime SystemNow() {
  TDateTime now = 0;
  {
    TSeamGuard<IClock> system(ClockSeam, nullptr);  // the fallback: the system clock
    now = Now();
  }
  return now;
}

TEST(MainShell, AFailedEndIsReportedOnceNamingTheNextCollection) {
  TShellFixture f;
  ASSERT_TRUE(f.Start());
  ASSERT_TRUE(f.Open(f.Kno("Spanish")));
  ASSERT_TRUE(f.Restart());
  // The run ends through the fatal error box.
  f.Box.Answer(mrNo);  // Abort
  // In the tests a halt arrives as THaltRequest, so control comes back here. The answer has to be
  // queued before this call, because the fatal error box asks its question inside it.
  EXPECT_THROW(ShowFatalError("Disk full"), THaltRequest);
  EXPECT_EQ(f.View.Halts, 1);
  f.EndAfterHalt();  // nothing written at a halt
  f.Box.Clear();

  // This start finds the report that the halted run left behind. The box was cleared just before,
  // so the one error counted below can come only from this start.
  ASSERT_TRUE(f.Start());
  ASSERT_EQ(f.Box.Errors().size(), 1u) << f.Box.Errors().back();
  const std::string report = f.Box.Errors()[0];
  EXPECT_NE(report.find("Collection: " + f.Base("Spanish")), std::string::npos) << report;
  // The collection in use when the program broke off opens again.
  EXPECT_NE(report.find("Next collection to open: " + f.Base("Spanish")), std::string::npos) << report;
  EXPECT_EQ(f.Db().CollectionPath, f.Base("Spanish"));
  EXPECT_NE(report.find("Error: Disk full"), std::string::npos) << report;
  ASSERT_TRUE(f.Restart());
  // The box was not cleared before the restart, so a count still at 1 means that the second start
  // added no report.
  EXPECT_TRUE(f.Box.Errors().size() == 1u);  // not again
}

// Covers both ways a run can end. After the orderly restart the level may have been written at the
// end, but after HaltProgram the end writes nothing, so level and offset can be on disk only if
// each was written when it changed.
TEST(MainShell, SettingsReachTheDiskAsTheyChangeAndAHaltKeepsThem) {
  TShellFixture f;
  ASSERT_TRUE(f.Start());
  f.Shell->SetUserLevel(ulMiddle);
  ASSERT_TRUE(f.Restart());
  EXPECT_EQ(f.Shell->Program().Ini().ReadInteger("Kelvandor", "Level", -1), ulMiddle);
  f.Shell->SetUserLevel(ulProfessional);
  // The picked date lies two days after the clock, and the difference is what is stored: the file
  // must hold a date offset of 2, not the date.
  ASSERT_EQ(f.Shell->PickDate(f.Clock.Now() + 2), TDatePick::Moved);
  EXPECT_THROW(f.Shell->HaltProgram(), THaltRequest);
  f.EndAfterHalt();
  TIniFile ini((f.SettingsFolder() / "kelvandor.ini").string());
  EXPECT_EQ(ini.ReadInteger("Kelvandor", "Level", -1), ulProfessional);
  EXPECT_EQ(ini.ReadInteger("Learning", "Date offset", 0), 2);
  // UserLevel is a global that outlives the shell. Setting it to another value first proves that
  // the Professional found after the start was read from the file.
  UserLevel = ulBeginner;
  ASSERT_TRUE(f.Start());
  EXPECT_EQ(UserLevel, ulProfessional);
  EXPECT_EQ(f.Shell->LearningDate().OffsetDays(), 2);
}

TEST(MainShell, TheEndOfTheSessionClosesTheCollectionAndWritesTheSettings) {
  TShellFixture f;
  ASSERT_TRUE(f.Start());
  ASSERT_TRUE(f.Open(f.Kno("Spanish")));
  f.Shell->SetUserLevel(ulProfessional);
  f.Shell->SessionEnding();
  EXPECT_FALSE(f.Db().CollectionOpen);
  // The shell still exists here, so whatever the file holds was written by SessionEnding itself
  // and not by the destructor.
  TIniFile ini((f.SettingsFolder() / "kelvandor.ini").string());
  EXPECT_EQ(ini.ReadInteger("Kelvandor", "Level", -1), ulProfessional);
  EXPECT_EQ(GetLastCollectionName(ini), f.Base("Spanish"));
  // The orderly end now runs with the collection already closed. It must not lose the name of the
  // last collection, which the next start opens.
  f.Shell.reset();
  ASSERT_TRUE(f.Start());
  EXPECT_EQ(f.Db().CollectionPath, f.Base("Spanish"));
}

TEST(MainShell, BrowserAndWorkloadWindowSettingsComeFromTheSettingsAndGoBackAtTheEnd) {
  TShellFixture f;
  // The fixture has not been started yet, so the test makes the settings folder itself before it
  // writes a file into it.
  std::filesystem::create_directories(f.SettingsFolder());
  {
    // The inner block ends this TIniFile before the start reads the same file.
    TIniFile ini((f.SettingsFolder() / "kelvandor.ini").string());
    ini.WriteString("Browser", "Col3 Name", "TitleOfTheElement");
    ini.WriteInteger("Browser", "Col3 Width", 321);
    ini.WriteInteger("Workload", "B", 0);
    ini.WriteInteger("MWorkload", "Col2 Width", 123);
  }
  ASSERT_TRUE(f.Start());
  // The file counts columns from 1 and the array from 0, so "Col3" is BrowserColumns[2], and
  // "Col2" of the month columns is MonthColumns[1].
  EXPECT_EQ(BrowserColumns[2].Name, "TitleOfT") << "cut to eight characters";
  EXPECT_EQ(BrowserColumns[2].Width, 321);
  // A column without an entry in the file keeps its default width.
  EXPECT_EQ(BrowserColumns[3].Width, DefaultBrowserColumns()[3].Width);
  EXPECT_EQ(f.Shell->Workload.B, 0);
  EXPECT_EQ(f.Shell->Workload.MonthColumns[1], 123);
  EXPECT_EQ(f.Shell->Workload.DayColumns[0], 60);
  BrowserColumns[3].Width = 77;  // the windows store what they were given
  f.Shell->Workload.DateFormat = "dd.mm";
  f.Shell->SessionEnding();
  TIniFile ini((f.SettingsFolder() / "kelvandor.ini").string());
  EXPECT_EQ(ini.ReadInteger("Browser", "Col4 Width", 0), 77);
  EXPECT_EQ(ini.ReadString("Browser", "Col3 Name", ""), "TitleOfT");
  EXPECT_EQ(ini.ReadString("Workload", "Date format", ""), "dd.mm");
  EXPECT_EQ(ini.ReadInteger("Workload", "B", -1), 0);
  // BrowserColumns is a global, so the defaults are put back; otherwise the width 77 would reach
  // the tests that run after this one.
  BrowserColumns = DefaultBrowserColumns();
}

TEST(MainShell, AChosenCategoryShowsTheNewestElementOfItsBranch) {
  TShellFixture f;
  TRecordingElementWindow window;
  ASSERT_TRUE(f.Start());
  TDatabase& db = f.Db();
  const int32_t hook = db.AppendElementRecord(etTopic), child = db.AppendElementRecord(etTopic),
                grandchild = db.AppendElementRecord(etItem);
  // Builds a single chain under the root: 1, hook, child, grandchild. Following the last child
  // down from the hook therefore ends at grandchild, which is the element the category has to
  // show.
  db.AddHierarchyElement(hook, 1, lmLastChild);
  db.AddHierarchyElement(child, hook, lmLastChild);
  db.AddHierarchyElement(grandchild, child, lmLastChild);
  // A cast to a reference throws std::bad_cast when the registry lacks this interface, so the test
  // fails here instead of going on with a null pointer.
  auto& categories = dynamic_cast<ICategoryRegistry&>(*db.Registries.CategoryRegistry);
  TCategoryRecord record;
  categories.InitCategory(record);
  record.Root = record.Hook = hook;
  const int32_t home = categories.AddCategory(record, "Home", false);
  f.Shell->SelectCategory(home);
  EXPECT_EQ(CurrentCategory, home);
  EXPECT_EQ(CurrentCategoryRecord.Hook, hook);
  EXPECT_EQ(window.Shown, grandchild);
  EXPECT_TRUE(f.Box.Errors().empty()) << f.Box.Errors().front();
}

TEST(MainShell, TheFirstElementIsTheDefaultElseTheLastVisitedElseTheRoot) {
  TShellFixture f;
  TRecordingElementWindow window;
  ASSERT_TRUE(f.Start());
  TDatabase& db = f.Db();
  f.Shell->CollectionOpened();
  EXPECT_EQ(window.Shown, 1);  // no default, no history
  const int32_t a = db.AppendElementRecord(etTopic), b = db.AppendElementRecord(etTopic);
  db.AddHierarchyElement(a, 1, lmLastChild);
  db.AddHierarchyElement(b, 1, lmLastChild);
  // Only a is put in the history, although b was added later, so showing a proves that the history
  // decides and not the age of the elements.
  db.History->Add(a);
  f.Shell->CollectionOpened();
  EXPECT_EQ(window.Shown, a);
  // The history still holds a, so showing b proves that the default element goes before it.
  db.Settings.DefaultElement = b;
  f.Shell->CollectionOpened();
  EXPECT_EQ(window.Shown, b);
  // CollectionOpened ran three times above, and each run posts one autoplay message.
  EXPECT_EQ(f.Bus.Count(UM_StartAutoplay), 3u);
}

TEST(DateChange, WarningsByTheTimeSinceTheLastUse) {
  const TDateTime last = EncodeDate(2024, 3, 1) + 0.5;
  struct Case {
    double daysLater;
    const char* warning;  // empty: none
  };
  // The times are in days, from noon on 1 March. 10.4 days later gives no warning, while 10.6 is
  // rounded to 11 and warns. Backwards, 0.2 days (4.8 hours) is tolerated and 0.6 days (14.4
  // hours) counts as a changed date.
  const Case cases[] = {
      {10.4, ""},
      {10.6, "Warning! This collection has not been used for 11 days!\r\nCollection name: Spanish\r\n"},
      {-0.2, ""},  // the clock set back a few hours
      {-0.6, "Warning! Date changed in the system!\r\n"},
      {0, ""},
  };
  for (const auto& c : cases) {
    const std::string q = DateChangeQuestion(last + c.daysLater, last, "Spanish");
    // The check and the question text are separate functions and must agree: a warning is due
    // exactly when the text is not empty.
    EXPECT_EQ(DateChangeWarningDue(last + c.daysLater, last), *c.warning != 0) << c.daysLater;
    if (*c.warning == 0) {
      EXPECT_TRUE(q.empty()) << c.daysLater;
      continue;
    }
    // rfind with position 0 can match only at the start, so this tests that the question begins
    // with the warning.
    EXPECT_EQ(q.rfind(c.warning, 0), 0u) << q;
    EXPECT_NE(q.find("Current date: "), std::string::npos);
    EXPECT_NE(q.find("\r\nLast used: "), std::string::npos);
    // The tail is 11 characters long: carriage return, line feed and the nine of "Continue?".
    EXPECT_EQ(q.substr(q.size() - 11), "\r\nContinue?");
  }
}

TEST(DateChange, OnlyCollectionsWithMemorizedElementsWarnAndNoClosesTheCollection) {
  TShellFixture f;
  f.Clock.Set(SystemNow());  // the collection file's time is the system's
  ASSERT_TRUE(f.Start());
  ASSERT_TRUE(f.Open(f.Kno("Spanish")));
  // Only the program's clock moves on by 20 days; the collection file keeps the system's time.
  // That gap is the time without use that the next opening sees.
  f.Clock.AdvanceDays(20);
  f.Bus.Clear();
  ASSERT_TRUE(f.Restart());
  EXPECT_EQ(f.Bus.Count(UM_CheckDateChange), 0u);  // nothing memorized

  // The collection file is written at the system's time, 20 days before
  // the program's clock.
  f.AddMemorizedItem(30);
  f.Bus.Clear();
  ASSERT_TRUE(f.Restart());
  ASSERT_EQ(f.Bus.Count(UM_CheckDateChange), 1u);
  f.Box.Answer(mrYes, "has not been used for 20 days");
  // The opening only posts the message, which the test counts on the bus, so the handler is called
  // by hand, once for each answer.
  f.Shell->DateChangeWarning();
  EXPECT_EQ(f.View.Halts, 0);
  f.Box.Answer(mrNo, "Continue?");
  f.Shell->DateChangeWarning();
  // No closes the collection but does not end the program, and the collection stays at the head of
  // the recent list.
  EXPECT_EQ(f.View.Halts, 0);
  EXPECT_FALSE(f.Db().CollectionOpen);
  EXPECT_EQ(f.Recent().front(), f.Base("Spanish"));
}

TEST(DateChange, ALearningDateAheadIsComparedWithTheLearningDateOfTheLastUse) {
  TShellFixture f;
  f.Clock.Set(SystemNow());  // the collection file's time is the system's
  ASSERT_TRUE(f.Start());
  ASSERT_TRUE(f.Open(f.Kno("Spanish")));
  f.AddMemorizedItem(30);
  // The file's time is the system's, so the days of the offset are added to it before comparing.
  // With the learning date 20 days ahead, both sides move by 20 and the gap is 0; without the
  // addition each reopening would seem to follow 20 idle days.
  ASSERT_EQ(f.Shell->PickDate(f.Clock.Now() + 20), TDatePick::Moved);
  f.Bus.Clear();
  // Opening another collection and coming back makes the date check run again within one run. The
  // restart below repeats it with the offset read from the settings.
  ASSERT_TRUE(f.Open(f.DefaultKno(), false));
  ASSERT_TRUE(f.Open(f.Kno("Spanish"), false));
  EXPECT_EQ(f.Bus.Count(UM_CheckDateChange), 0u);
  ASSERT_TRUE(f.Restart());
  EXPECT_EQ(f.Db().CollectionPath, f.Base("Spanish"));
  EXPECT_EQ(f.Bus.Count(UM_CheckDateChange), 0u);
}

TEST(FirstDay, ADamagedFirstDayIsReportedAndAFirstDayAheadMovesTheLearningDate) {
  // The expected offset of 5 is counted from this day, so it has to be the day at which the
  // fixture's clock stands.
  const TDayNumber today = DateTimeToDay(EncodeDate(2024, 3, 1));
  struct {
    TDayNumber FirstDay;
    const char* Error;        // the start of the one error
    const char* Information;  // the start of the one information
    int32_t Offset;           // the learning date moved by days
  } cases[] = {
      {1, "Wrong first day of the collection: ", nullptr, 0},
      {static_cast<TDayNumber>(today + 5), nullptr, "Wrong date: ", 5},
      {static_cast<TDayNumber>(today - 30), nullptr, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.FirstDay);
    TShellFixture f;
    ASSERT_TRUE(f.Start({f.Kno("Spanish")}));
    f.AddMemorizedItem(5);
    ASSERT_TRUE(f.Shell->CloseQuery());
    // The shell has to be gone before the file is changed, so that nothing it writes at its end
    // can replace the patched day.
    f.Shell.reset();
    {
      TFileHandle kno = TFileHandle::Open(f.Kno("Spanish"), TOpenMode::ReadWrite);
      // Overwrites just the FirstDay field in the collection file, at its place in TDataRecord;
      // the rest of the record stays as the program wrote it.
      kno.WriteAt(offsetof(TDataRecord, FirstDay), &c.FirstDay, sizeof c.FirstDay);
    }
    f.Box.Clear();
    ASSERT_TRUE(f.Start({f.Kno("Spanish")}));
    ASSERT_TRUE(f.Db().CollectionOpen);
    EXPECT_EQ(f.Db().CollectionPath, f.Base("Spanish"));
    // The start reports a wrong day or moves the learning date, but the day in the record stays as
    // it was read.
    EXPECT_EQ(TDayNumber{f.Db().DataRecord.FirstDay}, c.FirstDay);
    EXPECT_EQ(f.Shell->LearningDate().OffsetDays(), c.Offset);
    EXPECT_EQ(f.Box.Errors().size(), c.Error ? 1u : 0u);
    if (c.Error) {
      EXPECT_EQ(f.Box.Errors()[0].rfind(c.Error, 0), 0u) << f.Box.Errors()[0];
    }
    EXPECT_EQ(f.Box.Informations().size(), c.Information ? 1u : 0u);
    if (c.Information) {
      EXPECT_EQ(f.Box.Informations()[0].rfind(c.Information, 0), 0u) << f.Box.Informations()[0];
    }
  }
}

TEST(UpgradeRepair, RunsWhileItHelpsAndStopsWhenARunChangesNothing) {
  testing::TScriptedMessageBox box;
  // The two callbacks below read these variables and the repair callback changes them, as a real
  // repair would change the collection. At 11 the mode is 1 and the version becomes 13; still
  // needed at 13, the mode is 0 and the need ends, which makes two runs.
  uint8_t version = 11;
  bool needed = true;
  std::vector<int> modes;
  // Two runs complete it: 11 -> 13 in mode 1, then done in mode 0.
  EXPECT_EQ(RunUpgradeRepairs([&] { return needed; }, [&] { return version; },
                              [&](int mode) {
                                modes.push_back(mode);
                                if (version < 13)
                                  version = 13;
                                else
                                  needed = false;
                              }),
            2);
  EXPECT_EQ(modes, (std::vector<int>{1, 0}));
  EXPECT_TRUE(Contains(box.Informations(), "To complete the upgrade you will be asked to execute collection repair"));
  // A cancelled run changes nothing: one run, then a message instead of another.
  needed = true;
  // The version is still 13 and the empty repair changes neither value. Without the stop on an
  // unchanged state this loop would not end.
  EXPECT_EQ(RunUpgradeRepairs([&] { return needed; }, [&] { return version; }, [](int) {}), 1);
  EXPECT_TRUE(Contains(box.Errors(), "The upgrade of this collection is not complete"));
  needed = false;
  // With nothing needed the repair must not be called at all; the callback fails the test if it
  // is.
  EXPECT_EQ(RunUpgradeRepairs([&] { return needed; }, [&] { return version; }, [](int) { FAIL(); }), 0);
}

class Levels : public ::testing::Test {
 public:
  // The ASSERT macros return from the function on failure, which a constructor does not allow, so
  // the start is made here.
  void SetUp() override {
    ASSERT_TRUE(F.Start());
    ASSERT_TRUE(F.Open(F.Kno("Shared")));
  }
  // Declared before F, so it is in place before the shell fixture is built and is destroyed after
  // it.
  testing::TCheapPasswordHash cheap_;
  TShellFixture F;
  TRecordingElementWindow Window;
};

TEST_F(Levels, DroppingBelowMiddleHidesTheDockAndClimbingBackOnlyTheFloatingToolbars) {
  F.Shell->SetUserLevel(ulProfessional);
  // The calls are cleared before each change, so that each check sees only what that one change
  // asked of the view.
  F.View.Calls.clear();
  F.Shell->SetUserLevel(ulBasic);
  EXPECT_EQ(UserLevel, ulBasic);
  EXPECT_TRUE(Contains(F.View.Calls, "layout Last used"));
  EXPECT_TRUE(Contains(F.View.Calls, "hide for low levels"));
  F.View.Calls.clear();
  F.Shell->SetUserLevel(ulMiddle);
  EXPECT_TRUE(Contains(F.View.Calls, "hide toolbars"));
  F.View.Calls.clear();
  F.Shell->SetUserLevel(ulMiddle);  // the same level: nothing
  EXPECT_TRUE(F.View.Calls.empty());
}

TEST_F(Levels, ClimbingToProfessionalLiftsLearnOnlyAccessOnlyWithThePassword) {
  ASSERT_TRUE(SetCollectionPassword(F.Db(), "pass phrase"));
  CollectionAccess = amLearnOnly;
  F.Shell->SetUserLevel(ulMiddle);
  // One entry holds the passwords typed at one prompt. The wrong guess is used up and the prompt
  // then ends as cancelled, so the access stays at learn only although the level rises.
  F.Passwords.Passwords.push_back({"guess"});  // then cancelled
  F.Shell->SetUserLevel(ulProfessional);
  EXPECT_EQ(CollectionAccess, amLearnOnly);
  EXPECT_TRUE(Contains(Window.Calls, "navigation"));
  // A skip meant for a reopening does not count here.
  TSkipPasswordOnce skip(F.Base("Shared"));
  // Setting the level it already has does nothing, so the level must drop before a climb to
  // Professional can ask again.
  F.Shell->SetUserLevel(ulMiddle);
  F.Passwords.Passwords.push_back({"pass phrase"});
  F.Shell->SetUserLevel(ulProfessional);
  EXPECT_EQ(CollectionAccess, amFullAccess);
  // One prompt for each climb to Professional. Had the skip been accepted, the second climb would
  // not have asked and the count would be 1.
  EXPECT_EQ(F.Passwords.Prompts, 2);
}

TEST_F(Levels, TheKnowledgeTreeHearsOfEveryLevelAndAccessChange) {
  struct TTree final : TNoContents {
    int Applied = 0;
    void ApplyContentsAccess() override { ++Applied; }
  } tree;
  // Declared after tree, so the seam is given back before the tree it points to is destroyed.
  TSeamGuard<IContentsServices> guard(ContentsSeam, &tree);
  F.Shell->SetUserLevel(ulBasic);
  EXPECT_EQ(tree.Applied, 1);
  // The access mode is applied without a change of level, and the tree must still be told.
  F.Shell->Collections().ApplyAccessMode();
  EXPECT_EQ(tree.Applied, 2);
}

TEST_F(Levels, AWriteProtectedCollectionStaysReadOnlyAtEveryLevel) {
  testing::TImmutableFile guard(F.Kno("Shared"));
  // Not every file system or user can make a file immutable, and without that protection the
  // checks below would mean nothing.
  if (!guard.Set()) GTEST_SKIP() << "no immutable files here";
  CollectionAccess = amReadOnly;
  F.Shell->SetUserLevel(ulProfessional);
  EXPECT_EQ(CollectionAccess, amReadOnly);
  // Raising the variable directly goes round the level change, so ApplyAccessMode itself has to
  // bring the access back to what the file allows.
  CollectionAccess = amFullAccess;  // as a script might set it
  F.Shell->Collections().ApplyAccessMode();
  EXPECT_EQ(CollectionAccess, amReadOnly);
}

}  // namespace
}  // namespace kv
