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
#include <functional>

#include "collection/database.h"
#include "element_window/el_wind_commands.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "platform/codepage.h"
#include "testing/memorized_elements.h"
#include "registries/html_members.h"
#include "registries/registry.h"
#include "registries/text_registry.h"
#include "foundation/element_window_services.h"
#include "foundation/shell_services.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

using C = TElementCommand;
using testing::ProcessEvents;

class ElWindElementPasteTest : public testing::TElWindFormFixture {
 protected:
  // Opens the menus that hold the command's item and chooses it.
  void ChooseItem(C command) {
    QAction* action = form_->CommandAction(command);
    // An ASSERT in a helper leaves only the helper. The calling test goes on, so a failure here
    // may be followed by others that merely result from it.
    ASSERT_NE(action, nullptr);
    const std::vector<QMenu*> chain = MenusHolding(command);
    for (QMenu* menu : chain) {
      ASSERT_NE(menu, nullptr);
      // popup() returns at once, unlike exec(), so the loop can go on to the next menu. It also
      // emits aboutToShow, which gives a menu the chance to update its items before they are
      // looked at.
      menu->popup(form_->mapToGlobal(QPoint(50, 50)));
      ProcessEvents();
    }
    // The last menu of the chain has to hold the item itself; the ones before it lead there.
    ASSERT_TRUE(chain.back()->actions().contains(action));
    // trigger() is called from code, so this check is what makes sure that a person could have
    // chosen the item too.
    ASSERT_TRUE(action->isVisible() && action->isEnabled()) << action->text().toStdString();
    action->trigger();
    ProcessEvents();
    // The menus stay open until the command and its events are done, and are closed together.
    for (QMenu* menu : chain) menu->close();
  }
  void SetClipboard(const std::string& text) {
    // The program's strings are ANSI bytes while the clipboard holds Unicode, so the text is
    // converted here and converted back in ClipboardText.
    QGuiApplication::clipboard()->setText(AnsiToQString(text));
    ProcessEvents();
  }
  std::string ClipboardText() { return QStringToAnsi(QGuiApplication::clipboard()->text()); }
  int32_t Count() { return Db().GetElementCount(); }
  // A memorized item with a question, an answer and two repetitions.
  int32_t LearnedItem() {
    const int32_t e = testing::MemorizeInThePast(Scratch, {{etItem, 3, 3}})[0];
    testing::GradeNextDay(Scratch, e, 4);
    // The title has the same words as the question, and the two can share one text member. That is
    // why a pasted copy is expected to add two uses to that member and not one.
    Db().SetTitleText(e, "Capital of Peru?");
    AddQuestionAndAnswer(e, "Capital of Peru?", "Lima");
    return e;
  }
};

