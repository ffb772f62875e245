// What the element window hands to the desktop, with its real widgets,
// offscreen, and the desktop recorded: "Open in new window" opens web and
// mail addresses and existing documents only; a clicked link to a slot file
// opens a document but runs a program or script only when the user agrees;
// a play message never runs a program.
#include <QAction>
#include <QMenu>
#include <filesystem>
#include <fstream>

#include "collection/database.h"
#include "element_window/el_wind_commands.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "element_window/web.h"
#include "foundation/message_bus.h"
#include "testing/recording_desktop.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

using C = TElementCommand;
using testing::ProcessEvents;

// Each test puts an element on the form, triggers one route out of the window (a menu command, a
// followed link or a window message) and then compares what was recorded. desktop_ keeps documents
// opened and programs started in separate lists, so a refusal can be told from a launch of the
// wrong kind. Scratch.Box, from the fixture, collects the messages the user would see. SlotFile
// makes files inside the collection's filespace, while outside_ holds files that do not belong to
// it. The lists accumulate within a test, so a test that repeats a step either clears them first
// or counts from what is already there.
class ElWindLinksTest : public testing::TElWindFormFixture {
 protected:
  void ShowPage() {
    const int32_t e = MakeElement({{ctHTML, "Page", {10, 10, 300, 100}}});
    W().GoToElement(e);
    ProcessEvents();
    W().SetCurrentComponent(1);
  }
  void OpenInNewWindow() {
    QAction* action = form_->CommandAction(C::OpenInNewWindow);
    QMenu* menu = form_->Menu(TCommandGroup::ComponentMenu);
    menu->popup(form_->mapToGlobal(QPoint(50, 50)));
    ProcessEvents();
    ASSERT_TRUE(action->isVisible() && action->isEnabled());
    action->trigger();
    ProcessEvents();
    menu->close();
  }
  // A file in the collection's filespace slot.
  std::string SlotFile(int32_t slot, const std::string& extension, unsigned mode = 0644) {
    const std::string file = Db().GetFilespacePath(slot, extension, fmPrimaryForWrite);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // Every slot file gets the same shell script text, so the tests tell a document from a program
    // by extension and mode, not by content. The unnamed stream closes at the end of the
    // statement, before the permissions are set.
    std::ofstream(file) << "#!/bin/sh\n";
    std::filesystem::permissions(file, static_cast<std::filesystem::perms>(mode));
    return file;
  }
  testing::TRecordingDesktop desktop_;
  TTempFolder outside_;
};

TEST_F(ElWindLinksTest, NewWindowOpensWebAndMailAddressesAndDocumentsOnly) {
  const std::string document = (outside_.Path() / "notes.txt").string();
  std::ofstream(document) << "notes";
  const std::string program = (outside_.Path() / "notes").string();
  std::ofstream(program) << "#!/bin/sh\n";
  // The name has no extension, so a check of extensions alone would not recognise this file as a
  // program; the owner's execute bit is what marks it.
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  struct TCase {
    std::string Link;
    std::string Opened;  // what the desktop got; empty: nothing
  } cases[] = {
      {"https://example.org/a", "https://example.org/a"},
      {"http://example.org/b", "http://example.org/b"},
      {"mailto:ann@example.org", "mailto:ann@example.org"},
      {document, document},
      {"file://" + document, document},
      {"ftp://example.org/c", ""},
      {"javascript:alert(1)", ""},
      {"smb://server/share", ""},
      {program, ""},  // executable: never to the desktop
      {(outside_.Path() / "missing.txt").string(), ""},
  };
  ShowPage();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Link);
    desktop_.Opened.clear();
    // Both records are emptied for each case, because the checks below expect exactly one error or
    // exactly one opened address.
    Scratch.Box.Clear();
    // The link is set directly instead of being clicked on the page, so only the menu command
    // decides what happens to it.
    W().WebOf(1)->LastLink = c.Link;
    OpenInNewWindow();
    if (c.Opened.empty()) {
      EXPECT_TRUE(desktop_.Opened.empty());
      EXPECT_EQ(Scratch.Box.Errors().size(), 1u) << "the user is told";
    } else {
      EXPECT_EQ(desktop_.Opened, std::vector<std::string>{c.Opened});
    }
    EXPECT_TRUE(desktop_.Started.empty());
  }
}

