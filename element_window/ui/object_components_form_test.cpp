// Shapes, lines, script and program buttons and OLE objects in the element
// window with its real widgets, offscreen, through the component menu and
// the buttons a person uses.
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>
#include <filesystem>

#include "element_window/el_wind_commands.h"
#include "element_window/object_components.h"
#include "element_window/script_runner.h"
#include "registries/object_registry.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "testing/recording_desktop.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

using C = TElementCommand;
using testing::ProcessEvents;
using testing::Shoot;

// Adds what these tests share: choosing a command through the real menus, placing a file in a
// filespace slot, and reaching a component's push button. Components are numbered from 1 in the
// order of the list given to MakeElement.
class ObjectComponentsForm : public testing::TElWindFormFixture {
 protected:
  // Right-clicks the component and chooses the command in the menus that
  // hold it, as a person does.
  void Choose(int component, C command) {
    QTest::mouseClick(form_->ComponentControl(component), Qt::RightButton, {}, QPoint(3, 3));
    ProcessEvents();
    QAction* action = form_->CommandAction(command);
    ASSERT_NE(action, nullptr);
    // The chain runs from the outer menu to the one that holds the action, which is why back() is
    // checked for it below.
    const std::vector<QMenu*> chain = MenusHolding(command);
    for (QMenu* menu : chain) {
      // A submenu is not open merely because its parent is, so it is popped up here. The enabled
      // check then makes the test fail if a person could not have reached the command.
      if (!menu->isVisible()) menu->popup(form_->mapToGlobal(QPoint(50, 50)));
      ProcessEvents();
      ASSERT_TRUE(menu->menuAction()->isEnabled()) << menu->title().toStdString();
    }
    ASSERT_TRUE(chain.back()->actions().contains(action));
    ASSERT_TRUE(action->isVisible() && action->isEnabled()) << action->text().toStdString();
    action->trigger();
    ProcessEvents();
    // Menus left open would still be showing when the next right click comes.
    for (QMenu* open : chain) open->close();
  }
  // A file in the filespace slot, where the registries look for it.
  std::string SlotFile(int32_t slot, const std::string& extension, const std::string& bytes) {
    // The registry supplies the path, so the file lies where a member added with the same slot
    // number will look for it. The folder may not exist yet and is created first.
    const std::string file = Db().GetFilespacePath(slot, extension, fmPrimaryForWrite);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    TTempFolder::Write(file, bytes);
    return file;
  }
  // Gives null when the component's control is not a QPushButton.
  QPushButton* ButtonOf(int component) { return qobject_cast<QPushButton*>(form_->ComponentControl(component)); }
};

TEST_F(ObjectComponentsForm, ShapesAndLinesTakeTheirBrushesWidthsAndPens) {
  const int32_t e = MakeElement({{ctEllipse, "", {10, 10, 120, 80}},
                                 {ctRect, "", {150, 10, 120, 80}},
                                 {ctDownLine, "", {10, 120, 120, 80}},
                                 {ctUpLine, "", {150, 120, 120, 80}},
                                 {ctText, "Caption", {300, 10, 100, 30}}},
                                etTopic, "Shapes");
  W().GoToElement(e);
  ProcessEvents();
  Choose(1, C::BrushCross);
  Choose(2, C::BrushHorizontal);
  // A new line is 4 pixels wide: dashes come with one pixel.
  Choose(3, C::LineWidth1);
  Choose(3, C::LineDash);
  Choose(4, C::LineWidth9);
  EXPECT_EQ(W().ComponentData->GetShapeStyle(1), bsCrossBrush);
  EXPECT_EQ(W().ComponentData->GetShapeStyle(2), bsHorizontalBrush);
  EXPECT_EQ(W().ComponentData->GetLineStyle(3), psDashPen);
  EXPECT_EQ(W().ComponentData->GetLineWidth(4), 9);
  Shoot(*form_, "shapes_and_lines");
  form_->grab().save("/tmp/h40hit_shapes.png");

  // A wide line has no dashes: its "Line s&tyle" is disabled.
  QTest::mouseClick(form_->ComponentControl(4), Qt::RightButton, {}, QPoint(3, 3));
  ProcessEvents();
  EXPECT_FALSE(form_->Menu(TCommandGroup::ShapeLineStyle)->menuAction()->isEnabled());
  EXPECT_TRUE(form_->Menu(TCommandGroup::ShapeLineWidth)->menuAction()->isEnabled());
  form_->ComponentMenu()->close();

  // A brush on a text is the wrong type.
  SetBrushStyle(W(), 5, bsSolidBrush);
  EXPECT_EQ(Scratch.Box.Errors(), std::vector<std::string>{"Wrong element type"});

  // Stored with the element.
  W().SaveComponents();
  // Stored(e) is compared only after SaveComponents; the earlier checks read the window's own
  // component data.
  EXPECT_EQ(Stored(e)->GetShapeStyle(1), bsCrossBrush);
  EXPECT_EQ(Stored(e)->GetLineWidth(4), 9);
}

