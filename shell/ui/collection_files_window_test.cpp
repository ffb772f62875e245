// The File menu's operations on the whole collection as a person reaches
// them: the quick backup key, and Rename and View as HTML under File :
// Tools.
#include <gtest/gtest.h>

#include <filesystem>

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
  EXPECT_TRUE(cwd.Empty()) << "the backup went into the working folder";
  EXPECT_EQ(p.Db().Settings.LastFolders[10], backups.string());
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

}  // namespace
}  // namespace kv