TEST_F(ElWindLinksTest, ClickedSlotLinkOpensDocumentsAndNeverRunsAProgramOrScript) {
  const std::string document = SlotFile(601, "txt");
  // This file keeps the default mode 0644, so it has no execute bit and only its extension can
  // mark it as a script. The next one has both a script extension and mode 0755.
  const std::string script = SlotFile(602, "scr");
  const std::string program = SlotFile(603, "sh", 0755);
  ShowPage();
  TWeb* web = W().WebOf(1);
  ASSERT_NE(web, nullptr);
  // The recorder is created after the page is shown, so it holds what following the link posts and
  // nothing from the setup.
  testing::TRecordingMessageBus posted;

  web->FollowLink("KelvandorSlotFile=(601)", false);
  ProcessEvents();
  EXPECT_TRUE(desktop_.Opened.empty()) << "nothing opens before the message is handled";
  // The recorded messages are delivered by hand, which completes the click: link to slot 601,
  // posted message, then the document opened.
  for (const auto& m : posted.Posted()) W().HandleMessage(m.Message, m.WParam, m.LParam);
  EXPECT_EQ(desktop_.Opened, std::vector<std::string>{document});

  for (const std::string& file : {script, program}) {
    SCOPED_TRACE(file);
    posted.Clear();
    // The message is sent straight to the window with the slot number as its last argument, so the
    // refusal must come from the handler and not from the code that follows links.
    W().HandleMessage(UM_OpenSlotFile, 0, file == script ? 602 : 603);
    ASSERT_FALSE(Scratch.Box.Errors().empty());
    EXPECT_EQ(Scratch.Box.Errors().back(), "Cannot open a program or script from a link\r\n" + file)
        << "refused and reported, naming the file";
    // The list still holds the document from slot 601, so the size stays 1; a 2 would mean that
    // the script or program was opened too.
    EXPECT_EQ(desktop_.Opened.size(), 1u);
    EXPECT_TRUE(desktop_.Started.empty());
    // A refusal must not pass the file on by way of the message that runs scripts.
    EXPECT_EQ(posted.Count(UM_RunScriptSlot), 0u);
  }
}

TEST_F(ElWindLinksTest, PlayMessageNeverRunsAProgram) {
  const std::string program = SlotFile(604, "sh", 0755);
  auto* programs = dynamic_cast<TRegistry*>(Db().Registries.ProgramRegistry.get());
  ASSERT_NE(programs, nullptr);
  const int32_t member = programs->AddObjectMember("Cleaner", 604);
  const int32_t e = MakeElement({{ctProgram, "", {10, 10, 100, 30}}}, etItem, "Tool",
                                [&](TComponentData& d) { d.SetProgramMember(1, member); });
  W().GoToElement(e);
  ProcessEvents();
  W().HandleMessage(UM_PlayComponent, 1, 0);
  ProcessEvents();
  // Shown is checked here, not only Errors, so a question to the user would fail the test as well.
  EXPECT_TRUE(Scratch.Box.Shown().empty()) << "not even asked";
  EXPECT_TRUE(desktop_.Started.empty());
  EXPECT_TRUE(desktop_.Opened.empty());
}

TEST_F(ElWindLinksTest, SavedFileIsACopyWithItsOwnExtension) {
  const int32_t picture = AddPicture();
  const int32_t e = MakeElement({{ctImage, "", {10, 10, 100, 100}}}, etItem, "Map",
                                [&](TComponentData& d) { d.SetImageMember(1, picture); });
  W().GoToElement(e);
  ProcessEvents();
  W().SetCurrentComponent(1);
  testing::TScriptedFileDialogs files;
  // The dialog answers with a .jpg name although the member's file is 7.png. The copy must come
  // out as copy.png, with no copy.jpg beside it.
  files.Accept((outside_.Path() / "copy.jpg").string());
  QAction* action = form_->CommandAction(C::SaveFile);
  // No menu is popped up in this test, so the commands are refreshed explicitly before the
  // action's state is read.
  form_->RefreshCommands();
  ASSERT_TRUE(action->isVisible() && action->isEnabled());
  action->trigger();
  ProcessEvents();
  EXPECT_TRUE(std::filesystem::exists(outside_.Path() / "copy.png"));
  EXPECT_FALSE(std::filesystem::exists(outside_.Path() / "copy.jpg"));
  EXPECT_TRUE(std::filesystem::exists(slots_ / "7.png")) << "the member's own file stays";
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

}  // namespace
}  // namespace kv