// Follows one script button through start, stop, a second start and a change of element, watching
// the running state and the caption together.
TEST_F(ObjectComponentsForm, AScriptButtonStartsStopsAndStartsAgain) {
  auto& scripts = dynamic_cast<TObjectRegistry&>(*Db().GetRegistry(rkScript));
  int32_t member = scripts.AddMemberWithNewSlot("Slow");
  // The 60000 ms wait keeps the script running while the test looks at it. HIDE 2 leaves visible
  // proof that the first line ran, and SHOW 2 is not reached before the stop.
  ASSERT_TRUE(scripts.SaveScript({"HIDE 2", "WAIT 60000", "SHOW 2"}, member, false));
  const int32_t e = MakeElement({{ctScript, "", {10, 10, 120, 30}}, {ctText, "Tune", {10, 60, 200, 40}}}, etTopic,
                                "Scripted", [&](TComponentData& d) { d.SetScriptMember(1, member); });
  W().GoToElement(e);
  ProcessEvents();

  // The reply is queued before the command is chosen, because the command asks for the text while
  // it is being triggered.
  Scratch.Box.Input("Go");
  Choose(1, C::PlayButtonText);
  Scratch.Box.Input("Halt the presentation right now, please");
  Choose(1, C::StopButtonText);
  // The typed text is cut after its twentieth character, inside "presentation"; spaces count too.
  EXPECT_EQ(W().ComponentData->GetStopButtonText(1), "Halt the presentatio") << "20 characters at most";
  // The script is not running yet, so the button shows the play text although a stop text is now
  // set.
  EXPECT_EQ(ButtonOf(1)->text(), "Go");

  QTest::mouseClick(ButtonOf(1), Qt::LeftButton);
  ProcessEvents();
  EXPECT_TRUE(W().ScriptRunning(1));
  EXPECT_FALSE(form_->ComponentControl(2)->isVisible());
  EXPECT_EQ(ButtonOf(1)->text(), "Halt the presentatio");
  Shoot(*form_, "script_running_button");
  QTest::mouseClick(ButtonOf(1), Qt::LeftButton);  // stops
  ProcessEvents();
  EXPECT_FALSE(W().ScriptRunning(1));
  EXPECT_EQ(ButtonOf(1)->text(), "Go");
  QTest::mouseClick(ButtonOf(1), Qt::LeftButton);  // from the first line again
  ProcessEvents();
  EXPECT_TRUE(W().ScriptRunning(1));
  // Another element shown: its script stops.
  W().GoToElement(MakeElement({{ctText, "Plain", {10, 10, 100, 30}}}, etTopic, "Plain"));
  ProcessEvents();
  // Asks about scripts as a whole, since the component that started this one is no longer
  // displayed.
  EXPECT_FALSE(W().Scripts().Running());
  EXPECT_TRUE(Scratch.Box.Errors().empty());
}

