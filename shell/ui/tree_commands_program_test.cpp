// The knowledge tree's branch, category and template commands in the
// running program, given as a person gives them: the tree's keys and its
// context menu, the registry windows' Accept, the element parameters
// dialog's category box, the task manager's "&Add task" and "Transfer
// tasklist" and the element window's Type > "Tas&k".
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <filesystem>
#include <functional>

#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "contents/tasklist_store.h"
#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/element_pars_dialog.h"
#include "contents/ui/process_menu.h"
#include "contents/ui/task_manager_form.h"
#include "element_window/el_wind.h"
#include "foundation/collection_access.h"
#include "foundation/queue.h"
#include "registries/ui/registry_form.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/recording_desktop.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_dialogs.h"
#include "testing/widget_input.h"

namespace kv::testing {
namespace {

// Clicks the item at the end of the path through the tree's context menu.
void ClickTreeMenu(TContentsForm& tree, std::initializer_list<const char*> path) {
  ASSERT_EQ(ClickMenuPath(tree.PopupMenu1, tree.Outline1->mapToGlobal(QPoint(20, 20)), path), "");
}

// Clicks the member of the title in the registry window's list, then Accept.
void AcceptMember(TRegistryForm& reg, const std::string& title) {
  QAbstractItemModel* model = reg.MemberListBox->model();
  QModelIndex row;
  for (int i = 0; i < model->rowCount() && !row.isValid(); ++i)
    if (model->index(i, 0).data().toString().toStdString() == title) row = model->index(i, 0);
  ASSERT_TRUE(row.isValid()) << title;
  reg.MemberListBox->scrollTo(row);
  QTest::mouseClick(reg.MemberListBox->viewport(), Qt::LeftButton, {}, reg.MemberListBox->visualRect(row).center());
  auto* accept = reg.findChild<QPushButton*>("AcceptButton");
  ASSERT_NE(accept, nullptr);
  ASSERT_TRUE(accept->isEnabled());
  QTest::mouseClick(accept, Qt::LeftButton);
  // The accepted member reaches the tree after Accept has returned.
  QApplication::processEvents();
  QApplication::processEvents();
}

std::vector<int32_t> SubsetFile(const std::string& file) {
  TQueue q(file, false);
  std::vector<int32_t> elements;
  for (int32_t i = 1; i <= q.Count(); ++i) elements.push_back(q.GetItem(i));
  return elements;
}

class TreeCommands : public MainWindow {
 protected:
  // A branch of a topic with two items, and a topic beside it, at the
  // Professional level; the tree shows the branch's top selected.
  void Open(TProgram& p) {
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
    p.Key(Qt::Key_N, Qt::AltModifier);
    Top = p.Window->Engine().ElementNo;
    for (int32_t* child : {&First, &Second}) {
      p.Key(Qt::Key_A, Qt::AltModifier);
      *child = p.Window->Engine().ElementNo;
      ASSERT_TRUE(p.Db().MoveElement(*child, Top, mmLastChild));
    }
    p.Key(Qt::Key_N, Qt::AltModifier);
    Beside = p.Window->Engine().ElementNo;
    Tree = &p.Main.ContentsWindows().Contents();
    Tree->Engine().RebuildAndShow(Top, true);
    Tree->show();
    Tree->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Tree));
    Tree->ShowOptions();
    Tree->Outline1->setFocus();
  }
  void Select(int32_t element) {
    Tree->Engine().MakeVisible(element, true);
    Tree->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Tree));
    Tree->ShowOptions();
    Tree->Outline1->setFocus();
  }
  std::vector<int32_t> Children(TDatabase& db, int32_t parent) {
    std::vector<int32_t> children;
    for (int32_t c = db.GetFirstChild(parent); c > 0; c = db.GetNextSibling(c)) children.push_back(c);
    return children;
  }
  int32_t Top = 0, First = 0, Second = 0, Beside = 0;
  TContentsForm* Tree = nullptr;
};

