#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QLabel>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "collection/database.h"
#include "collection/element_state.h"
#include "contents/contents_install.h"
#include "contents/repetitions_graph_seam.h"
#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/process_menu.h"
#include "foundation/element_window_services.h"
#include "foundation/queue.h"
#include "scheduling/ui/mercy_window.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_dialogs.h"
#include "testing/widget_input.h"

namespace kv {
namespace {

// An element window that shows what it is told and deletes, memorizes and
// copies for real enough to be seen.
class TCommandedElementWindow final : public TNoElementWindow {
 public:
  explicit TCommandedElementWindow(TDatabase& db) : db_(db) {}
  std::vector<TElementCommand> Commands;
  std::string Edits;
  int32_t Current = 0;
  void GoToElement(int32_t e) override { Current = e; }
  int32_t ElementNo() override { return Current; }
  void EditFirst(char key) override { Edits += key; }
  void RunCommand(TElementCommand c) override {
    Commands.push_back(c);
    if (c == TElementCommand::DeleteElement) db_.DeleteElement(Current);
    if (c == TElementCommand::CopyQuestionAnswer) QApplication::clipboard()->setText("Q\r\nA");
  }

 private:
  TDatabase& db_;
};

class BrowserCommands : public ::testing::Test {
 protected:
  BrowserCommands() {
    EXPECT_TRUE(s_.Open());
    BrowserColumns = DefaultBrowserColumns();
    UserLevel = ulMiddle;
    for (int i = 1; i <= 3; ++i) items_.push_back(s_.AddElement(etItem, 1, "Item " + std::to_string(i)));
    windows_.OpenBrowser(bkItems, {});
    form_ = windows_.Browser(bkItems);
    EXPECT_NE(form_, nullptr);
    QApplication::setActiveWindow(form_);
    form_->StringGrid1->setFocus();
  }
  ~BrowserCommands() override {
    windows_.CloseBrowsers();
    QApplication::processEvents();
    UserLevel = level_;
    CollectionAccess = access_;
    BrowserColumns = DefaultBrowserColumns();
  }
  void Key(QKeySequence key) {
    QTest::keySequence(form_->StringGrid1, key);
    QApplication::processEvents();
  }
  // Triggers the context menu's action at the end of the path of captions
  // (submenus first).
  void Choose(std::initializer_list<const char*> path) {
    QAction* found = testing::MenuPathItem(form_->PopupMenu1, path);
    ASSERT_NE(found, nullptr) << "no menu item " << *(path.end() - 1);
    ASSERT_TRUE(found->isEnabled()) << found->text().toStdString();
    found->trigger();
  }
  void Choose(const char* submenu, const char* caption) { Choose({submenu, caption}); }
  // "&Process browser>" pops the knowledge tree's process menu up over the
  // set; the item at the end of the path is chosen there.
  void ChooseProcess(std::initializer_list<const char*> path) {
    Choose({"&Process browser>"});
    ASSERT_NE(ProgramProcessMenu(), nullptr);
    ASSERT_TRUE(ProgramProcessMenu()->isVisible());
    QAction* found = testing::MenuPathItem(ProgramProcessMenu(), path);
    ASSERT_NE(found, nullptr) << "no process item " << *(path.end() - 1);
    ASSERT_TRUE(found->isEnabled()) << found->text().toStdString();
    ProgramProcessMenu()->hide();
    found->trigger();
    QApplication::processEvents();
    QApplication::setActiveWindow(form_);
  }
  std::string SubsetFile(const char* name, const std::vector<int32_t>& elements) {
    std::string folder;
    s_.Db.GetSubsetsFolder(folder);
    std::filesystem::create_directories(folder);
    TQueue q("", false);
    for (int32_t e : elements) q.Add(e, true);
    const std::string path = folder + "/" + name;
    EXPECT_TRUE(q.SaveToFile(path));
    return path;
  }
  std::vector<int32_t> Shown(TBrowserKind kind) {
    std::vector<int32_t> out;
    if (TBrowserForm* f = windows_.Browser(kind))
      for (int32_t r = 1; r <= f->Engine().ElementCount(); ++r) out.push_back(f->Engine().ElementAtRow(r));
    return out;
  }
  std::string Cell(int row, const char* header) {
    for (int c = 0; c < BrowserColumnCount; ++c)
      if (form_->Engine().Model().Header(c) == header)
        return form_->StringGrid1->model()->index(row, c).data().toString().toStdString();
    return "?";
  }

