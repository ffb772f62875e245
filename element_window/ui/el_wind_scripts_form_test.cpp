// Component scripts in the real element window, offscreen: the component
// menu's "&Script" opens the script editor on a new member, the templates
// and OK save it, and the script component's button runs it, steps on the
// window's script timer and shows whether it runs. The editor asks before a
// change to a shared script is global and clones it when told so.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "collection/database.h"
#include "element_window/el_wind_commands.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "element_window/ui/script_editor.h"
#include "registries/object_registry.h"
#include "testing/recording_mail.h"

namespace kv {
namespace {

using C = TElementCommand;
using testing::ProcessEvents;

class ElWindScriptsTest : public testing::TElWindFormFixture {
 protected:
  TObjectRegistry& Scripts() { return dynamic_cast<TObjectRegistry&>(*Db().GetRegistry(rkScript)); }
  std::string MemberText(int32_t member) {
    std::string file;
    TMemberFileStatus status = mfsNone;
    Scripts().GetMemberFile(member, 0, file, false, status);
    if (status != mfsPresent) return "(none)";
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // Types the lines into the memo, Return between them.
  static void TypeLines(QPlainTextEdit* memo, std::initializer_list<const char*> lines) {
    bool first = true;
    for (const char* line : lines) {
      if (!first) QTest::keyClick(memo, Qt::Key_Return);
      QTest::keyClicks(memo, line);
      first = false;
    }
  }
  // Runs the events until the window's script stops (or a second passes).
  void RunScript() {
    QTest::qWaitFor([this] { return !W().Scripts().Running(); }, 5000);
  }
};

TEST_F(ElWindScriptsTest, ScriptWrittenInTheEditorRunsFromItsButton) {
  const int32_t e = MakeElement({{ctText, "Hello", {10, 10, 200, 40}},
                                 {ctScript, "", {10, 80, 80, 30}},
                                 {ctText, "Second", {10, 130, 200, 40}}},
                                etItem, "", [](TComponentData& data) { data.SetPlayButtonText(2, "Go"); });
  W().GoToElement(e);
  ProcessEvents();
  W().SetCurrentComponent(2);
  QAction* edit = form_->CommandAction(C::ScriptMenu);
  ASSERT_NE(edit, nullptr);
  W().View().RefreshCommands();
  ASSERT_TRUE(edit->isEnabled());

  bool edited = false;
  QTimer::singleShot(0, [&] {
    auto* editor = dynamic_cast<TScriptEditor*>(QApplication::activeModalWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->Memo()->toPlainText().isEmpty()) << "a new member has no script yet";
    EXPECT_FALSE(editor->CloneButton()->isEnabled());
    // A template from the pop-up menu's "&Showing" group, then typed text.
    QMenu* showing = nullptr;
    for (QAction* a : editor->TemplateMenu()->actions())
      if (a->text() == "&Showing") showing = a->menu();
    ASSERT_NE(showing, nullptr);
    for (QAction* a : showing->actions())
      if (a->text() == "&Hide") a->trigger();
    EXPECT_EQ(editor->Memo()->toPlainText(), "HIDE <Component>");
    editor->Memo()->selectAll();
    TypeLines(editor->Memo(), {"HIDE 1", "TEXTOUT 3 'It`s done'", "WAIT 400", "SHOW 1"});
    testing::Shoot(*editor, "script_editor");
    QTest::mouseClick(editor->findChild<QPushButton*>("OK"), Qt::LeftButton);
    edited = true;
  });
  // Should the editor not come, it goes after a while and the test fails.
  QTimer::singleShot(5000, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  edit->trigger();
  ProcessEvents();
  ASSERT_TRUE(edited);
  int32_t member = W().ComponentData->GetScriptMember(2);
  ASSERT_GT(member, 0) << "the new member is linked to the component";
  EXPECT_EQ(MemberText(member), "HIDE 1\r\nTEXTOUT 3 'It`s done'\r\nWAIT 400\r\nSHOW 1\r\n");
  EXPECT_TRUE(Scratch.Box.Shown().empty()) << "one user: saved without a question";

  auto* button = Control<QPushButton>(2);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "Go");
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(button->text().toStdString(), W().ComponentData->GetStopButtonText(2)) << "the button stops the running script";
  EXPECT_NE(button->text(), "Go");
  // The script's first lines run on its timer: a loaded machine may take a
  // while to come to them, and its WAIT gives time to look.
  QTest::qWaitFor([this] { return Control<QLabel>(3)->text() == "It's done"; }, 5000);
  EXPECT_FALSE(form_->ComponentControl(1)->isVisible());
  EXPECT_EQ(Control<QLabel>(3)->text(), "It's done");
  testing::Shoot(*form_, "script_running");
  RunScript();
  EXPECT_FALSE(W().Scripts().Running());
  EXPECT_TRUE(form_->ComponentControl(1)->isVisible());
  EXPECT_EQ(button->text(), "Go");

  // A script that stops in its error box leaves its button ready again.
  ASSERT_TRUE(Scripts().SaveScript({"JUMP 3", "HIDE 1"}, member, false));
  Scratch.Box.Answer(mrCancel, "Error: Unknown command JUMP");
  QTest::mouseClick(button, Qt::LeftButton);
  RunScript();
  EXPECT_FALSE(W().Scripts().Running());
  EXPECT_EQ(button->text(), "Go");
  EXPECT_TRUE(form_->ComponentControl(1)->isVisible());
}

TEST_F(ElWindScriptsTest, SharedScriptAsksBeforeAGlobalChangeAndClonesOnNo) {
  int32_t member = Scripts().AddMemberWithNewSlot("Shared");
  ASSERT_TRUE(Scripts().SaveScript({"SHOW 1"}, member, false));
  for (int32_t user : {11, 12}) Scripts().AddMemberUser(member, user);
  {
    TScriptEditor editor(Db(), member, form_.get());
    editor.show();
    ProcessEvents();
    EXPECT_TRUE(editor.CloneButton()->isEnabled());
    QTest::keyClick(editor.Memo(), Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible()) << "an unchanged script closes without a question";
    EXPECT_TRUE(Scratch.Box.Shown().empty());
  }
  Scripts().AddMemberUser(member, 13);
  TScriptEditor editor(Db(), member, form_.get());
  editor.show();
  ProcessEvents();
  editor.Memo()->moveCursor(QTextCursor::End);
  TypeLines(editor.Memo(), {"", "HIDE 2"});
  Scratch.Box.Answer(mrCancel, "Warning! This script is used by 2 other components");
  EXPECT_FALSE(editor.SaveScript());
  EXPECT_EQ(MemberText(member), "SHOW 1\r\n") << "Cancel saves nothing";
  Scratch.Box.Answer(mrNo, "Do you want the changes to be global?");
  Scratch.Box.Input("Shared copy");
  QTest::mouseClick(editor.findChild<QPushButton*>("Save"), Qt::LeftButton);
  EXPECT_NE(editor.Member(), member) << "the editor edits the clone";
  EXPECT_EQ(MemberText(member), "SHOW 1\r\n") << "the other users keep their script";
  EXPECT_EQ(MemberText(editor.Member()), "SHOW 1\r\nHIDE 2\r\n");
  EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u);
}

TEST_F(ElWindScriptsTest, TwoUsersAreAskedAboutOneOtherComponent) {
  int32_t member = Scripts().AddMemberWithNewSlot("Pair");
  ASSERT_TRUE(Scripts().SaveScript({"SHOW 1"}, member, false));
  for (int32_t user : {21, 22}) Scripts().AddMemberUser(member, user);
  TScriptEditor editor(Db(), member, form_.get());
  editor.show();
  TypeLines(editor.Memo(), {"; note", ""});
  Scratch.Box.Answer(mrYes, "Warning! This script is used by 1 another component\r\nDo you want the changes to be global?");
  QTest::mouseClick(editor.findChild<QPushButton*>("OK"), Qt::LeftButton);
  EXPECT_EQ(editor.result(), QDialog::Accepted);
  EXPECT_EQ(editor.Member(), member);
  EXPECT_EQ(MemberText(member), "; note\r\nSHOW 1\r\n");
}

// A script's MAILTO goes the one way every mail takes: an address with a
// query is refused with an information box and the script goes on; a plain
// one reaches the mail program as one argument of its own.
TEST_F(ElWindScriptsTest, AScriptsMailAddressPassesTheMailCheck) {
  testing::TRecordingMail mail;
  int32_t member = 0;
  Scratch.Box.Input("Mail script");  // the new member's name
  ASSERT_TRUE(Scripts().SaveScript({"MAILTO ann@example.org?attach=/etc/passwd Hi Body", "MAILTO ann@example.org Hi Body"},
                                   member, true));
  Scratch.Box.Clear();
  const int32_t e = MakeElement({{ctScript, "", {10, 80, 80, 30}}}, etItem, "", [&](TComponentData& data) {
    data.SetPlayButtonText(1, "Go");
    data.SetScriptMember(1, member);
  });
  W().GoToElement(e);
  ProcessEvents();
  QTest::mouseClick(Control<QPushButton>(1), Qt::LeftButton);
  RunScript();
  ASSERT_EQ(Scratch.Box.Informations().size(), 1u) << testing::JoinedLines(Scratch.Box.Texts());
  EXPECT_NE(Scratch.Box.Informations()[0].find("it carries a query"), std::string::npos);
  ASSERT_EQ(mail.Runs.size(), 1u);
  EXPECT_EQ(mail.Runs[0].back(), "ann@example.org");
  EXPECT_EQ(mail.Option("--subject"), "Hi");
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << testing::JoinedLines(Scratch.Box.Errors());
}

}  // namespace
}  // namespace kv
