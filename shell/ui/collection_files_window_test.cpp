// The File menu's operations on the whole collection as a person reaches
// them: the quick backup key, Delete collection, and Rename and View as
// HTML under File : Tools.
#include <gtest/gtest.h>

#include <QComboBox>
#include <filesystem>

#include "foundation/collection_access.h"
#include "platform/ini_file.h"
#include "shell/collection_commands.h"
#include "shell/program_settings.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/recording_desktop.h"

namespace kv {
namespace {

using testing::MainWindow;
using testing::TProgram;
namespace fs = std::filesystem;

class CollectionFilesWindow : public MainWindow {
 public:
  testing::TRecordingDesktop Desktop;
};

TEST_F(CollectionFilesWindow, QuickBackupKeyWritesBesideTheCollection) {
  TScratchCurrentFolder cwd;
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  ASSERT_TRUE(p.Db().CollectionOpen);
  const fs::path base = p.Db().CollectionPath;
  ASSERT_EQ(p.Db().Settings.LastFolders[10], "") << "a new collection has no backup folder yet";
  Box.Choose("B", "Do you want to back up the collection?");
  p.Key(Qt::Key_F12, Qt::ShiftModifier);
  EXPECT_EQ(Box.Choices().size(), 1u);
  ASSERT_EQ(p.Db().CollectionPath, base.string()) << "the collection is open again";
  const fs::path backups = base.parent_path() / "backup";
  ASSERT_TRUE(fs::is_directory(backups));
  int copies = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(backups))
    if (e.path().extension() == ".Kno") ++copies;
  EXPECT_EQ(copies, 1);
  ASSERT_FALSE(Box.Informations().empty());
  EXPECT_EQ(Box.Informations().back().rfind("The backup copy of the collection is in\r\n" + backups.string() + "/", 0), 0u)
      << "the user is told where the copy is: " << Box.Informations().back();
  EXPECT_TRUE(cwd.Empty()) << "the backup went into the working folder";
  EXPECT_EQ(p.Db().Settings.LastFolders[10], backups.string());
}

// After File : Delete collection the collection open before it opens
// again: never the deleted one's backup, which the quick backup put first
// in the recent list, and never a collection that is gone (opening would
// make it anew). With none left nothing is open. Either way the user is
// told.
TEST_F(CollectionFilesWindow, DeletingTheOpenCollectionOpensTheOneBeforeItNeverItsBackup) {
  struct TCase {
    const char* Name;
    std::vector<const char*> Opened;  // in turn after the default collection
    std::vector<const char*> Gone;    // removed behind the program's back
    bool DefaultGone;
    const char* Expected;  // open after the deletion; nullptr: none
    const char* Told;
  };
  const TCase cases[] = {
      {"an earlier collection", {"Keep", "Lost", "Spanish"}, {"Lost"}, false, "Keep", "Open now:\r\n"},
      {"the default collection", {"Spanish"}, {}, false, "", "Open now:\r\n"},
      {"nothing left", {"Lost", "Spanish"}, {"Lost"}, true, nullptr, "No collection is open now"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A program folder of the case's own: its settings, its default collection.
    const fs::path home = Folder.Path() / c.Name;
    SetProgramFolder(home);
    Box.Clear();
    TProgram p(home / "bin", Bus);
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    const std::string defaultKno = p.Db().KnoPath();
    p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
    for (const char* name : c.Opened) {
      p.Db().StartUpOpen = true;  // made without a question
      std::string path = (home / (std::string(name) + ".Kno")).string();
      p.Main.Shell().Collections().OpenCollection(path, false);
    }
    const std::string doomed = p.Db().KnoPath();
    ASSERT_EQ(fs::path(doomed).stem(), "Spanish");
    for (const char* name : c.Gone) {
      fs::remove_all(home / name);
      fs::remove(home / (std::string(name) + ".Kno"));
    }
    if (c.DefaultGone) {
      fs::remove_all(fs::path(defaultKno).replace_extension());
      fs::remove(defaultKno);
    }
    Box.Choose("B", "Do you want to back up the collection?");
    p.ClickMenu({"MIFile", "MIFileTools", "MIQuickBackup"});
    const TPickList recent = ReadPickList(p.Main.Shell().Program().Ini());
    const std::string backup = recent[0];
    ASSERT_TRUE(IsBackupOf(backup, "Spanish")) << backup << " is first in the recent list";
    ASSERT_TRUE(fs::exists(backup + ".Kno"));

    Box.Clear();
    Box.Answer(mrYes, "Delete collection?\r\n" + doomed);
    Box.Answer(mrYes, "Are you sure you want to delete this folder:");
    p.ClickMenu({"MIFile", "ActDelete"});
    EXPECT_EQ(Box.PendingAnswers(), 0u);
    EXPECT_FALSE(fs::exists(doomed));
    EXPECT_TRUE(fs::exists(backup + ".Kno")) << "the backup stays";
    // ... but not in the recent list, whose first entry the next start opens.
    for (const std::string& entry : ReadPickList(p.Main.Shell().Program().Ini()))
      EXPECT_FALSE(IsBackupOf(entry, "Spanish")) << entry << " is still a recent collection";
    if (c.Expected == nullptr) {
      EXPECT_FALSE(p.Db().CollectionOpen) << p.Db().KnoPath();
      // Nor does the deleted collection's category or tasklist stay on show.
      for (const char* box : {"CategoryCombo", "TaskCombo"})
        EXPECT_EQ(p.Main.findChild<QComboBox*>(box)->count(), 0) << box;
    } else {
      ASSERT_TRUE(p.Db().CollectionOpen);
      const std::string expected =
          *c.Expected ? (home / (std::string(c.Expected) + ".Kno")).string() : defaultKno;
      EXPECT_TRUE(SameCollection(p.Db().KnoPath(), expected)) << p.Db().KnoPath();
    }
    for (const char* name : c.Gone) EXPECT_FALSE(fs::exists(home / name)) << name << " was made anew";
    if (c.DefaultGone) EXPECT_FALSE(fs::exists(defaultKno)) << "the default collection was made anew";
    const std::vector<std::string> told = Box.Informations();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("Collection deleted:\r\n" + doomed + "\r\n\r\n" + c.Told, 0), 0u) << told[0];
    if (p.Db().CollectionOpen) EXPECT_NE(told[0].find(p.Db().KnoPath()), std::string::npos) << told[0];
    EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
    Screenshot(p.Main, "after-delete-collection");
    EXPECT_TRUE(p.Close());
  }
  SetProgramFolder(Folder.Path() / "program");
}

TEST_F(CollectionFilesWindow, RenameAndViewAsHtmlFromTheToolsMenu) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  const std::string old = p.Db().CollectionPath;
  Files.Accept(Base("Renamed") + std::string(".Kno"));
  Box.Answer(mrYes, "Do you want to rename your collection?\r\nOld name: " + old);
  Box.Answer(mrYes, "Are you sure?");
  p.ClickMenu({"MIFile", "MIFileTools", "MIRename"});
  ASSERT_EQ(p.Db().CollectionPath, Base("Renamed"));
  EXPECT_FALSE(fs::exists(old));
  EXPECT_EQ(Passwords.Prompts, 0);
  EXPECT_NE(p.Main.windowTitle().toStdString().find("Renamed"), std::string::npos);