// "&Branch" (Ctrl+Enter) and "&Children" browse the branch below the
// selected element; "Save as subset" writes it to the file the user names;
// "Random test" (F11) tests it in the element window while the tree stays.
TEST_F(TreeCommands, TheBranchBrowsedSavedAndTested) {
  TProgram p(Settings(), Bus);
  Open(p);
  TDatabase& db = p.Db();
  const std::vector<int32_t> branch{First, Second};

  Screenshot(*Tree, "tree-window");
  QTest::keyClick(Tree->Outline1, Qt::Key_Return, Qt::ControlModifier);
  QApplication::processEvents();
  TBrowserForm* browser = p.Main.Browsers().Browser(bkSubset);
  ASSERT_NE(browser, nullptr) << "Ctrl+Enter opens the subset browser";
  std::vector<int32_t> shown;
  for (int32_t r = 1; r <= browser->Engine().ElementCount(); ++r) shown.push_back(browser->Engine().ElementAtRow(r));
  EXPECT_EQ(shown, branch) << "the descendants, without the selected element";
  std::string folder;
  ASSERT_TRUE(db.GetSubsetsFolder(folder));
  EXPECT_EQ(SubsetFile((std::filesystem::path(folder) / "last_branch.sub").string()), branch);
  Screenshot(*browser, "tree-branch-browser");
  p.Main.Browsers().CloseBrowsers();
  QApplication::processEvents();

  // A child of its own under the first item: "&Children" leaves it out.
  ASSERT_TRUE(db.MoveElement(Beside, First, mmLastChild));
  Select(Top);
  ClickTreeMenu(*Tree, {"&View", "&Children"});
  browser = p.Main.Browsers().Browser(bkSubset);
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->Engine().ElementCount(), 2);
  p.Main.Browsers().CloseBrowsers();
  QApplication::processEvents();

  const std::string named = (std::filesystem::path(folder) / "Lakes.sub").string();
  Files.Accept(named);
  Select(Top);
  ClickTreeMenu(*Tree, {"&Tools", "Save as subset"});
  EXPECT_EQ(SubsetFile(named), (std::vector<int32_t>{First, Beside, Second})) << "every descendant, in tree order";
  EXPECT_EQ(Box.Informations().back(),
            "The branch of " + db.ElementCaption(Top) + " (3 elements) was saved to\r\n" + named);
  // A name that cannot be written (in a folder that is not there) is
  // reported once, with the file and the cause, and no question.
  const std::string unwritable = (std::filesystem::path(folder) / "gone" / "Lakes.sub").string();
  Files.Accept(unwritable);
  Box.Clear();
  ClickTreeMenu(*Tree, {"&Tools", "Save as subset"});
  EXPECT_EQ(Box.Texts().size(), 1u) << testing::JoinedLines(Box.Texts());
  EXPECT_NE(Box.Texts().front().find("No such file or directory"), std::string::npos) << Box.Texts().front();
  ASSERT_EQ(Box.Errors().size(), 1u);
  EXPECT_EQ(Box.Errors().front().rfind("Cannot write to " + unwritable, 0), 0u) << Box.Errors().front();
  Box.Clear();

  // An element without children has nothing to browse or save: said so,
  // and nothing opens or is asked.
  Select(Second);
  for (std::initializer_list<const char*> path : {std::initializer_list<const char*>{"&View", "&Children"},
                                                  std::initializer_list<const char*>{"&View", "&Branch"},
                                                  std::initializer_list<const char*>{"&Tools", "Save as subset"}}) {
    Box.Clear();
    ClickTreeMenu(*Tree, path);
    EXPECT_EQ(Box.Informations().size(), 1u) << *(path.end() - 1);
    EXPECT_EQ(Box.Informations().front().rfind("The selected element has no children\r\n", 0), 0u);
    EXPECT_EQ(p.Main.Browsers().Browser(bkSubset), nullptr);
  }
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());

  // F11: the branch under test in the element window; the tree stays.
  Select(Top);
  QTest::keyClick(Tree->Outline1, Qt::Key_F11);
  QApplication::processEvents();
  EXPECT_EQ(p.Window->Engine().LearningMode, lnRandomTest);
  ASSERT_NE(db.LearningSet, nullptr);
  EXPECT_EQ(db.LearningSetSize, 3);
  EXPECT_TRUE(Tree->isVisible());
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}

