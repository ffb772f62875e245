// Whole elements through the clipboard in the element window with its real
// widgets, offscreen, as a person uses the menus and keys: a copied element
// pasted as a new item, in the same collection and in another one; a text
// that is no complete element creates nothing; files and launchers named by
// a pasted text are used only when the user agrees.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <fstream>

#include "collection/database.h"
#include "element_window/el_wind_commands.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "platform/codepage.h"
#include "testing/memorized_elements.h"
#include "registries/registry.h"

namespace kv {
namespace {

using C = TElementCommand;
using testing::ProcessEvents;

class ElWindElementPasteTest : public testing::TElWindFormFixture {
 protected:
  // Opens the menus that hold the command's item and chooses it.
  void ChooseItem(C command) {
    QAction* action = form_->CommandAction(command);
    ASSERT_NE(action, nullptr);
    std::vector<QMenu*> chain;
    for (TCommandGroup g = CommandRow(command).Group; g != TCommandGroup::None; g = GroupRow(g).Parent)
      chain.insert(chain.begin(), form_->Menu(g));
    for (QMenu* menu : chain) {
      ASSERT_NE(menu, nullptr);
      menu->popup(form_->mapToGlobal(QPoint(50, 50)));
      ProcessEvents();
    }
    ASSERT_TRUE(chain.back()->actions().contains(action));
    ASSERT_TRUE(action->isVisible() && action->isEnabled()) << action->text().toStdString();
    action->trigger();
    ProcessEvents();
    for (QMenu* menu : chain) menu->close();
  }
  void SetClipboard(const std::string& text) {
    QGuiApplication::clipboard()->setText(AnsiToQString(text));
    ProcessEvents();
  }
  std::string ClipboardText() { return QStringToAnsi(QGuiApplication::clipboard()->text()); }
  int32_t Count() { return Db().GetElementCount(); }
  // A memorized item with a question, an answer and two repetitions.
  int32_t LearnedItem() {
    const int32_t e = testing::MemorizeInThePast(Scratch, {{etItem, 3, 3}})[0];
    testing::GradeNextDay(Scratch, e, 4);
    Db().SetTitleText(e, "Capital of Peru?");
    AddQuestionAndAnswer(e, "Capital of Peru?", "Lima");
    return e;
  }
};

TEST_F(ElWindElementPasteTest, CopiedElementPastesAsAnEqualItem) {
  const int32_t source = LearnedItem();
  const TItemInfo before = Db().GetItemInfo(source);
  W().GoToElement(source);
  ProcessEvents();
  ChooseItem(C::CopyElement);
  ASSERT_NE(ClipboardText().find("Begin Element #" + std::to_string(source)), std::string::npos);
  const int32_t question = W().ComponentData->GetTextMember(1);
  const int32_t uses = Db().Registries.TextRegistry->GetUseCount(question);

  const int32_t count = Count();
  ChooseItem(C::PasteElement);
  ASSERT_EQ(Count(), count + 1);
  const int32_t copy = W().ElementNo;
  ASSERT_NE(copy, source);
  const auto stored = Stored(copy);
  ASSERT_EQ(stored->ComponentNo, 2);
  EXPECT_EQ(TextOf(*stored, 1), "Capital of Peru?");
  EXPECT_EQ(TextOf(*stored, 2), "Lima");
  EXPECT_EQ(stored->GetTextMember(1), question) << "the same registry member, not a second one";
  EXPECT_EQ(Db().Registries.TextRegistry->GetUseCount(question), uses + 2) << "the copy's question and title";
  const TItemInfo after = Db().GetItemInfo(copy);
  // (The record's fields are packed: compared as values.)
  EXPECT_EQ(int(after.Status), int(before.Status));
  EXPECT_EQ(int(after.Repetitions), int(before.Repetitions));
  EXPECT_EQ(int(after.Interval), int(before.Interval));
  EXPECT_EQ(int(after.LastRepetition), int(before.LastRepetition));
  EXPECT_EQ(StoredGrades(copy), StoredGrades(source)) << "the history, renumbered to the copy";
  EXPECT_EQ(Db().GetTitleText(copy), "Capital of Peru?");
  EXPECT_EQ(W().GetComponentNo(), 2) << "the copy is shown";
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

TEST_F(ElWindElementPasteTest, PasteKeyTakesAnElementTextAsAnElement) {
  const int32_t source = LearnedItem();
  W().GoToElement(source);
  ProcessEvents();
  ChooseItem(C::CopyElement);
  const int32_t count = Count();
  QTest::keyClick(form_.get(), Qt::Key_V, Qt::ControlModifier);
  ProcessEvents();
  EXPECT_EQ(Count(), count + 1);
  EXPECT_NE(W().ElementNo, source);
  EXPECT_EQ(W().GetComponentNo(), 2);
}

TEST_F(ElWindElementPasteTest, CopiedElementPastesIntoAnotherCollection) {
  const int32_t source = LearnedItem();
  W().GoToElement(source);
  ProcessEvents();
  ChooseItem(C::CopyElement);
  const std::vector<int> grades = StoredGrades(source);

  // Another collection in a folder of its own.
  form_.reset();
  storage_.reset();
  Scratch.Close();
  Scratch.KnoPath = (Scratch.Folder.Path() / "other" / "Other.kno").string();
  std::filesystem::create_directories(Scratch.Folder.Path() / "other");
  ASSERT_TRUE(Scratch.Open());
  MakeForm();
  ASSERT_EQ(Db().Registries.TextRegistry->IndexCount(), 0);
  W().GoToElement(1);
  ProcessEvents();
  ChooseItem(C::PasteElement);
  const int32_t copy = W().ElementNo;
  ASSERT_GT(copy, 1);
  const auto stored = Stored(copy);
  ASSERT_EQ(stored->ComponentNo, 2);
  EXPECT_EQ(TextOf(*stored, 1), "Capital of Peru?");
  EXPECT_EQ(TextOf(*stored, 2), "Lima");
  EXPECT_EQ(StoredGrades(copy), grades);
  EXPECT_EQ(Db().GetTitleText(copy), "Capital of Peru?");
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

TEST_F(ElWindElementPasteTest, TextThatIsNoCompleteElementCreatesNothing) {
  W().GoToElement(1);
  ProcessEvents();
  // Each has what the paste dispatcher looks for, but no whole element.
  const char* texts[] = {
      "Begin ElementInfo #4\r\nParentTitle=Geography\r\nEnd Element #4\r\n",
      // A block that never ends (the end line belongs to the one before)
      "End Element #3\r\nBegin Element #4\r\nBegin ElementInfo #4\r\nParentTitle=Geography\r\nTitle=Lost\r\n"
      "End ElementInfo #4\r\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Scratch.Box.Clear();
    SetClipboard(text);
    const int32_t count = Count();
    ChooseItem(C::PasteElement);
    EXPECT_EQ(Count(), count) << "no empty element is left behind";
    EXPECT_EQ(W().ElementNo, 1);
    ASSERT_EQ(Scratch.Box.Errors().size(), 1u);
    EXPECT_EQ(Scratch.Box.Errors()[0].rfind("Error parsing text with element data", 0), 0u);
  }
}

TEST_F(ElWindElementPasteTest, NamedScriptIsNotPlantedWhenTheUserDeclines) {
  // An element with a script component, copied as a person copies it.
  const std::string file = Db().GetFilespacePath(611, "scr", fmPrimaryForWrite);
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file) << "x";
  auto* scripts = dynamic_cast<TRegistry*>(Db().Registries.ScriptRegistry.get());
  ASSERT_NE(scripts, nullptr);
  const int32_t script = scripts->AddObjectMember("Format disk", 611);
  const int32_t source = MakeElement({{ctScript, "", {10, 10, 100, 30}}}, etItem, "Tool",
                                     [&](TComponentData& d) { d.SetScriptMember(1, script); });
  W().GoToElement(source);
  ProcessEvents();
  ChooseItem(C::CopyElement);
  for (TModalResult answer : {mrNo, mrCancel}) {
    SCOPED_TRACE(int(answer));
    Scratch.Box.Clear();
    Scratch.Box.Answer(answer, "Format disk");
    ChooseItem(C::PasteElement);
    EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u) << "the question names the script";
    const int32_t copy = W().ElementNo;
    ASSERT_NE(copy, source);
    const auto stored = Stored(copy);
    const bool planted = stored->ComponentNo == 1 && stored->GetScriptMember(1) != 0;
    EXPECT_FALSE(planted);
  }
}

}  // namespace
}  // namespace kv