  // No pages yet: the export is offered; declined, nothing is written.
  Box.Answer(mrNo, "HTML files not found");
  p.ClickMenu({"MIFile", "MIFileTools", "MIViewHTML"});
  EXPECT_TRUE(Desktop.Opened.empty());
  const fs::path index = fs::path(Base("Renamed")) / "html" / "index.htm";
  EXPECT_FALSE(fs::exists(index));
  TTempFolder::Write(index, "<html></html>");
  p.ClickMenu({"MIFile", "MIFileTools", "MIViewHTML"});
  EXPECT_EQ(Desktop.Opened, std::vector<std::string>{index.string()});
  EXPECT_EQ(Box.PendingAnswers(), 0u);
}

// A read-only collection gets no pages written into it: View as HTML without
// pages says so instead of offering an export that would be refused. (Its
// File : Tools menu is closed; the command is run from its action, as the
// whole-program pass runs it.)
TEST_F(CollectionFilesWindow, ViewAsHtmlInAReadOnlyCollectionSaysWhyThereAreNoPages) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  TAccessModeGuard readOnly(amReadOnly);
  p.Main.ApplyAccess();
  QAction* view = p.Main.Action("MIViewHTML");
  ASSERT_TRUE(view && view->isEnabled());
  view->trigger();
  QApplication::processEvents();
  ASSERT_EQ(Box.Informations().size(), 1u) << testing::JoinedLines(Box.Texts());
  const std::string told = Box.Informations().front();
  EXPECT_NE(told.find("HTML files not found"), std::string::npos) << told;
  EXPECT_NE(told.find("read-only"), std::string::npos) << told;
  EXPECT_FALSE(fs::exists(fs::path(p.Db().CollectionFile("html")) / "index.htm"));
  EXPECT_TRUE(Desktop.Opened.empty());
  EXPECT_TRUE(Box.Errors().empty());
}

}  // namespace
}  // namespace kv