// "Convert branch" (Ctrl+K) makes the branch a category; "Set category
// hook" and "Set category root" change where its new elements go; "To a
// &category" moves the selected branch into the category the user accepts
// in the category registry window.
TEST_F(TreeCommands, ABranchMadeACategoryAndAnElementMovedIntoIt) {
  TProgram p(Settings(), Bus);
  Open(p);
  TDatabase& db = p.Db();
  auto categoryRecord = [&](int32_t category) {
    TCategoryRecord record{};
    int32_t position = category;
    dynamic_cast<ICategoryRegistry&>(*db.Registries.CategoryRegistry).GetCategory(position, record);
    return record;
  };

  const std::string title = db.GetTitleText(Top);
  Box.Input("Lakes of Peru");
  QTest::keyClick(Tree->Outline1, Qt::Key_K, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_FALSE(Box.InputPresets().empty());
  EXPECT_EQ(Box.InputPresets().back(), title) << "the name offered is the branch's title";
  EXPECT_EQ(db.GetTitleText(Top), "Lakes of Peru") << "an untitled branch takes the name";
  int32_t lakes = 0;
  ASSERT_TRUE(db.Registries.CategoryRegistry->FindMember("Lakes of Peru", lakes));
  EXPECT_EQ(CurrentCategory, lakes) << "the new category is current";
  EXPECT_EQ(categoryRecord(lakes).Root, Top);
  EXPECT_EQ(categoryRecord(lakes).Hook, Top);
  EXPECT_EQ(db.GetCategory(Top), lakes);
  EXPECT_TRUE(db.IsDismissed(Top)) << "a category's root is a folder";

  // The hook inside the branch keeps the root; a root elsewhere takes the
  // hook with it.
  Select(Second);
  Box.Answer(mrYes, "Change hook?");
  ClickTreeMenu(*Tree, {"&Category", "Set category hook"});
  EXPECT_EQ(categoryRecord(lakes).Hook, Second);
  EXPECT_EQ(categoryRecord(lakes).Root, Top);
  Box.Answer(mrNo, "Change the root of the default Contents category?");
  Select(Beside);
  ClickTreeMenu(*Tree, {"&Category", "Set category root"});
  EXPECT_EQ(categoryRecord(lakes).Root, Top) << "No changes nothing";
  Box.Answer(mrYes, "Change the root of the default Contents category?");
  ClickTreeMenu(*Tree, {"&Category", "Set category root"});
  EXPECT_EQ(categoryRecord(lakes).Root, Beside);
  EXPECT_EQ(categoryRecord(lakes).Hook, Beside);
  ClickTreeMenu(*Tree, {"&Category", "Set category root"});
  EXPECT_EQ(Box.Informations().back(), "OK") << "the root already";

  // "To a &category": the first item goes under the category's hook.
  Select(First);
  ClickTreeMenu(*Tree, {"&Process branch", "&Move", "To a &category"});
  TRegistryForm* reg = RegistryWindow(rkCategory);
  ASSERT_NE(reg, nullptr) << "the category registry opens in link mode";
  EXPECT_TRUE(reg->Engine().Linking());
  EXPECT_EQ(reg->Engine().CurrentPosition(), lakes) << "preset to the current category";
  Screenshot(*reg, "tree-to-a-category");
  EXPECT_EQ(db.GetParent(First), Top) << "nothing moves before Accept";
  AcceptMember(*reg, "Lakes of Peru");
  EXPECT_EQ(RegistryWindow(rkCategory), nullptr);
  EXPECT_EQ(db.GetParent(First), Beside) << "the last child of the category's hook";
  EXPECT_EQ(Tree->Engine().GetSelectedElement(), Beside) << "the tree shows the hook, folded";

  // Learn-only access set while the registry window waits: Accept moves
  // nothing and says why.
  Select(Second);
  ClickTreeMenu(*Tree, {"&Process branch", "&Move", "To a &category"});
  reg = RegistryWindow(rkCategory);
  ASSERT_NE(reg, nullptr);
  {
    TAccessModeGuard learnOnly(amLearnOnly);
    AcceptMember(*reg, "Lakes of Peru");
  }
  EXPECT_EQ(db.GetParent(Second), Top);
  ASSERT_FALSE(Box.Informations().empty());
  EXPECT_NE(Box.Informations().back().find("learning only"), std::string::npos) << Box.Informations().back();
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}

// "&Apply template" and "A&dd template" over the branch: the template is
// accepted in the template registry window, then the run asks and goes;
// from a browser's process menu it runs over the browser's set.
TEST_F(TreeCommands, ATemplateChosenInItsRegistryAppliedToTheBranchAndToABrowsersSet) {
  TProgram p(Settings(), Bus);
  Open(p);
  TDatabase& db = p.Db();
  int32_t classic = 0;
  ASSERT_TRUE(db.Registries.TemplateRegistry->FindMember("Classic", classic));

  ClickTreeMenu(*Tree, {"&Process branch", "&Template", "&Apply template"});
  TRegistryForm* reg = RegistryWindow(rkTemplate);
  ASSERT_NE(reg, nullptr) << "the template registry opens in link mode";
  Screenshot(*reg, "tree-apply-template");
  Box.Answer(mrYes, "Do you want to apply a template to elements among all descendants of");
  AcceptMember(*reg, "Classic");
  for (int32_t e : {Top, First, Second}) EXPECT_EQ(db.GetTemplate(e), classic) << e;
  EXPECT_NE(db.GetTemplate(Beside), classic);
  EXPECT_EQ(Box.Informations().back(), "3 conversion(s) done");

  // A refusal changes nothing.
  int32_t article = 0;
  ASSERT_TRUE(db.Registries.TemplateRegistry->FindMember("Article", article));
  Select(Top);
  ClickTreeMenu(*Tree, {"&Process branch", "&Template", "&Apply template"});
  Box.Answer(mrNo, "Do you want to apply a template");
  AcceptMember(*RegistryWindow(rkTemplate), "Article");
  EXPECT_EQ(db.GetTemplate(First), classic);

  // Over the browser of all elements, from its own process menu.
  p.ClickMenu({"MIView", "MIBrowseAll"});
  TBrowserForm* browser = p.Main.Browsers().Browser(bkElements);
  ASSERT_NE(browser, nullptr);
  browser->RefreshCommands();
  browser->Action(TBrowserCommand::ProcessBrowser)->trigger();
  QAction* apply = MenuPathItem(ProgramProcessMenu(), {"&Template", "&Apply template"});
  ASSERT_NE(apply, nullptr);
  ASSERT_TRUE(apply->isEnabled());
  ProgramProcessMenu()->hide();
  apply->trigger();
  QApplication::processEvents();
  reg = RegistryWindow(rkTemplate);
  ASSERT_NE(reg, nullptr);
  Box.Answer(mrYes, "Do you want to apply a template to elements among all browser elements");
  AcceptMember(*reg, "Article");
  for (int32_t e : {Top, First, Second, Beside}) EXPECT_EQ(db.GetTemplate(e), article) << e;
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}

// The element parameters dialog's category box: another category moves the
// element into that category's branch when the dialog closes with OK.
TEST_F(TreeCommands, TheCategoryBoxMovesTheElementIntoTheCategorysBranch) {
  TProgram p(Settings(), Bus);
  Open(p);
  TDatabase& db = p.Db();
  // A category whose branch is the topic beside.
  Select(Beside);
  Box.Input("Rivers");
  QTest::keyClick(Tree->Outline1, Qt::Key_K, Qt::ControlModifier);
  QApplication::processEvents();
  int32_t rivers = 0;
  ASSERT_TRUE(db.Registries.CategoryRegistry->FindMember("Rivers", rivers));

  p.Window->Engine().GoToElement(First);
  WhenModalDialog<TElementParsDlg>([&](TElementParsDlg& dlg) {
    QComboBox* box = dlg.CategoryCombo;
    EXPECT_TRUE(box->isEnabled());
    const int index = box->findText("Rivers");
    ASSERT_GE(index, 0);
    box->setFocus();
    box->setCurrentIndex(index);
    emit box->activated(index);
    Screenshot(dlg, "element-parameters-category");
    // The category's own template comes with it, once the user agrees.
    Box.Answer(mrYes, "Apply category template?");
    QTest::mouseClick(dlg.OkButton, Qt::LeftButton);
  });
  p.ClickMenu({"MITools", "MIElementParameters"});
  QApplication::processEvents();
  EXPECT_EQ(db.GetParent(First), Beside);
  EXPECT_EQ(db.GetCategory(First), rivers);

  // A typed name that names no category moves nothing and says so.
  WhenModalDialog<TElementParsDlg>([&](TElementParsDlg& dlg) {
    dlg.CategoryCombo->setEditText("Oceans");
    QTest::mouseClick(dlg.OkButton, Qt::LeftButton);
  });
  p.ClickMenu({"MITools", "MIElementParameters"});
  QApplication::processEvents();
  EXPECT_EQ(db.GetParent(First), Beside);
  EXPECT_EQ(Box.Informations().back(), "Cannot find target category");
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}

class TaskCommands : public MainWindow {
 protected:
  // The tool bar's "&Add task".
  static void ClickAddTask(TTaskManagerForm& form) {
    QToolButton* button = nullptr;
    for (QToolButton* b : form.findChildren<QToolButton*>())
      if (b->defaultAction() && b->defaultAction()->text() == "&Add task") button = b;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
  }
  int32_t Tasks(TDatabase& db, int32_t tasklist) {
    const TDatabase::TOpenTasklist open = db.OpenTasklist(tasklist);
    auto* list = dynamic_cast<TTasklist*>(open.List);
    return list ? list->TaskCount() : -1;
  }
  // Runs act on the task manager that F4 opens, then closes it.
  void WithTaskManager(TProgram& p, const std::function<void(TTaskManagerForm&)>& act) {
    QApplication::processEvents();
    p.Activate();
    const bool seen = WithModalDialog<TTaskManagerForm>([&] { p.Key(Qt::Key_F4, Qt::NoModifier); },
                                                       [&](TTaskManagerForm& form) {
                                                         form.activateWindow();
                                                         EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
                                                         act(form);
                                                         form.close();
                                                       });
    EXPECT_TRUE(seen) << "F4 opens the task manager";
    QApplication::processEvents();
  }
};

// "&Add task" adds a task to the current tasklist and opens its
// parameters; OK keeps it, with the description typed, in the list; Cancel
// leaves nothing behind.
TEST_F(TaskCommands, AddTaskPutsTheNewTaskIntoTheCurrentTasklist) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TDatabase& db = p.Db();
  const int32_t tasklist = CurrentTasklist;
  ASSERT_GT(tasklist, 0);
  ASSERT_EQ(Tasks(db, tasklist), 0);
  const int32_t total = db.DataRecord.TotalElements;

  int32_t added = 0;
  WithTaskManager(p, [&](TTaskManagerForm& form) {
    WhenModalDialog<TElementParsDlg>([&](TElementParsDlg& dlg) {
      EXPECT_TRUE(dlg.TaskButton->isChecked());
      dlg.DescriptionMemo->setPlainText("Call the plumber");
      Type(dlg.ValueEdit, "20");
      Screenshot(dlg, "task-manager-add-task");
      QTest::mouseClick(dlg.OkButton, Qt::LeftButton);
    });
    ClickAddTask(form);
    QApplication::processEvents();
    ASSERT_EQ(form.Engine().Rows().size(), 1u) << "the list shows the new task";
    EXPECT_EQ(form.Engine().Rows()[0].Cell(TTaskColumn::Description), "Call the plumber");
    EXPECT_NE(form.windowTitle().toStdString().find("(1 tasks)"), std::string::npos);
    Screenshot(form, "task-manager-with-task");
    added = p.Window->Engine().ElementNo;

    // Cancelled, this time by the key in the grid: no task, no element.
    WhenModalDialog<TElementParsDlg>([](TElementParsDlg& dlg) { QTest::mouseClick(dlg.CancelButton, Qt::LeftButton); });
    // The task manager is the active window again once the parameters went.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Grid()->setFocus();
    QTest::keyClick(form.Grid(), Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(form.Engine().Rows().size(), 1u);
    EXPECT_EQ(db.DataRecord.TotalElements, total + 1) << "the key reached Add task and its element went again";
  });
  // The main window's Add a new task (Ctrl+Alt+A) adds to the same tasklist.
  WhenModalDialog<TElementParsDlg>([&](TElementParsDlg& dlg) {
    dlg.DescriptionMemo->setPlainText("Pay the rent");
    QTest::mouseClick(dlg.OkButton, Qt::LeftButton);
  });
  p.Key(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_EQ(Tasks(db, tasklist), 2) << "the main window's new task is in the current tasklist";
  EXPECT_EQ(db.GetElementType(p.Window->Engine().ElementNo), etTask);
  ASSERT_GT(added, 1);
  EXPECT_EQ(db.GetElementType(added), etTask);
  int32_t task = 0, list = 0;
  db.GetTaskData(added, task, list);
  EXPECT_EQ(list, tasklist);
  EXPECT_GT(task, 0);
  EXPECT_EQ(db.DataRecord.TotalElements, total + 2) << "no cancelled task's element stays";
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}

// "Transfer tasklist": the target is accepted in the tasklist registry
// window over the task manager; every task moves there and the emptied
// source goes. Onto itself it refuses.
TEST_F(TaskCommands, TransferTasklistMovesEveryTaskToTheTasklistAccepted) {
  TRecordingDesktop desktop;  // shows the transfer's report
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TDatabase& db = p.Db();
  const int32_t source = CurrentTasklist;
  const std::string sourceName = db.GetTasklistName(source);
  db.CreateTasklist("Errands");
  int32_t errands = CurrentTasklist;
  ASSERT_NE(errands, source);
  int32_t back = source;
  db.SetCurrentTasklist(back, true);
  // Two tasks on the source, through the element window's Type > "Tas&k".
  std::vector<int32_t> tasks;
  for (int i = 0; i < 2; ++i) {
    p.Key(Qt::Key_N, Qt::AltModifier);
    tasks.push_back(p.Window->Engine().ElementNo);
    WhenModalDialog<TElementParsDlg>([](TElementParsDlg& dlg) { QTest::mouseClick(dlg.OkButton, Qt::LeftButton); });
    Box.Answer(mrYes, "Do you want to add the element to the current tasklist?");
    QMenu* type = p.Window->Menu(TCommandGroup::ElementType);
    ASSERT_NE(type, nullptr);
    p.Window->RefreshCommands();
    QAction* task = p.Window->CommandAction(TElementCommand::SetTask);
    type->popup(p.Window->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([type] { return type->isVisible(); }));
    ASSERT_TRUE(task->isVisible() && task->isEnabled()) << "Type > Task";
    QTest::mouseMove(type, type->actionGeometry(task).center());
    QTest::mouseClick(type, Qt::LeftButton, {}, type->actionGeometry(task).center());
    QApplication::processEvents();
    EXPECT_EQ(db.GetElementType(tasks.back()), etTask);
  }
  ASSERT_EQ(Tasks(db, source), 2);

  WithTaskManager(p, [&](TTaskManagerForm& form) {
    auto transfer = [&] {
      QAction* a = form.Action(TTaskCommand::TransferTasklist);
      ASSERT_TRUE(a->isEnabled());
      a->trigger();
      QApplication::processEvents();
    };
    transfer();
    TRegistryForm* reg = RegistryWindow(rkTasklist);
    ASSERT_NE(reg, nullptr) << "the tasklist registry opens in link mode";
    EXPECT_EQ(reg->parentWidget(), &form) << "over the modal task manager";
    Screenshot(*reg, "task-manager-transfer-tasklist");
    AcceptMember(*reg, sourceName);
    EXPECT_EQ(Box.Informations().back(), "Cannot transfer tasklist onto itself\r\nTasklist: " + sourceName);
    EXPECT_EQ(Tasks(db, source), 2);

    transfer();
    reg = RegistryWindow(rkTasklist);
    ASSERT_NE(reg, nullptr);
    Box.Answer(mrYes, "Transfer tasklist?\r\nFrom: " + sourceName + "\r\nTo: Errands");
    AcceptMember(*reg, "Errands");
    EXPECT_EQ(CurrentTasklist, errands);
    EXPECT_EQ(form.Engine().Rows().size(), 2u);
    EXPECT_EQ(form.TaskCombo()->currentText(), "Errands");
  });
  EXPECT_EQ(Tasks(db, errands), 2);
  for (int32_t e : tasks) {
    int32_t task = 0, list = 0;
    db.GetTaskData(e, task, list);
    EXPECT_EQ(list, errands) << e;
  }
  EXPECT_TRUE(db.Registries.TasklistRegistry->IsMemberDeleted(source)) << "the emptied source goes";
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}


// New > Topic, View > Element, Find next and Auto-scroll each show what they
// did: a topic added and shown, the element in front, the title found, the
// switch checked and said.
TEST_F(TreeCommands, NewTopicViewElementFindNextAndAutoScrollShowWhatTheyDid) {
  TProgram p(Settings(), Bus);
  Open(p);
  TDatabase& db = p.Db();
  TElWind& w = p.Window->Engine();

  const int32_t count = db.GetElementCount();
  ClickTreeMenu(*Tree, {"&New", "Topic"});
  ASSERT_EQ(db.GetElementCount(), count + 1);
  const int32_t added = w.ElementNo;
  EXPECT_TRUE(db.IsTopic(added));
  EXPECT_EQ(db.GetParent(added), Top);
  EXPECT_EQ(Tree->Engine().GetSelectedElement(), added) << "the tree selects it";

  Select(First);
  ClickTreeMenu(*Tree, {"&View", "&Element"});
  EXPECT_EQ(w.ElementNo, First);
  EXPECT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));

  // Find next with nothing searched asks for the text, then finds it.
  db.SetTitleText(Second, "Oslo harbour");
  Tree->Engine().UpdateContentsTitles(Second, "");
  Select(Top);
  const size_t questions = Box.InputPresets().size();
  Box.Input("Oslo");
  ClickTreeMenu(*Tree, {"&Search", "Find next"});
  EXPECT_EQ(Box.InputPresets().size(), questions + 1);
  EXPECT_EQ(Tree->Engine().GetSelectedElement(), Second) << JoinedLines(Box.Informations());

  QAction* scroll = MenuPathItem(Tree->PopupMenu1, {"Customi&ze", "&Auto-scroll"});
  ASSERT_NE(scroll, nullptr);
  const bool was = scroll->isChecked();
  ClickTreeMenu(*Tree, {"Customi&ze", "&Auto-scroll"});
  EXPECT_NE(scroll->isChecked(), was);
  EXPECT_NE(Tree->DataPanel->text().indexOf("Auto-scroll"), -1);
  EXPECT_TRUE(p.Close());
}