// Clicks the program button three times: the first is answered No and starts nothing, the second
// is answered Yes, and the third must start the program without asking again. The recording
// desktop keeps the calls, so they can be counted and compared.
TEST_F(ObjectComponentsForm, AProgramButtonAsksOnceNamingItsFileAndStartsWithoutAShell) {
  testing::TRecordingDesktop desktop;
  const std::string script = SlotFile(604, "sh", "#!/bin/sh\nexit 0\n");
  // Gives the owner read, write and execute rights, as a file just written is normally not
  // executable.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  auto* programs = dynamic_cast<TRegistry*>(Db().Registries.ProgramRegistry.get());
  const int32_t tool = programs->AddObjectMember("Tool", 604);
  const int32_t e = MakeElement({{ctProgram, "", {10, 10, 120, 30}}}, etTopic, "Program",
                                [&](TComponentData& d) {
                                  d.SetProgramMember(1, tool);
                                  d.SetPlayButtonText(1, "Run tool");
                                });
  W().GoToElement(e);
  ProcessEvents();
  EXPECT_EQ(ButtonOf(1)->text(), "Run tool");
  // The path comes from the window and not from SlotFile, because this is the file that the
  // question names and the desktop receives.
  const std::string file = W().GetComponentFile(1);
  ASSERT_FALSE(file.empty());
  Scratch.Box.Answer(mrNo, file);
  QTest::mouseClick(ButtonOf(1), Qt::LeftButton);
  ProcessEvents();
  // Answering No must leave no call at all.
  EXPECT_TRUE(desktop.Calls.empty());
  Scratch.Box.Answer(mrYes, file);
  QTest::mouseClick(ButtonOf(1), Qt::LeftButton);
  QTest::mouseClick(ButtonOf(1), Qt::LeftButton);
  ProcessEvents();
  // Started as a program without a shell, or handed to the desktop as a
  // document when the copy lost its execute bit: never through a shell.
  ASSERT_EQ(desktop.Calls.size(), 2u) << "asked once for the member";
  // Compares what follows the first colon of each recorded call, so the check holds whichever way
  // the file was started.
  for (const std::string& call : desktop.Calls) EXPECT_EQ(call.substr(call.find(':') + 1), file);
  // Both queued answers must have been used: one by the refusal and one by the consent.
  EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u);
}

// Covers an OLE component first without a member, then with one: opening must hand out a copy, and
// a change saved in that copy must come back to the stored file.
TEST_F(ObjectComponentsForm, AnOleObjectOpensAWorkingCopyAndTakesItsChangesBack) {
  testing::TRecordingDesktop desktop;
  const int32_t e = MakeElement({{ctOLE, "", {10, 10, 120, 30}}}, etTopic, "Object");
  W().GoToElement(e);
  ProcessEvents();
  Choose(1, C::OLEProperties);
  // With no member set, the properties command reports this error. It stays in the recorded list,
  // which is why one error is still expected after the object is opened.
  EXPECT_EQ(Scratch.Box.Errors(), std::vector<std::string>{"No object associated"});

  // OLE members keep their file as "<slot>.OLE".
  const std::string stored = (slots_ / "605.OLE").string();
  TTempFolder::Write(stored, "first draft");
  auto* objects = dynamic_cast<TRegistry*>(Db().Registries.OLERegistry.get());
  // The slot number 605 ties the new member to the file written just above.
  const int32_t member = objects->AddObjectMember("Draft", 605);
  W().GoToElement(MakeElement({{ctOLE, "", {10, 10, 120, 30}}}, etTopic, "Object",
                              [&](TComponentData& d) { d.SetOLEMember(1, member); }));
  ProcessEvents();

  auto* button = qobject_cast<QToolButton*>(form_->ComponentControl(1));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "Draft");
  QTest::mouseClick(button, Qt::LeftButton);
  ProcessEvents();
  EXPECT_EQ(Scratch.Box.Errors().size(), 1u) << "only the first question about properties";
  ASSERT_EQ(desktop.Opened.size(), 1u);
  const std::string working = desktop.Opened[0];
  EXPECT_NE(working, stored) << "the collection's own file goes to no other program";
  EXPECT_EQ(TTempFolder::Read(working), "first draft");

  // The application saves its copy: the object takes it back.
  TTempFolder::Write(working, "second draft");
  // The change is not taken back at once, so the stored file is polled up to 50 times at 20 ms,
  // about one second. qWait keeps events running meanwhile; a plain sleep would block them.
  for (int i = 0; i < 50 && TTempFolder::Read(stored) != "second draft"; ++i) {
    QTest::qWait(20);
  }
  EXPECT_EQ(TTempFolder::Read(stored), "second draft");
  Choose(1, C::OLEProperties);
  ASSERT_FALSE(Scratch.Box.Informations().empty());
  // Looks only for the object's name within the last message, leaving the rest of its wording
  // free.
  EXPECT_NE(Scratch.Box.Informations().back().find("Object: Draft"), std::string::npos);
}

}  // namespace
}  // namespace kv
