// The running program offscreen: the category and tasklist registries from
// the Search menu and the tool bar, their last members kept, a category's
// root picked in the knowledge tree, and a category made with the category
// wizard.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <functional>

#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "contents/ui/category_wizard_dialog.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "registries/registry.h"
#include "registries/ui/category_editor_form.h"
#include "registries/ui/registry_form.h"
#include "platform/paths.h"
#include "shell/help_topics.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/recording_desktop.h"
#include "testing/temp_folder.h"

namespace kv::testing {
namespace {

class CategoryProgram : public MainWindow {
 protected:
  // Returns the new member's number, which the tests require to be other than 0. InitCategory
  // fills the record before it is added.
  int32_t AddCategory(TDatabase& db, const char* name) {
    auto& categories = dynamic_cast<ICategoryRegistry&>(*db.Registries.CategoryRegistry);
    TCategoryRecord r{};
    categories.InitCategory(r);
    return categories.AddCategory(r, name, false);
  }
  // Picks the member as a person would, by the window's accept button. The form may be deleted on
  // return, so callers must fetch the window again instead of using their old pointer.
  static void AcceptIn(TRegistryForm& form, int32_t member) {
    form.Engine().GoToPosition(member);
    QTest::mouseClick(form.findChild<QPushButton*>("AcceptButton"), Qt::LeftButton);
    QApplication::processEvents();
    // processEvents() does not carry out deleteLater() requests, so they are delivered here;
    // otherwise RegistryWindow could still find the closed window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

// Runs the pick twice, once from a menu and once from a tool button, each time starting from a
// member other than the one accepted, so that the change of the current one is really seen.
TEST_F(CategoryProgram, TheSearchMenuAndTheToolBarPickTheCurrentCategoryAndTasklist) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  const int32_t first = CurrentCategory;
  const int32_t second = AddCategory(p.Db(), "Geography");
  ASSERT_NE(second, 0);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.ClickMenu({"MISearch", "MICategories"});
  TRegistryForm* categories = RegistryWindow(rkCategory);
  ASSERT_NE(categories, nullptr);
  EXPECT_EQ(categories->Engine().CurrentPosition(), first) << "the window starts on the current category";
  EXPECT_TRUE(categories->Engine().Linking());
  AcceptIn(*categories, second);
  EXPECT_EQ(CurrentCategory, second);
  EXPECT_EQ(RegistryWindow(rkCategory), nullptr);

  p.Db().CreateTasklist("Reading");
  // CreateTasklist makes its new tasklist the current one, which is how the number of "Reading" is
  // learned. "Chores" then takes its place, so accepting "Reading" below has something to change.
  const int32_t reading = CurrentTasklist;
  p.Db().CreateTasklist("Chores");
  p.Activate();
  QTest::mouseClick(p.Main.findChild<QToolButton*>("TasklistButton"), Qt::LeftButton);
  TRegistryForm* tasklists = RegistryWindow(rkTasklist);
  ASSERT_NE(tasklists, nullptr);
  ASSERT_TRUE(tasklists->Engine().Linking());
  AcceptIn(*tasklists, reading);
  EXPECT_EQ(CurrentTasklist, reading);

  // "Tas&klists" opens the window to edit, not to pick.
  p.ClickMenu({"MISearch", "MITasklists"});
  // Fetched anew, as AcceptIn has closed the window the old pointer named.
  tasklists = RegistryWindow(rkTasklist);
  ASSERT_NE(tasklists, nullptr);
  EXPECT_FALSE(tasklists->Engine().Linking());
  EXPECT_NE(tasklists->RecordEditor(), nullptr);
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

// Del in the registry window of categories and of tasklists refuses the
// registry's last member at once; with a second member it asks first.
TEST_F(CategoryProgram, TheLastCategoryAndTheLastTasklistAreNeverDeleted) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  // One registry to test: its kind, the menu entry that opens its window, and the step that brings
  // it from one member to two.
  struct TCase {
    TRegistryKind Kind;
    const char* Menu;
    std::function<void()> AddSecond;  // leaves the first one current
  };
  const TCase cases[] = {
      {rkCategory, "MICategories", [&] { ASSERT_NE(AddCategory(p.Db(), "Geography"), 0); }},
      {rkTasklist, "MITasklists",
       [&] {
         // The new tasklist becomes current when it is created, so the first one is put back.
         int32_t first = CurrentTasklist;
         p.Db().CreateTasklist("Chores");
         p.Db().SetCurrentTasklist(first, false);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Menu);
    // Del on the member at position in the window the menu opens.
    auto pressDelete = [&](int32_t position) {
      // Each call opens the window afresh and closes it again, so the two deletions do not share a
      // window. A failed ASSERT in here leaves only the lambda, not the test.
      p.ClickMenu({"MISearch", c.Menu});
      TRegistryForm* form = RegistryWindow(c.Kind);
      ASSERT_NE(form, nullptr);
      form->Engine().GoToPosition(position);
      QTest::keyClick(form->MemberListBox, Qt::Key_Delete);
      QApplication::processEvents();
      form->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    auto& registry = dynamic_cast<TRegistry&>(*p.Db().GetRegistry(c.Kind));
    ASSERT_EQ(registry.SubsetCount(0), 1) << "a new collection has one";
    const int32_t only = c.Kind == rkCategory ? CurrentCategory : CurrentTasklist;
    Box.Clear();
    pressDelete(only);
    // The whole list of texts is compared, so a question shown before the refusal would fail this
    // as well.
    EXPECT_EQ(Box.Texts(), std::vector<std::string>{"Cannot delete the last member"}) << "refused without a question";
    EXPECT_EQ(Box.Errors().size(), 1u);
    EXPECT_FALSE(registry.IsMemberDeleted(only));
    EXPECT_EQ(registry.SubsetCount(0), 1);

    c.AddSecond();
    ASSERT_EQ(registry.SubsetCount(0), 2);
    int32_t other = 0;
    // Deleted records keep their numbers, so they are skipped. With members 1 and 2 and 1 the only
    // one before, the loop passes over 1, takes 2 and stops.
    for (int32_t m = 1; m <= registry.CountMemberRecords() && other == 0; ++m)
      if (m != only && !registry.IsMemberDeleted(m)) other = m;
    ASSERT_NE(other, 0);
    Box.Clear();
    // The answer is queued before the key is pressed. It is used up only if the question comes, so
    // no pending answers afterwards proves that it was asked.
    Box.Answer(mrNo, "Do you want to delete this member:");
    pressDelete(other);
    EXPECT_EQ(Box.PendingAnswers(), 0u) << "asked";
    EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
    EXPECT_FALSE(registry.IsMemberDeleted(other)) << "No keeps it";
  }
  EXPECT_TRUE(p.Close());
}

// Takes Root and Hook through the same steps: the editor's button starts a choice, the tree is
// moved to the element, and its accept button ends the choice.
TEST_F(CategoryProgram, TheRootOfACategoryIsAcceptedInTheKnowledgeTree) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.Key(Qt::Key_N, Qt::AltModifier);
  const int32_t branch = p.Window->Engine().ElementNo;
  ASSERT_GT(branch, 1);
  ASSERT_TRUE(OpenRegistryWindow(rkCategory, &p.Main));
  auto* editor = dynamic_cast<TCategoryEditorForm*>(RegistryWindow(rkCategory)->RecordEditor());
  ASSERT_NE(editor, nullptr);
  const int32_t category = editor->Engine().Position();
  TContentsForm& tree = p.Main.ContentsWindows().Contents();

  // The fields of the packed record are read by value.
  using TField = int32_t (*)(const TCategoryRecord&);
  // EXPECT_EQ takes its arguments by reference, which a packed field cannot give, so each lambda
  // returns a copy.
  const std::pair<TCategoryEditorCommand, TField> branches[] = {
      {TCategoryEditorCommand::Root, [](const TCategoryRecord& r) -> int32_t { return r.Root; }},
      {TCategoryEditorCommand::Hook, [](const TCategoryRecord& r) -> int32_t { return r.Hook; }}};
  for (auto [button, field] : branches) {
    // The click returns while the choice is still open; nothing modal blocks here, so the test can
    // go on to work in the tree.
    QTest::mouseClick(editor->Button(button), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(tree.Engine().ChoiceActive) << "the tree waits for the element";
    EXPECT_TRUE(tree.isVisible());
    tree.Engine().MakeVisible(branch, true);
    QTest::mouseClick(tree.AcceptButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(tree.Engine().ChoiceActive);
    TCategoryRecord stored{};
    int32_t position = category;
    // Read back from the registry and not from the editor, so a value merely shown in the window
    // would not pass.
    dynamic_cast<ICategoryRegistry&>(*p.Db().Registries.CategoryRegistry).GetCategory(position, stored);
    EXPECT_EQ(field(stored), branch);
  }
  EXPECT_EQ(editor->RootEdit->text().toStdString(), p.Db().GetTitleText(branch));

  // A choice still waiting when the category window closes goes with it.
  QTest::mouseClick(editor->Button(TCategoryEditorCommand::Root), Qt::LeftButton);
  ASSERT_TRUE(tree.Engine().ChoiceActive);
  // The window is closed with no element accepted, and the deferred deletion is run before the
  // tree is checked.
  RegistryWindow(rkCategory)->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(tree.Engine().ChoiceActive);
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

// Drives the modal wizard from a timer, because the menu click that opens it does not return until
// the wizard is finished. What can be seen only while it is up is kept in local flags and checked
// afterwards.
TEST_F(CategoryProgram, TheWizardMakesACategoryWithItsTasklistWhereTheTreeStands) {
  TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  const std::filesystem::path pages = testing::InstallShippedHelp();
  p.Main.Shell().Program().Settings.HelpMode = hmHtml;
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.Key(Qt::Key_N, Qt::AltModifier);
  const int32_t before = p.Window->Engine().ElementNo;
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  tree.Engine().MakeVisible(before, true);

  bool treeOnPage = false, modal = false;
  // Context object of the timers: a poll still waiting when the test ends is dropped with it and
  // never touches the locals that are gone.
  QObject alive;
  // Tries again every 10 ms until the wizard is the active modal widget, then works through its
  // pages. If the wizard never comes up, both flags stay false and the checks after the menu click
  // fail.
  std::function<void()> poll = [&] {
    auto* wizard = qobject_cast<TCatWizDlg*>(QApplication::activeModalWidget());
    if (!wizard) {
      QTimer::singleShot(10, &alive, poll);
      return;
    }
    modal = wizard->isModal();
    // Must be noted before the wizard closes, since the tree is back in its own window by then.
    treeOnPage = wizard->isAncestorOf(tree.Outline1);
    EXPECT_TRUE(wizard->CreateTasklistBox->isChecked());
    EXPECT_TRUE(wizard->Button(TCategoryWizardCommand::Help)->isEnabled());
    QTest::mouseClick(wizard->Button(TCategoryWizardCommand::Help), Qt::LeftButton);
    QTest::mouseClick(wizard->Button(TCategoryWizardCommand::Next), Qt::LeftButton);
    // Emptied first, or the typed name would be joined to any text already there.
    wizard->NameEdit->clear();
    QTest::keyClicks(wizard->NameEdit, "Astronomy");
    Screenshot(*wizard, "category-wizard");
    QTest::mouseClick(wizard->Button(TCategoryWizardCommand::Next), Qt::LeftButton);
    // Next is disabled after the second step, which marks the last page.
    EXPECT_FALSE(wizard->Button(TCategoryWizardCommand::Next)->isEnabled());
    // Ends the wizard and with it the wait in the menu click below.
    QTest::mouseClick(wizard->Button(TCategoryWizardCommand::Finish), Qt::LeftButton);
  };
  // Must be started before the menu click, which blocks.
  QTimer::singleShot(10, &alive, poll);
  p.ClickMenu({"MIEdit", "MICreateTasklist"});
  EXPECT_TRUE(modal);
  EXPECT_TRUE(treeOnPage) << "the wizard's first page holds the knowledge tree";
  EXPECT_EQ(desktop.Opened, std::vector<std::string>{(pages / "categs.htm").string()}) << "Help shows its page";
  EXPECT_TRUE(tree.isAncestorOf(tree.Outline1)) << "the tree is back in its window";
  EXPECT_FALSE(tree.Engine().WizardActive);
  // The new root is looked for directly before the element the tree stood on, as its previous
  // sibling.
  const int32_t root = p.Db().GetPrevSibling(before);
  EXPECT_EQ(p.Db().GetTitleText(root), "Astronomy");
  EXPECT_EQ(p.Db().GetCategoryName(CurrentCategory), "Astronomy");
  EXPECT_EQ(p.Db().GetCategory(root), CurrentCategory);
  // The tasklist has the category's name, as the wizard's box for making one was left checked.
  int32_t tasklist = 0;
  EXPECT_TRUE(p.Db().Registries.TasklistRegistry->FindMember("Astronomy", tasklist) && tasklist != 0);
  EXPECT_EQ(p.Window->Engine().ElementNo, root);
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

}  // namespace
}  // namespace kv::testing