// Learn > Selected stages > New material with pending items asks the first
// of them; Edit > Add to category > Article with nothing in the clipboard
// makes an article that says so.
TEST_F(TreeCommands, NewMaterialAsksAPendingItemAndAnArticleOfNothingSaysSo) {
  TProgram p(Settings(), Bus);
  Open(p);
  TDatabase& db = p.Db();
  TElWind& w = p.Window->Engine();
  const int32_t first = AddPendingElement(db, etItem, Top), second = AddPendingElement(db, etItem, Top);
  ASSERT_EQ(db.PendingQueue->Count(), 2);
  w.GoToElement(Beside);
  QApplication::processEvents();
  ASSERT_EQ(p.Page(), "Display");
  p.ClickMenu({"MILearn", "MISelectedStages", "MILearnNew"});
  EXPECT_TRUE(w.ElementNo == first || w.ElementNo == second) << w.ElementNo;
  EXPECT_NE(p.Page(), "Display") << "learning goes on from the bottom page";

  QApplication::clipboard()->clear();
  const int32_t count = db.GetElementCount();
  p.ClickMenu({"MIEdit", "MIAddToCategory", "MIArticleCat"});
  ASSERT_EQ(db.GetElementCount(), count + 1);
  EXPECT_EQ(w.GetComponentText(1), "No text was found in the clipboard");
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}

}  // namespace
}  // namespace kv::testing