  const TUserLevel level_ = UserLevel;
  const TAccessMode access_ = CollectionAccess;
  testing::TScratchCollection s_;
  TContentsServices contents_;
  TSeamGuard<IContentsServices> contentsGuard_{ContentsSeam, &contents_};
  TCommandedElementWindow elWind_{s_.Db};
  TSeamGuard<IElementWindowServices> elWindGuard_{ElementWindowSeam, &elWind_};
  TContentsForm tree_{s_.Db};  // its process menu serves the browser too
  TBrowserWindows windows_{s_.Db};
  std::vector<int32_t> items_;
  TBrowserForm* form_ = nullptr;
};

TEST_F(BrowserCommands, GridKeysActOnTheRowsElement) {
  ASSERT_NE(form_, nullptr);
  form_->SetCurrentRow(1);
  QApplication::processEvents();
  ASSERT_EQ(elWind_.Current, items_[1]);

  // Del deletes through the element window; the row stays and shows "...".
  Key(QKeySequence(Qt::Key_Delete));
  EXPECT_TRUE(s_.Db.IsDeleted(items_[1]));
  EXPECT_EQ(Cell(1, "Title"), "...");
  EXPECT_TRUE(form_->StringGrid1->hasFocus());
  // A deleted row is not deleted twice.
  Key(QKeySequence(Qt::Key_Delete));
  EXPECT_EQ(elWind_.Commands, std::vector<TElementCommand>{TElementCommand::DeleteElement});

  form_->SetCurrentRow(2);
  QApplication::processEvents();
  elWind_.Commands.clear();
  Key(QKeySequence(Qt::Key_M));
  Key(QKeySequence(Qt::Key_Q));
  Key(QKeySequence(Qt::Key_A));
  Key(QKeySequence(Qt::Key_E));
  EXPECT_EQ(elWind_.Edits, "QAE");
  Key(QKeySequence(Qt::CTRL | Qt::Key_C));
  EXPECT_EQ(QApplication::clipboard()->text(), "Q\r\nA");
  Key(QKeySequence(Qt::CTRL | Qt::Key_Insert));
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "#" + std::to_string(items_[2]) + "\r\nQ\r\nA");
  EXPECT_EQ(elWind_.Commands, (std::vector<TElementCommand>{TElementCommand::Memorize,
                                                            TElementCommand::CopyQuestionAnswer,
                                                            TElementCommand::CopyQuestionAnswer}));
}

TEST_F(BrowserCommands, AccessDecidesWhatTheKeysMayChange) {
  ASSERT_NE(form_, nullptr);
  form_->SetCurrentRow(0);
  QApplication::processEvents();
  struct Case {
    TAccessMode Access;
    bool Delete, Edit, Memorize;
  };
  for (const Case& c : {Case{amReadOnly, false, false, false}, Case{amLearnOnly, false, false, true},
                        Case{amFullAccess, true, true, true}}) {
    SCOPED_TRACE(static_cast<int>(c.Access));
    CollectionAccess = c.Access;
    form_->RefreshCommands();
    EXPECT_EQ(form_->Action(TBrowserCommand::DeleteElement)->isEnabled(), c.Delete);
    EXPECT_EQ(form_->Action(TBrowserCommand::EditQuestion)->isEnabled(), c.Edit);
    EXPECT_EQ(form_->Action(TBrowserCommand::Memorize)->isEnabled(), c.Memorize);
    elWind_.Commands.clear();
    elWind_.Edits.clear();
    // The engine checks again: a key that slips through changes nothing.
    form_->Engine().Run(TBrowserCommand::DeleteElement);
    form_->Engine().Run(TBrowserCommand::EditQuestion);
    EXPECT_EQ(s_.Db.IsDeleted(items_[0]), c.Delete);
    EXPECT_EQ(elWind_.Edits.empty(), !c.Edit);
  }
}

TEST_F(BrowserCommands, MenuAndToolBarComeFromTheTable) {
  ASSERT_NE(form_, nullptr);
  QStringList menu;
  for (QAction* a : form_->PopupMenu1->actions()) menu << a->text();
  EXPECT_EQ(menu, (QStringList{"&View", "&Random review", "Find current", "Return to standard browser layout",
                               "Close", "&Subset", "S&ort", "&Learn", "&Process browser>", "&Randomize",
                               "Select element", "Select all elements", "Clear selection", "Invert selection",
                               "Select browser range", "Unselect browser range", "Select element range",
                               "Unselect element range", "Unselect-Subtract", "Unselect-Intersect",
                               "&Save selection", "Save all", "&Find", "Find &next ", "Find all", "&Child",
                               "Save &pending", "Save &drill", "Save &repetitions", "Swap Q&&A", "Random test",
                               "Random learning", "Repetitions &graph", "Export as &XML", "Export &Q&&A text",
                               "Export all texts", "&Export as text", "&Transfer"}));
  // "Save pending" is the pending browser's only.
  EXPECT_FALSE(form_->Action(TBrowserCommand::SavePending)->isEnabled());
  // The repetitions graph is handed the browser's set.
  struct TRecordingGraph final : IRepetitionsGraphWindow {
    void ShowRepetitionsGraph(std::vector<int32_t> elements) override { Shown.push_back(std::move(elements)); }
    std::vector<std::vector<int32_t>> Shown;
  } graph;
  {
    TSeamGuard<IRepetitionsGraphWindow> guard(RepetitionsGraphSeam, &graph);
    form_->Action(TBrowserCommand::RepetitionsGraph)->trigger();
  }
  ASSERT_EQ(graph.Shown.size(), 1u);
  std::vector<int32_t> set;
  for (int32_t k = 1; k <= form_->Engine().ElementCount(); ++k) set.push_back(form_->Engine().ElementAtRow(k));
  EXPECT_EQ(graph.Shown[0], set);
  EXPECT_FALSE(set.empty());
  for (const char* name : {"ProcessElementsButton", "MemorizedButton", "ToolButton1", "TopicsBtn", "PostponeBtn",
                           "SaveRepsButton", "FindBtn", "RandomBtn"})
    EXPECT_NE(form_->SpeedBar->findChild<QToolButton*>(name), nullptr) << name;

  // The Synch button lets rows pass by without the element window.
  ASSERT_TRUE(form_->SynchButton->isChecked());
  QTest::mouseClick(form_->SynchButton, Qt::LeftButton);
  EXPECT_FALSE(form_->SynchButton->isChecked());
  EXPECT_FALSE(form_->Engine().Synch);
  QApplication::processEvents();
  const int32_t shown = elWind_.Current;
  const int row = form_->CurrentRow();
  QTest::keyClick(form_->StringGrid1, Qt::Key_Down);
  QApplication::processEvents();
  EXPECT_EQ(form_->CurrentRow(), row + 1);
  EXPECT_EQ(elWind_.Current, shown);

  // The View button shows the selected row anyway.
  QTest::mouseClick(form_->GoToButton, Qt::LeftButton);
  EXPECT_EQ(elWind_.Current, form_->Engine().ElementAtRow(form_->CurrentRow() + 1));
  if (const char* shot = std::getenv("KV_SHOT_BROWSER_COMMANDS")) form_->grab().save(shot);

  // Esc closes the window.
  Key(QKeySequence(Qt::Key_Escape));
  EXPECT_EQ(windows_.Browser(bkItems), nullptr);
  form_ = nullptr;
}

TEST_F(BrowserCommands, SubsetMenuCombinesTheSetWithAPickedFile) {
  ASSERT_NE(form_, nullptr);
  const int32_t a = items_[0], b = items_[1], c = items_[2];
  const int32_t d = s_.AddElement(etTopic, 1, "Topic");
  // The picked file holds the last two items, the last first, and a topic
  // the items browser lacks.
  const std::string picked = SubsetFile("picked.sub", {c, d, b});
  struct Case {
    const char* Caption;
    std::vector<int32_t> Result;
  };
  for (const Case& k : {Case{"&Add subset file", {a, b, c, d}}, Case{"Sub&tract subset file", {a}},
                        Case{"&Intersect subset file", {c, b}}}) {
    SCOPED_TRACE(k.Caption);
    windows_.OpenBrowser(bkItems, {});
    form_ = windows_.Browser(bkItems);
    ASSERT_NE(form_, nullptr);
    testing::TScriptedFileDialogs files;
    files.Accept(picked);
    Choose("&Subset", k.Caption);
    QApplication::processEvents();
    // The items browser gave way to the subset browser on the result.
    EXPECT_EQ(windows_.OpenBrowserKinds(), 1u << bkSubset);
    EXPECT_EQ(Shown(bkSubset), k.Result);
  }

  // Interspersing in the subset browser replaces its own set; the ratio is
  // asked, and nothing repeats.
  form_ = windows_.Browser(bkSubset);
  ASSERT_NE(form_, nullptr);
  s_.Box.Input("2.00");
  testing::TScriptedFileDialogs files;
  files.Accept(picked);
  Choose("&Subset", "Intersperse subset");
  QApplication::processEvents();
  EXPECT_EQ(windows_.Browser(bkSubset), form_);
  std::vector<int32_t> mixed = Shown(bkSubset);
  std::sort(mixed.begin(), mixed.end());
  EXPECT_EQ(mixed, (std::vector<int32_t>{b, c, d}));

  // Cancelling the pick or the ratio changes nothing.
  files.CancelBrowser();
  Choose("&Subset", "&Add subset file");
  files.Accept(picked);
  s_.Box.Input("", false);
  Choose("&Subset", "Intersperse subset");
  EXPECT_EQ(form_->Engine().ElementCount(), 3);
}

TEST_F(BrowserCommands, TheProcessMenuRunsOverTheSet) {
  ASSERT_NE(form_, nullptr);
  // The browser has no process menu of its own: it pops up the tree's.
  EXPECT_TRUE(form_->findChildren<QMenu*>("ProcessMenu").empty());
  EXPECT_EQ(ProgramProcessMenu(), tree_.ProcessMenu);
  QString planned;
  QTimer::singleShot(0, [&planned] {
    auto* mercy = qobject_cast<TMercyForm*>(QApplication::activeModalWidget());
    ASSERT_NE(mercy, nullptr);
    planned = mercy->ElementsToReschedule->text();
    mercy->reject();
  });
  ChooseProcess({"&Learning", "&Spread"});
  EXPECT_EQ(planned, "3");
  // An operation asks once for the whole set and changes each element.
  s_.Box.Answer(mrYes, "Do you want to dismiss all browser elements");
  ChooseProcess({"&Learning", "&Dismiss"});
  for (int32_t r = 1; r <= form_->Engine().ElementCount(); ++r)
    EXPECT_TRUE(s_.Db.IsDismissed(form_->Engine().ElementAtRow(r)));
  EXPECT_EQ(s_.Box.Informations().back(), "3 conversion(s) done");
  // Once the menu is closed it is the tree's again: its own commands are on,
  // and a choice there no longer reaches the browser.
  QAction* learn = nullptr;
  for (QAction* a : tree_.ProcessMenu->actions())
    if (a->menu() != nullptr && a->text() == "&Learning") learn = a->menu()->actions().front();
  ASSERT_NE(learn, nullptr);
  EXPECT_TRUE(learn->isEnabled());
  // Without full access the set is not processed.
  CollectionAccess = amLearnOnly;
  form_->RefreshCommands();
  EXPECT_FALSE(form_->Action(TBrowserCommand::ProcessBrowser)->isEnabled());
}

TEST_F(BrowserCommands, ProcessMenuRunsOverTheWholeSet) {
  ASSERT_NE(form_, nullptr);
  CollectionAccess = amFullAccess;
  form_->RefreshCommands();
  s_.Box.Input("77");
  s_.Box.Answer(mrYes, "Do you want to change ordinals for all browser elements");
  ChooseProcess({"&Ordinal", "Set ordinal"});
  for (int32_t e : items_) EXPECT_EQ(s_.Db.GetOrdinal(e), 77) << e;
  ASSERT_FALSE(s_.Box.Informations().empty());
  EXPECT_EQ(s_.Box.Informations().back(), "3 conversion(s) done");
  // Refused: the set stays as it is.
  s_.Box.Answer(mrNo, "Do you want to turn topic all browser elements");
  ChooseProcess({"Type", "Make &topics"});
  for (int32_t e : items_) EXPECT_TRUE(s_.Db.IsItem(e)) << e;
  // The statistics run unasked.
  s_.Box.Clear();
  Key(QKeySequence("Ctrl+Shift+B"));
  EXPECT_EQ(s_.Box.Informations().size(), 1u) << testing::JoinedLines(s_.Box.Texts());
  EXPECT_EQ(s_.Box.PendingAnswers(), 0u);
}

// Blending takes a subset file and a weight; the subset is the run's own
// and is let go whether the run goes ahead or is refused.
TEST_F(BrowserCommands, BlendOrdinalsTakeTheirPlacesFromASubsetFile) {
  ASSERT_NE(form_, nullptr);
  CollectionAccess = amFullAccess;
  form_->RefreshCommands();
  const std::string picked = SubsetFile("blend.sub", {items_[2], items_[0]});
  testing::TScriptedFileDialogs files;
  files.Accept(picked);
  s_.Box.Input("1.00");  // the subset's order alone
  s_.Box.Answer(mrYes, "Do you want to blend ordinals with a subset for all browser elements");
  ChooseProcess({"&Ordinal", "Blend ordinals"});
  EXPECT_DOUBLE_EQ(s_.Db.GetOrdinal(items_[2]), 1);
  EXPECT_DOUBLE_EQ(s_.Db.GetOrdinal(items_[0]), 2);
  EXPECT_DOUBLE_EQ(s_.Db.GetOrdinal(items_[1]), 3) << "absent: after the subset";
  EXPECT_EQ(SubsetOperation.BlendQueue, nullptr);

  files.Accept(picked);
  s_.Box.Input("0.50");
  s_.Box.Answer(mrNo, "blend ordinals");
  ChooseProcess({"&Ordinal", "Blend ordinals"});
  EXPECT_DOUBLE_EQ(s_.Db.GetOrdinal(items_[1]), 3);
  EXPECT_EQ(SubsetOperation.BlendQueue, nullptr);
  EXPECT_EQ(s_.Box.PendingAnswers(), 0u);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Find current shows the element window's element: its row is selected and
// the line at the foot says which it is, also when it was the current row;
// an element outside the set is said in an information.
TEST_F(BrowserCommands, FindCurrentSelectsTheRowAndSaysSoAlsoWhenItIsCurrent) {
  // The first row shown (the element window follows it), then another
  // element in the element window.
  form_->SetCurrentRow(0);
  QApplication::processEvents();
  elWind_.Current = form_->Engine().ElementAtRow(2);
  Choose({"Find current"});
  QApplication::processEvents();
  EXPECT_EQ(form_->StringGrid1->currentIndex().row(), 1);
  EXPECT_EQ(form_->StatusLine->text().toStdString(), "The element window's element is row 2 of 3");
  // Already current: the line says it again, after any other command.
  Choose({"Return to standard browser layout"});
  EXPECT_TRUE(form_->StatusLine->text().isEmpty());
  Choose({"Find current"});
  EXPECT_EQ(form_->StringGrid1->currentIndex().row(), 1);
  EXPECT_EQ(form_->StatusLine->text().toStdString(), "The element window's element is row 2 of 3");
  EXPECT_TRUE(form_->StatusLine->isVisible());
  if (const char* folder = std::getenv("KV_SCREENSHOTS")) form_->grab().save(QString(folder) + "/browser_find_current.png");

  elWind_.Current = 1;  // the root: not in the set of items
  s_.Box.Clear();
  Choose({"Find current"});
  EXPECT_EQ(s_.Box.Informations().size(), 1u);
}

}  // namespace
}  // namespace kv
