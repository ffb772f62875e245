// The files of components through the component menu of the element window:
// "Delete file" takes the first existing copy after asking, never a file
// of the user's own outside the collection; "&Import file" and "External
// file" give the component a new member; "Edit file", "&View file" and
// Ctrl+click open a script in the script editor and a plain text's copy in
// the desktop's viewer.
#include <QImage>
#include <QLabel>
#include <filesystem>
#include <fstream>

#include "collection/database.h"
#include "collection/filespace_slots.h"
#include "element_window/el_wind_commands.h"
#include "element_window/ui/el_wind_layout_fixture.h"
#include "element_window/ui/script_editor.h"
#include "registries/registry.h"
#include "testing/collection_view_stand_in.h"
#include "testing/recording_desktop.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using C = TElementCommand;
using testing::ProcessEvents;

// Slot files in two filespaces: the collection's own and the secondary one.
class TTwoFilespaces final : public testing::TCollectionViewStandIn {
 public:
  // Both folders are made up front, because the output streams that write the slot files do not
  // create missing folders.
  explicit TTwoFilespaces(fs::path root) : root_(std::move(root)) {
    fs::create_directories(root_ / "first");
    fs::create_directories(root_ / "second");
  }
  // Builds the name without checking that the file exists. Slot 611 with "scr" gives
  // second/611.scr under the root for fmSecondary, and first/611.scr for any other mode.
  std::string GetFilespacePath(int32_t slot, const std::string& extension, int mode) override {
    return (root_ / (mode == fmSecondary ? "second" : "first") / (std::to_string(slot) + "." + extension)).string();
  }

 private:
  fs::path root_;
};

class ElWindComponentFilesTest : public testing::TElWindLayoutFixture {
 protected:
  IRegistry& Scripts() { return *Db().GetRegistry(rkScript); }
  // An element whose one component is a script whose file is in slot 611.
  int32_t ScriptElement() {
    auto* scripts = dynamic_cast<TRegistry*>(&Scripts());
    // The member comes before the element, whose setup function needs its number. Slot 611 ties it
    // to the file name 611.scr that the tests write or look for.
    const int32_t script = scripts->AddObjectMember("Greeting", 611);
    const int32_t e = MakeElement({{ctScript, "", {10, 10, 100, 30}}}, etItem, "Tool",
                                  [&](TComponentData& d) { d.SetScriptMember(1, script); });
    W().GoToElement(e);
    ProcessEvents();
    // The file commands work on the current component, so it is chosen once the element is shown.
    W().SetCurrentComponent(1);
    return e;
  }
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // next command runs. The folder has to exist already.
  static void Write(const fs::path& file, const char* text) { std::ofstream(file) << text; }
  // Only a path. A test that puts a file there creates the folder first.
  fs::path outside_ = Scratch.Folder.Path() / "outside";
};

TEST_F(ElWindComponentFilesTest, DeleteFileTakesTheFirstExistingCopyAfterAsking) {
  TTwoFilespaces filespaces(Scratch.Folder.Path() / "spaces");
  ScriptElement();
  const std::string first = filespaces.GetFilespacePath(611, "scr", fmPrimary);
  const std::string second = filespaces.GetFilespacePath(611, "scr", fmSecondary);
  // Both copies exist from the start, so the order in which they disappear shows which one the
  // command takes first.
  Write(first, "first");
  Write(second, "second");

  // Answers are queued before the command because the question comes up while Choose is still
  // running. Naming the file in the expected text also checks which copy is offered.
  Scratch.Box.Answer(mrNo, "Delete " + first);
  Choose(C::DeleteFile);
  EXPECT_TRUE(fs::exists(first)) << "No keeps the file";
  Scratch.Box.Answer(mrYes, "Delete " + first);
  Choose(C::DeleteFile);
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(fs::exists(second));
  // The first copy gone, the second one is the component's file now.
  Scratch.Box.Answer(mrYes, "Delete " + second);
  Choose(C::DeleteFile);
  EXPECT_FALSE(fs::exists(second));
  // Three questions were scripted, one No and two Yes, and none is left over, so each was really
  // asked.
  EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << testing::JoinedLines(Scratch.Box.Errors());
  // With both copies gone no answer is queued. The command ends in an error that names the first
  // place, although the copy deleted last was the second.
  Choose(C::DeleteFile);
  ASSERT_EQ(Scratch.Box.Errors().size(), 1u);
  EXPECT_EQ(Scratch.Box.Errors()[0], "Cannot find file: " + first);
}

