// The real program started, ended, broken off and started again, offscreen:
// what it keeps across runs (the learning date, the recent collections, the
// settings), what it reopens, and what it tells the user when a collection
// cannot be opened or created as asked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "foundation/file_selection.h"
#include "foundation/message_box.h"
#include "foundation/ui/file_browser.h"
#include "platform/ini_file.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/time_bar.h"
#include "testing/environment.h"
#include "testing/immutable_file.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::MainWindow;
using testing::TProgram;

// The date picker set to the system's date plus days, as typed.
void PickDate(TProgram& p, int days) {
  QDateEdit* picker = p.Main.TimeBar()->DatePicker;
  picker->setFocus();
  picker->setDate(QDate::currentDate().addDays(days));
  QTest::keyClick(picker, Qt::Key_Return);
}

TEST_F(MainWindow, TheLearningDateIsKeptAcrossRestartsAndAFirstDayAheadNeverLocksTheCollectionOut) {
  {
    TProgram p(Settings(), Bus);
    p.Start();
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
    // Nothing memorized yet: the collection's first day follows the date.
    PickDate(p, 12);
    EXPECT_EQ(p.Main.Shell().LearningDate().OffsetDays(), 12);
    p.Key(Qt::Key_A, Qt::AltModifier);  // an item, memorized at once
    ASSERT_EQ(p.Db().DataRecord.MemorizedElements, 1);
    EXPECT_TRUE(p.Close());
  }
  {
    TProgram p(Settings(), Bus);
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    EXPECT_EQ(p.Main.Shell().LearningDate().OffsetDays(), 12);
    EXPECT_EQ(p.Main.TimeBar()->DatePicker->date(), QDate::currentDate().addDays(12));
    EXPECT_TRUE(p.Main.TimeBar()->DatePicker->font().bold());
    EXPECT_EQ(p.Db().GetToday(), 1);
    EXPECT_TRUE(Box.Texts().empty()) << Box.Texts().front();
    EXPECT_TRUE(p.Close());
  }
  // The kept date is lost (the settings file edited): the collection still
  // opens, on its first day, and the user is told; its last use is not
  // taken for twelve days ago.
  {
    TIniFile ini((Settings() / "kelvandor.ini").string());
    ini.WriteInteger("Learning", "Date offset", 0);
  }
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  EXPECT_NE(p.Db().CollectionPath.find("noname"), std::string::npos);
  EXPECT_EQ(p.Db().GetToday(), 1);
  EXPECT_EQ(p.Main.Shell().LearningDate().OffsetDays(), 12);
  ASSERT_EQ(Box.Informations().size(), 1u);
  EXPECT_EQ(Box.Informations()[0].rfind("Wrong date: ", 0), 0u) << Box.Informations()[0];
  EXPECT_NE(Box.Informations()[0].find("\r\nLearning started on "), std::string::npos);
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, AfterABreakOffTheCollectionInUseOpensAgainWithTheSettingsOfTheRun) {
  {
    TProgram p(Settings(), Bus);
    p.Start();
    p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
    Files.Accept(Base("Spanish"));
    p.ClickMenu({"MIFile", "ActNew"});
    ASSERT_EQ(p.Db().CollectionPath, Base("Spanish"));
    // The program breaks off: nothing of its end is written.
    EXPECT_THROW(p.Main.Shell().HaltProgram(), THaltRequest);
    EXPECT_EQ(p.Halts, 1);
    SchedulingServicesSeam->FreeOptimizationRecord();
  }
  UserLevel = ulBeginner;  // what a new process starts with
  {
    TProgram p(Settings(), Bus);
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    EXPECT_EQ(p.Db().CollectionPath, Base("Spanish"));
    EXPECT_EQ(UserLevel, ulMiddle);
    // The collection before it is still the most recent.
    p.WithMenuOpen("MIFile", [&] {
      EXPECT_NE(p.Main.Action("MI1")->text().toStdString().find("noname"), std::string::npos);
      EXPECT_FALSE(p.Main.Action("MI2")->isVisible());
    });
    EXPECT_TRUE(p.Close());
  }
  // After an orderly end the next start opens the collection closed last.
  TProgram p(Settings(), Bus);
  p.Start();
  EXPECT_EQ(p.Db().CollectionPath, Base("Spanish"));
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, ALogoutThatIsCancelledGoesOnWithTheCollection) {
  TProgram p(Settings(), Bus);
  p.Start();
  const std::string open = p.Db().CollectionPath;
  p.Main.SessionResumeDelayMs = 50;
  p.Main.CommitSessionData();  // the desktop's session is about to end
  EXPECT_FALSE(p.Db().CollectionOpen) << "closed cleanly, in case the session ends";
  // The session goes on: so does the program, with its collection.
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.Db().CollectionOpen; }, 2000));
  EXPECT_EQ(p.Db().CollectionPath, open);
  EXPECT_TRUE(Box.Texts().empty()) << Box.Texts().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, CollectionsThatCannotBeOpenedOrWrittenAsAskedAreExplained) {
  TProgram p(Settings(), Bus);
  p.Start();
  const std::string first = p.Db().CollectionPath;

  // A new collection typed into the file browser in a folder that cannot be
  // written: the browser says why it stays open.
  const fs::path locked = Folder.Path() / "locked";
  fs::create_directories(locked);
  testing::TImmutableFile guard(locked.string());
  if (guard.Set()) {
    TSeamGuard<IFileDialogs> browser(FileDialogsSeam, nullptr);
    InstallFileDialogs();
    // The browser is modal: the user's typing comes once it is up.
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
      if (!FileBrowser || !FileBrowser->Listed()) return;
      typing.stop();
      TFileBrowser& b = *FileBrowser;
      b.FileNameEdit->setText(QString::fromStdString((locked / "French").string()));
      b.FileNameEdit->setFocus();
      b.OK->click();
      EXPECT_TRUE(b.isVisible());
      b.Cancel->click();
    });
    typing.start(20);
    p.ClickMenu({"MIFile", "ActNew"});
    ASSERT_FALSE(Box.Errors().empty()) << "refused without a word";
    const std::string refusal = "Such file cannot be created\r\n" + (locked / "French").string() + "\r\n";
    EXPECT_EQ(Box.Errors().back().rfind(refusal, 0), 0u) << Box.Errors().back();
    EXPECT_EQ(p.Db().CollectionPath, first);
    Box.Clear();
  }

  // A collection whose files are gone: its folder named as this system writes it.
  Files.Accept(Base("Gone"));
  p.ClickMenu({"MIFile", "ActNew"});
  ASSERT_EQ(p.Db().CollectionPath, Base("Gone"));
  Files.Accept(first + ".Kno");
  p.ClickMenu({"MIFile", "ActOpen"});
  fs::remove_all(Base("Gone"));
  Files.Accept(Base("Gone") + ".Kno");
  p.ClickMenu({"MIFile", "ActOpen"});
  ASSERT_FALSE(Box.Errors().empty());
  EXPECT_EQ(Box.Errors().front(), "Collection files missing!\r\nFolder=" + Base("Gone") +
                                      "/\r\nTry to restore files that you have moved or deleted");
  EXPECT_EQ(p.Db().CollectionPath, first);
  Box.Clear();

  // A file that is no collection is called so, and no password is asked.
  TTempFolder::Write(Folder.Path() / "notes.kno", std::string(2000, 'x'));
  Files.Accept((Folder.Path() / "notes.kno").string());
  p.ClickMenu({"MIFile", "ActOpen"});
  ASSERT_FALSE(Box.Errors().empty());
  EXPECT_EQ(Box.Errors().front(), "Not a collection file:\r\n" + (Folder.Path() / "notes.kno").string());
  EXPECT_FALSE(Contains(Box.Texts(), "password"));
  EXPECT_EQ(Passwords.Prompts, 0);
  EXPECT_EQ(p.Db().CollectionPath, first);
  EXPECT_EQ(p.Halts, 0);
  Box.Clear();

  // A collection that can only be read says so as it opens.
  Files.Accept(Base("Shared"));
  p.ClickMenu({"MIFile", "ActNew"});
  Files.Accept(first + ".Kno");
  p.ClickMenu({"MIFile", "ActOpen"});
  testing::TImmutableFile readOnly(Base("Shared") + ".Kno");
  if (readOnly.Set()) {
    Files.Accept(Base("Shared") + ".Kno");
    p.ClickMenu({"MIFile", "ActOpen"});
    ASSERT_EQ(p.Db().CollectionPath, Base("Shared"));
    ASSERT_EQ(Box.Informations().size(), 1u);
    EXPECT_EQ(Box.Informations()[0], "This collection can only be read:\r\n" + Base("Shared") +
                                         ".Kno\r\nNothing you change in it will be saved");
    Box.Clear();
  }
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, ANewCollectionAsksBeforeItReplacesTheFilesOfAnother) {
  TProgram p(Settings(), Bus);
  p.Start();
  const std::string first = p.Db().CollectionPath;
  Files.Accept(Base("Spanish"));
  p.ClickMenu({"MIFile", "ActNew"});
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  p.Key(Qt::Key_A, Qt::AltModifier);
  Files.Accept(first + ".Kno");
  p.ClickMenu({"MIFile", "ActOpen"});
  // The collection file is lost; its folder still holds the elements.
  fs::remove(Base("Spanish") + ".Kno");
  const std::string elements = Base("Spanish") + "/info/elinfo.dat";
  ASSERT_TRUE(fs::exists(elements));

  Files.Accept(Base("Spanish"));
  Box.Answer(mrNo, "Are you sure you want to delete this folder:\r\n" + Base("Spanish"));
  p.ClickMenu({"MIFile", "ActNew"});
  EXPECT_TRUE(fs::exists(elements));
  EXPECT_EQ(p.Db().CollectionPath, first) << "a refusal changes nothing";

  Files.Accept(Base("Spanish"));
  Box.Answer(mrYes, "Are you sure you want to delete this folder:\r\n" + Base("Spanish"));
  p.ClickMenu({"MIFile", "ActNew"});
  ASSERT_EQ(p.Db().CollectionPath, Base("Spanish"));
  EXPECT_EQ(p.Db().GetElementCount(), 1);
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, AFontTheUserDeclinedIsNotOfferedAgain) {
  testing::TEnvironment data("XDG_DATA_HOME", (Folder.Path() / "user-data").string());
  TProgram p(Settings(), Bus);
  p.Start();
  const std::string first = p.Db().CollectionPath;
  Files.Accept(Base("Greek"));
  p.ClickMenu({"MIFile", "ActNew"});
  TTempFolder::Write(Base("Greek") + "/font/Alphabet.ttf", "font");
  Files.Accept(first + ".Kno");
  p.ClickMenu({"MIFile", "ActOpen"});
  Box.Answer(mrNo, "Alphabet.ttf");
  Files.Accept(Base("Greek") + ".Kno");
  p.ClickMenu({"MIFile", "ActOpen"});
  EXPECT_FALSE(fs::exists(Folder.Path() / "user-data/fonts/Alphabet.ttf"));
  EXPECT_TRUE(fs::exists(Base("Greek") + "/font/_Alphabet.ttf")) << "kept, marked as offered";
  Files.Accept(first + ".Kno");
  p.ClickMenu({"MIFile", "ActOpen"});
  Files.Accept(Base("Greek") + ".Kno");
  p.ClickMenu({"MIFile", "ActOpen"});  // no question: one would fail the test
  EXPECT_EQ(p.Db().CollectionPath, Base("Greek"));
  EXPECT_TRUE(p.Close());
}

}  // namespace
}  // namespace kv