TEST_F(ElWindElementPasteTest, CopiedElementPastesAsAnEqualItem) {
  const int32_t source = LearnedItem();
  // Taken before the copy and paste, as the learning data the new item must match.
  const TItemInfo before = Db().GetItemInfo(source);
  W().GoToElement(source);
  ProcessEvents();
  ChooseItem(C::CopyElement);
  ASSERT_NE(ClipboardText().find("Begin Element #" + std::to_string(source)), std::string::npos);
  // Read while the source is still shown; after the paste the window's data belongs to the new
  // element.
  const int32_t question = W().ComponentData->GetTextMember(1);
  const int32_t uses = Db().Registries.TextRegistry->GetUseCount(question);

  const int32_t count = Count();
  ChooseItem(C::PasteElement);
  // The checks below read the new element, so the test stops here if there is none.
  ASSERT_EQ(Count(), count + 1);
  // Pasting moves the window to the new element, so its number is read from the window.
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
  // The key goes to the form itself and not to a component being edited. The clipboard holds the
  // text of a whole element, so a new element is expected instead of a text added to the shown
  // one.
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
  // Has to be read now, because the source collection is closed before the comparison. The copied
  // element itself travels in the clipboard.
  const std::vector<int> grades = StoredGrades(source);

  // Another collection in a folder of its own.
  form_.reset();
  // The form has gone already and the storage goes next, both before the collection they work on
  // is closed.
  storage_.reset();
  Scratch.Close();
  Scratch.KnoPath = (Scratch.Folder.Path() / "other" / "Other.kno").string();
  // The folder must exist before the new collection is opened in it.
  std::filesystem::create_directories(Scratch.Folder.Path() / "other");
  ASSERT_TRUE(Scratch.Open());
  MakeForm();
  // The new collection has no texts yet, so whatever the copy shows afterwards must have come out
  // of the clipboard text and not from a member that happened to be there.
  ASSERT_EQ(Db().Registries.TextRegistry->IndexCount(), 0);
  W().GoToElement(1);
  ProcessEvents();
  ChooseItem(C::PasteElement);
  const int32_t copy = W().ElementNo;
  // The window stood on element 1 when the text was pasted, so a higher number means that a new
  // element was made.
  ASSERT_GT(copy, 1);
  const auto stored = Stored(copy);
  ASSERT_EQ(stored->ComponentNo, 2);
  EXPECT_EQ(TextOf(*stored, 1), "Capital of Peru?");
  EXPECT_EQ(TextOf(*stored, 2), "Lima");
  EXPECT_EQ(StoredGrades(copy), grades);
  EXPECT_EQ(Db().GetTitleText(copy), "Capital of Peru?");
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// The shell's opening of a collection as the element window meets it: the
// window lets go of its element, then the other collection opens.
class TCollectionSwitch final : public TNoShell {
 public:
  // Takes the work of switching collections as a function, so the test can supply steps that reach
  // into its own fixture.
  explicit TCollectionSwitch(std::function<void(const std::string&)> open) : open_(std::move(open)) {}
  void OpenCollection(std::string& path, int) override {
    // Noted before the switch starts, so the request is on record even if opening the collection
    // fails.
    Opened.push_back(path);
    open_(path);
  }
  std::vector<std::string> Opened;

 private:
  std::function<void(const std::string&)> open_;
};

TEST_F(ElWindElementPasteTest, TransferElementCarriesTheElementIntoTheChosenCollection) {
  const int32_t source = LearnedItem();
  const std::vector<int> grades = StoredGrades(source);
  // Needed for the expected question, and read now because Db() gives the other collection after
  // the transfer.
  const std::string sourcePath = Db().KnoPath();
  W().GoToElement(source);
  ProcessEvents();
  const std::string target = (Scratch.Folder.Path() / "other" / "Other.kno").string();
  std::filesystem::create_directories(Scratch.Folder.Path() / "other");
  TCollectionSwitch shell([this](const std::string& path) {
    // The form stays alive here, unlike in the paste into another collection, where it is
    // destroyed first. The window therefore has to let go of its element before the storage and
    // the collection under it are closed.
    ElementWindowSeam->EmptyWindow();
    storage_.reset();
    Scratch.Close();
    Scratch.KnoPath = path;
    // ASSERT_TRUE needs a function that returns void, which this lambda does. If it fails, only
    // the lambda is left and not the test.
    ASSERT_TRUE(Scratch.Open());
  });
  // Declared after the shell, so it is destroyed while the shell still exists.
  TSeamGuard<IShellServices> shellGuard(ShellSeam, &shell);
  testing::TScriptedFileDialogs files;
  files.Accept(target);
  // With No the target collection stays open, so the Db() and Stored() calls below read the target
  // and not the source.
  Scratch.Box.Answer(mrNo, "Return to the source collection\r\n" + sourcePath);
  ChooseItem(C::TransferElement);
  // One entry only: the target was opened and the source was not opened again.
  ASSERT_EQ(shell.Opened, std::vector<std::string>{target});
  EXPECT_EQ(std::filesystem::path(Db().KnoPath()).parent_path(), std::filesystem::path(target).parent_path());
  const int32_t copy = W().ElementNo;
  ASSERT_GT(copy, 1);
  const auto stored = Stored(copy);
  ASSERT_EQ(stored->ComponentNo, 2);
  EXPECT_EQ(TextOf(*stored, 1), "Capital of Peru?");
  EXPECT_EQ(TextOf(*stored, 2), "Lima");
  EXPECT_EQ(StoredGrades(copy), grades);
  EXPECT_EQ(Db().GetTitleText(copy), "Capital of Peru?");
  EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << testing::JoinedLines(Scratch.Box.Errors());
}

// A page pasted into another collection is a copy in a slot of its own: its
// links to its own element and to its own file follow the copy.
TEST_F(ElWindElementPasteTest, LinksOfAPastedPageFollowTheCopy) {
  // A cast to a reference throws if the registry is of another type, so no check for null is
  // needed as it is with a pointer.
  auto& texts = dynamic_cast<TTextRegistry&>(*Db().Registries.TextRegistry);
  int32_t page = 0;
  const int32_t source = MakeElement({{ctHTML, "", {10, 10, 300, 100}}}, etTopic, "Linked page",
                                     [&](TComponentData& d) {
                                       // The page links to its own slot, and that number is known
                                       // only once the member exists. So the member is made with a
                                       // short text first, and its file is then overwritten with
                                       // the page that has the links.
                                       page = AddHTMLMember(texts, "<p>Page</p>");
                                       const int32_t slot = texts.GetMemberSlot(page);
                                       std::string file;
                                       TMemberFileStatus status = mfsNone;
                                       // The call gets a copy of the number, so page keeps its
                                       // value for SetComponentText below.
                                       int32_t p = page;
                                       texts.GetMemberFile(p, 0, file, false, status);
                                       ASSERT_EQ(status, mfsPresent);
                                       // Opening the stream empties the file, so nothing of the
                                       // first text remains. The stream is closed at the end of
                                       // the statement, before the member is linked to the
                                       // component.
                                       std::ofstream(file)
                                           << "<html><body><p>See <a href=\"KelvandorElementNo=(" << d.ParentElement
                                           << ")\">this page</a> and <a href=\"KelvandorSlotFile=(" << slot
                                           << ")\">its file</a></p></body></html>";
                                       d.SetComponentText(1, page, false);
                                     });
  W().GoToElement(source);
  ProcessEvents();
  ChooseItem(C::CopyElement);

  form_.reset();
  storage_.reset();
  Scratch.Close();
  Scratch.KnoPath = (Scratch.Folder.Path() / "other" / "Other.kno").string();
  std::filesystem::create_directories(Scratch.Folder.Path() / "other");
  ASSERT_TRUE(Scratch.Open());
  // The copy gets another number than the original had.
  Scratch.AddElement(etTopic, 1, "Earlier");
  MakeForm();
  W().GoToElement(1);
  ProcessEvents();
  // The page lies outside the collection the text goes into.
  Scratch.Box.Answer(mrYes, "Use these files?");
  ChooseItem(C::PasteElement);
  const int32_t copy = W().ElementNo;
  // If the copy had the same number as the original, the check of the element link below would
  // pass even with a link that was never changed.
  ASSERT_NE(copy, source);
  auto& otherTexts = dynamic_cast<TTextRegistry&>(*Db().Registries.TextRegistry);
  const int32_t copied = Stored(copy)->GetTextMember(1);
  ASSERT_GT(copied, 0);
  // The slot is looked up in the new collection's registry, as the link must lead to the file of
  // the copy there.
  const int32_t slot = otherTexts.GetMemberSlot(copied);
  const std::string html = ReadTextMemberHTML(otherTexts, copied);
  // The words after the number tie it to the right link, so the copy's number elsewhere in the
  // page would not satisfy the check.
  EXPECT_NE(html.find("KelvandorElementNo=(" + std::to_string(copy) + ")\">this page"), std::string::npos) << html;
  EXPECT_NE(html.find("KelvandorSlotFile=(" + std::to_string(slot) + ")\">its file"), std::string::npos) << html;
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << testing::JoinedLines(Scratch.Box.Errors());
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
    // Messages from the text before would otherwise count towards the single error expected for
    // this one.
    Scratch.Box.Clear();
    SetClipboard(text);
    const int32_t count = Count();
    ChooseItem(C::PasteElement);
    // The same number of elements means that an element begun for the paste, if there was one, is
    // gone again.
    EXPECT_EQ(Count(), count) << "no empty element is left behind";
    EXPECT_EQ(W().ElementNo, 1);
    ASSERT_EQ(Scratch.Box.Errors().size(), 1u);
    // Compares only the beginning of the message, so what follows it may differ between the two
    // texts.
    EXPECT_EQ(Scratch.Box.Errors()[0].rfind("Error parsing text with element data", 0), 0u);
  }
}