TEST_F(ElWindComponentFilesTest, ViewFileOpensAPageInTheBrowserAndSaysWhenThereIsNone) {
  testing::TRecordingDesktop desktop;
  // The first page has text and the second has none, which gives one component for each outcome of
  // the command.
  const int32_t e = MakeElement({{ctHTML, "Tides rise twice a day", {10, 10, 300, 80}}, {ctHTML, "", {10, 100, 300, 80}}});
  W().GoToElement(e);
  ProcessEvents();
  W().SetCurrentComponent(1);
  Choose(C::ViewFile);
  ASSERT_EQ(desktop.Opened.size(), 1u);
  EXPECT_TRUE(fs::exists(desktop.Opened[0])) << desktop.Opened[0];
  W().SetCurrentComponent(2);
  Choose(C::ViewFile);
  EXPECT_EQ(desktop.Opened.size(), 1u) << "an empty page has no file";
  EXPECT_EQ(Scratch.Box.Informations(), std::vector<std::string>{"No file linked"});
}

// No program installed for a page is no fault of the program: each command
// that hands the file over says what to install, in an information box, and
// leaves the component as it was.
TEST_F(ElWindComponentFilesTest, FilesNoProgramTakesSayWhatToInstall) {
  testing::TRecordingDesktop desktop;
  const int32_t e = MakeElement({{ctHTML, "Tides rise twice a day", {10, 10, 300, 80}}});
  W().GoToElement(e);
  ProcessEvents();
  W().SetCurrentComponent(1);
  const char* const opens = "No program on this computer opens the file\r\n";
  const char* const edits = "No text editor on this computer edits the file\r\n";
  struct Case {
    TElementCommand command;
    // What the desktop returns for "Edit" in this row. SE_ERR_NOASSOC ends in the message about
    // opening and SE_ERR_ASSOCINCOMPLETE in the one about editing, although "Open" fails in every
    // row.
    int editCode;
    const char* text;
  };
  const Case cases[] = {
      {C::ViewFile, 42, opens},
      {C::EditFile, SE_ERR_NOASSOC, opens},  // on to "Open", which finds nothing either
      {C::EditFile, SE_ERR_ASSOCINCOMPLETE, edits},
      {C::ViewSource, SE_ERR_ASSOCINCOMPLETE, edits},
  };
  // Set once for all rows, so that falling back to "Open" never succeeds.
  desktop.Codes["Open"] = SE_ERR_NOASSOC;
  for (const Case& c : cases) {
    desktop.Codes["Edit"] = c.editCode;
    Choose(c.command);
    ASSERT_FALSE(Scratch.Box.Informations().empty()) << CommandRow(c.command).Name;
    // rfind with position 0 finds the text only at the very start, so this checks how the message
    // begins and leaves the rest of it open.
    EXPECT_EQ(Scratch.Box.Informations().back().rfind(c.text, 0), 0u) << Scratch.Box.Informations().back();
    // No program took the file, so the window must not believe that an edit is going on outside.
    EXPECT_FALSE(W().ExternalEditPending) << CommandRow(c.command).Name;
  }
  // The loop looks only at the latest message. The total of four for four rows shows that no row
  // gave two.
  EXPECT_EQ(Scratch.Box.Informations().size(), std::size(cases));
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << testing::JoinedLines(Scratch.Box.Errors());
}