TEST_F(ElWindElementPasteTest, NamedScriptIsPlantedOnlyWhenTheUserAgrees) {
  // An element with a script component, copied as a person copies it; the
  // script's file lies in the slot where its registry finds it.
  std::ofstream(slots_ / "611.scr") << "x";
  auto* scripts = dynamic_cast<TRegistry*>(Db().Registries.ScriptRegistry.get());
  ASSERT_NE(scripts, nullptr);
  // The name given here is what the question must mention later, so that the user sees which
  // script is about to be used.
  const int32_t script = scripts->AddObjectMember("Format disk", 611);
  const int32_t source = MakeElement({{ctScript, "", {10, 10, 100, 30}}}, etItem, "Tool",
                                     [&](TComponentData& d) { d.SetScriptMember(1, script); });
  W().GoToElement(source);
  ProcessEvents();
  ChooseItem(C::CopyElement);
  {
    SCOPED_TRACE("agreed");
    Scratch.Box.Clear();
    // The answer is tied to the script's name. A question without the name would leave it pending,
    // which the check after the paste would show.
    Scratch.Box.Answer(mrYes, "Format disk");
    ChooseItem(C::PasteElement);
    EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u) << "the question names the script";
    const int32_t copy = W().ElementNo;
    ASSERT_NE(copy, source);
    const auto stored = Stored(copy);
    ASSERT_EQ(stored->ComponentNo, 1);
    // The paste goes into the same collection, where the script is already registered, so the copy
    // must link to that member.
    EXPECT_EQ(stored->GetScriptMember(1), script) << "the script member itself, not a second one";
    EXPECT_TRUE(Scratch.Box.Errors().empty()) << testing::JoinedLines(Scratch.Box.Errors());
  }
  // Both ways of not agreeing must have the same result. The clipboard still holds the copied
  // element, so it is not copied again.
  for (TModalResult answer : {mrNo, mrCancel}) {
    SCOPED_TRACE(int(answer));
    Scratch.Box.Clear();
    Scratch.Box.Answer(answer, "Format disk");
    ChooseItem(C::PasteElement);
    EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u) << "the question names the script";
    const int32_t copy = W().ElementNo;
    // Refusing the script does not refuse the element: a new one is still created and shown.
    ASSERT_NE(copy, source);
    const auto stored = Stored(copy);
    // Either outcome without the script will do, an element with no component or a component with
    // no script member. Only a component that links to a script counts as planted.
    const bool planted = stored->ComponentNo == 1 && stored->GetScriptMember(1) != 0;
    EXPECT_FALSE(planted);
  }
}

}  // namespace
}  // namespace kv