TEST_F(ElWindComponentFilesTest, ScriptFilesOpenInTheScriptEditor) {
  ScriptElement();
  const int32_t member = W().ComponentData->GetScriptMember(1);
  int opened = 0;
  // Has to be called before each command, since it prepares the answer to the editor that the
  // command then opens. The counter moves only if an editor really came up, and reject() closes it
  // again so that the command can return.
  const auto closeEditor = [&] {
    Answer<TScriptEditor>([&](TScriptEditor& editor) {
      ++opened;
      EXPECT_EQ(editor.Member(), member);
      editor.reject();
    });
  };
  closeEditor();
  Choose(C::EditFile);
  EXPECT_EQ(opened, 1);
  closeEditor();
  Choose(C::ViewFile);
  EXPECT_EQ(opened, 2);
  closeEditor();
  // The same file is reached through the mouse, without the component menu.
  QTest::mouseClick(form_->ComponentControl(1), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
  ProcessEvents();
  EXPECT_EQ(opened, 3) << "Ctrl+click";
  // Editing a script needs full access; without it neither item is offered.
  CollectionAccess = amLearnOnly;
  // The access mode is a plain variable, so the actions are brought up to date before their
  // enabled state is read.
  form_->RefreshCommands();
  EXPECT_FALSE(form_->CommandAction(C::EditFile)->isEnabled());
  EXPECT_FALSE(form_->CommandAction(C::ViewFile)->isEnabled());
  // Put back by hand, as this class has no teardown for it. The checks before it are EXPECTs,
  // which do not leave the test, so this line is reached even if they fail.
  CollectionAccess = amFullAccess;
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << testing::JoinedLines(Scratch.Box.Errors());
}

TEST_F(ElWindComponentFilesTest, ViewFileShowsAPlainTextAndEitherSaysWhenThereIsNoFile) {
  testing::TRecordingDesktop desktop;
  // One component for each case: a text that can be shown, a text component without text, and an
  // image without a picture.
  const int32_t e = MakeElement(
      {{ctText, "Tides rise twice a day", {10, 10, 300, 40}}, {ctText, "", {10, 60, 300, 40}}, {ctImage, "", {10, 110, 40, 30}}});
  W().GoToElement(e);
  ProcessEvents();
  W().SetCurrentComponent(1);
  Choose(C::ViewFile);
  ASSERT_EQ(desktop.Opened.size(), 1u);
  // The desktop only records the path it was given, so the file is read back here to see what a
  // viewer would have shown.
  std::ifstream shown(desktop.Opened[0]);
  std::string text;
  std::getline(shown, text);
  EXPECT_EQ(text, "Tides rise twice a day");
  W().SetCurrentComponent(2);
  Choose(C::ViewFile);
  W().SetCurrentComponent(3);
  Choose(C::EditFile);
  // This is still the call made for the first component; the two commands after it ended in an
  // information box.
  EXPECT_EQ(desktop.Calls.size(), 1u) << "no file, nothing opened";
  EXPECT_EQ(Scratch.Box.Informations(), (std::vector<std::string>{"No file linked", "No file linked"}));
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << testing::JoinedLines(Scratch.Box.Errors());
}

TEST_F(ElWindComponentFilesTest, ExternalFileLinksAFileThatDeleteFileNeverDeletes) {
  const int32_t e = ScriptElement();
  fs::create_directories(outside_);
  const fs::path mine = outside_ / "hello.scr";
  Write(mine, "mine");
  testing::TScriptedFileDialogs files;
  // The dialogs are answered ahead of the command: the file to link, the text to type in, and No
  // to removing the script member that is no longer used.
  files.Accept(mine.string());
  Scratch.Box.Input("Hello");
  Scratch.Box.Answer(mrNo, "Remove unused member from script registry?");
  Choose(C::ExternalFile);
  const int32_t linked = W().ComponentData->GetScriptMember(1);
  ASSERT_GT(linked, 0);
  auto* scripts = dynamic_cast<TRegistry*>(&Scripts());
  EXPECT_TRUE(scripts->IsLinkedMember(linked));
  W().SaveComponents();
  // The link must survive the save and not just be present in the window's own copy of the data.
  EXPECT_EQ(Stored(e)->GetScriptMember(1), linked);

  // Empties the recorded messages, so that the single error counted below belongs to "Delete
  // file".
  Scratch.Box.Clear();
  Choose(C::DeleteFile);
  EXPECT_TRUE(fs::exists(mine)) << "the user's own file stays";
  ASSERT_EQ(Scratch.Box.Errors().size(), 1u);
  EXPECT_EQ(Scratch.Box.Errors()[0].rfind("Cannot delete a file outside the collection", 0), 0u);
}

TEST_F(ElWindComponentFilesTest, ImportFileGivesTheCurrentComponentTheNewPicture) {
  const int32_t red = AddPicture();
  // Both components start with the same picture. Only so can the test tell a new link on one
  // component from a change to the shared member.
  const int32_t e = MakeElement({{ctImage, "", {10, 10, 40, 30}}, {ctImage, "", {100, 10, 40, 30}}}, etItem,
                                "Pictures", [&](TComponentData& d) {
                                  d.SetImageMember(1, red);
                                  d.SetImageMember(2, red);
                                });
  W().GoToElement(e);
  ProcessEvents();
  W().SetCurrentComponent(1);
  fs::create_directories(outside_);
  // As large as the component, 40 by 30, and of one colour, so a single pixel is enough to
  // recognise it later.
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::green);
  const fs::path meadow = outside_ / "meadow.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(meadow.string())));

  // Cancelled in the browser: nothing changes.
  testing::TScriptedFileDialogs files;
  files.CancelBrowser();
  Choose(C::ImportFile);
  EXPECT_EQ(W().ComponentData->GetImageMember(1), red);
  // A cancelled import must not mark the element as changed either.
  EXPECT_EQ(W().ModifyStatus, 0);

  files.Accept(meadow.string());
  Scratch.Box.Input("Meadow");
  // Yes keeps meadow.png where it is, which is checked once the command has run.
  Scratch.Box.Answer(mrYes, "Leave the original file?");
  Choose(C::ImportFile);
  const int32_t green = W().ComponentData->GetImageMember(1);
  ASSERT_NE(green, 0);
  EXPECT_NE(green, red);
  EXPECT_EQ(W().ComponentData->GetImageMember(2), red) << "only the current component is relinked";
  EXPECT_TRUE(fs::exists(meadow));
  // The test does not call SaveComponents here, so the import itself must have stored the new
  // link.
  EXPECT_EQ(Stored(e)->GetImageMember(1), green);
  // Grabs the control as it is painted and looks at its middle, away from a possible frame. For a
  // picture of 40 by 30 that is the pixel (20, 15).
  const QImage shown = form_->ComponentControl(1)->grab().toImage();
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::green));
  // Only the first component uses the new picture, as the second one stayed with the old member.
  EXPECT_EQ(Db().GetRegistry(rkImage)->GetUseCount(green), 1);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << testing::JoinedLines(Scratch.Box.Errors());
}

}  // namespace
}  // namespace kv
