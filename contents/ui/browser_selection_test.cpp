#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/element_state.h"
#include "collection/set_operations.h"
#include "contents/contents_install.h"
#include "contents/search_settings.h"
#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "foundation/element_window_services.h"
#include "foundation/queue.h"
#include "foundation/ui/find_dialog.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_dialogs.h"
#include "testing/widget_input.h"

namespace kv {
namespace {

class TSelectionElementWindow final : public TNoElementWindow {
 public:
  int32_t Current = 0;
  void GoToElement(int32_t e) override { Current = e; }
  int32_t ElementNo() override { return Current; }
};

std::vector<int32_t> QueueElements(const TQueue& q) {
  std::vector<int32_t> out;
  for (int32_t i = 1; i <= q.Count(); ++i) out.push_back(q.GetItem(i));
  return out;
}

std::vector<int32_t> FileElements(const std::string& path) { return QueueElements(TQueue(path, false)); }

// A browser over a list of elements, as the search opens its results.
class BrowserSelection : public ::testing::Test {
 protected:
  BrowserSelection() {
    EXPECT_TRUE(s_.Open());
    BrowserColumns = DefaultBrowserColumns();
    UserLevel = ulMiddle;
    for (int i = 1; i <= 6; ++i) items_.push_back(s_.AddElement(etItem, 1, "Item " + std::to_string(i)));
  }
  ~BrowserSelection() override {
    SearchSettings = {};
    windows_.CloseBrowsers();
    QApplication::processEvents();
    UserLevel = level_;
    CollectionAccess = access_;
    BrowserColumns = DefaultBrowserColumns();
  }
  std::string Subsets(const std::string& name) {
    std::string folder;
    s_.Db.GetSubsetsFolder(folder);
    std::filesystem::create_directories(folder);
    return (std::filesystem::path(folder) / name).string();
  }
  std::string WriteSubset(const std::string& name, const std::vector<int32_t>& elements) {
    TQueue q("", false);
    for (int32_t e : elements) q.SetItem(q.Count() + 1, e);
    const std::string path = Subsets(name);
    EXPECT_TRUE(q.SaveToFile(path));
    return path;
  }
  TBrowserForm* OpenOver(const std::vector<int32_t>& elements) {
    windows_.BrowseSubsetFile(WriteSubset("found.sub", elements));
    TBrowserForm* form = windows_.Browser(bkSubset);
    EXPECT_NE(form, nullptr);
    if (form != nullptr) QApplication::setActiveWindow(form);
    return form;
  }
  TBrowserForm* Form() { return windows_.Browser(bkSubset); }
  void Choose(std::initializer_list<const char*> path) {
    QAction* found = testing::MenuPathItem(Form()->PopupMenu1, path);
    ASSERT_NE(found, nullptr) << "no menu item " << *(path.end() - 1);
    ASSERT_TRUE(found->isEnabled()) << found->text().toStdString();
    found->trigger();
    QApplication::processEvents();
  }
  // A menu item of a browser, chosen with its question answered Yes.
  void ChooseAnsweringYes(TBrowserForm& form, const char* item, const char* question) {
    QAction* found = testing::MenuPathItem(form.PopupMenu1, {item});
    ASSERT_NE(found, nullptr) << "no menu item " << item;
    ASSERT_TRUE(found->isEnabled()) << item;
    s_.Box.Answer(mrYes, question);
    found->trigger();
  }
  std::string Marks() {
    std::string out;
    TBrowserModel& m = Form()->Engine().Model();
    for (int r = 0; r < m.ElementCount(); ++r) out += m.Mark(r) == TRowMark::Unfilled ? "_" : RowMarkText(m.Mark(r));
    return out;
  }
  std::vector<int32_t> Rows() {
    std::vector<int32_t> out;
    for (int32_t r = 1; r <= Form()->Engine().ElementCount(); ++r) out.push_back(Form()->Engine().ElementAtRow(r));
    return out;
  }

  const TUserLevel level_ = UserLevel;
  const TAccessMode access_ = CollectionAccess;
  testing::TScratchCollection s_;
  TContentsServices contents_;
  TSeamGuard<IContentsServices> contentsGuard_{ContentsSeam, &contents_};
  TSelectionElementWindow elWind_;
  TSeamGuard<IElementWindowServices> elWindGuard_{ElementWindowSeam, &elWind_};
  TBrowserWindows windows_{s_.Db};
  std::vector<int32_t> items_;
};

TEST_F(BrowserSelection, MarksByHandByRangeAndByElementRange) {
  ASSERT_NE(OpenOver(items_), nullptr);
  Form()->Engine().SelectAll(false);
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* marks;
  };
  const int32_t third = items_[2], fifth = items_[4];
  const Case cases[] = {
      {"Ins on row 1 marks it and moves on",
       [&] {
         Form()->SetCurrentRow(0);
         QTest::keyClick(Form()->StringGrid1, Qt::Key_Insert);
       },
       "+-----"},
      {"Ins again on row 2", [&] { QTest::keyClick(Form()->StringGrid1, Qt::Key_Insert); }, "++----"},
      {"invert", [&] { Choose({"Invert selection"}); }, "--++++"},
      {"clear", [&] { Choose({"Clear selection"}); }, "------"},
      {"select rows 2-4",
       [&] {
         s_.Box.Input("2-4");
         Choose({"Select browser range"});
       },
       "-+++--"},
      {"unselect rows 3-3",
       [&] {
         s_.Box.Input("3-3");
         Choose({"Unselect browser range"});
       },
       "-+-+--"},
      {"select the elements of the third to the fifth",
       [&] {
         s_.Box.Input(std::to_string(third) + "-" + std::to_string(fifth));
         Choose({"Select element range"});
       },
       "-++++-"},
      {"a cancelled range changes nothing",
       [&] {
         s_.Box.Input("", false);
         Choose({"Unselect element range"});
       },
       "-++++-"},
      {"select all", [&] { Choose({"Select all elements"}); }, "++++++"},
  };
  for (const Case& c : cases) {
    c.act();
    QApplication::processEvents();
    EXPECT_EQ(Marks(), c.marks) << c.what;
  }
  // A click in the "Sel" cell toggles that row.
  const QRect cell = Form()->StringGrid1->visualRect(Form()->Engine().Model().index(5, 0));
  QTest::mouseClick(Form()->StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(Marks(), "+++++-");
  // Sorting clears the marks; shuffling leaves them on their rows.
  Choose({"&Randomize"});
  EXPECT_EQ(Marks(), "+++++-");
  Choose({"S&ort", "By element number"});
  EXPECT_EQ(Marks(), "------");
}

TEST_F(BrowserSelection, UnselectBySubtractingOrIntersectingASubsetFile) {
  ASSERT_NE(OpenOver(items_), nullptr);
  testing::TScriptedFileDialogs files;
  struct Case {
    const char* command;
    std::vector<int32_t> file;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"Unselect-Subtract", {items_[1], items_[3], 999}, "++++--", "+-+---"},
      {"Unselect-Intersect", {items_[5], items_[2], items_[0]}, "+++-+-", "+-+---"},
      // Nothing shared with the selection: nothing stays selected.
      {"Unselect-Intersect", {items_[5]}, "+++---", "------"},
  };
  for (const Case& c : cases) {
    TBrowserModel& m = Form()->Engine().Model();
    for (int r = 0; r < 6; ++r) m.SetMark(r, c.before[r] == '+' ? TRowMark::Selected : TRowMark::Unselected);
    files.Accept(WriteSubset("other.sub", c.file));
    Choose({c.command});
    EXPECT_EQ(Marks(), c.after) << c.command << " from " << c.before;
  }
  // A file that cannot be read is reported by name.
  files.Accept(Subsets("missing") + "/none.sub");
  Choose({"Unselect-Subtract"});
  EXPECT_EQ(Marks(), "------");
}

TEST_F(BrowserSelection, SavesTheSelectionOrTheWholeSetInRowOrder) {
  ASSERT_NE(OpenOver({items_[3], items_[0], items_[5]}), nullptr);
  Form()->Engine().Model().SetMark(0, TRowMark::Selected);
  Form()->Engine().Model().SetMark(2, TRowMark::Selected);
  testing::TScriptedFileDialogs files;
  const std::string selection = Subsets("picked.sub"), all = Subsets("all.sub");
  files.Accept(selection);
  Choose({"&Save selection"});
  EXPECT_EQ(FileElements(selection), (std::vector<int32_t>{items_[3], items_[5]}));
  EXPECT_EQ(files.Requests().back().InitialName, "Noname.sub");
  files.Accept(all);
  Choose({"Save all"});
  EXPECT_EQ(FileElements(all), (std::vector<int32_t>{items_[3], items_[0], items_[5]}));
  // An existing file is overwritten only after a Yes.
  Form()->Engine().SelectAll(false);
  files.Accept(selection);
  s_.Box.Answer(mrNo, "Overwrite?");
  Choose({"&Save selection"});
  EXPECT_EQ(FileElements(selection), (std::vector<int32_t>{items_[3], items_[5]}));
  EXPECT_EQ(s_.Box.PendingAnswers(), 0u);
}

TEST_F(BrowserSelection, FindNextGoesEitherWayAndFindAllBrowsesTheMatches) {
  const int32_t apple = s_.AddElement(etItem, 1, "Green apple");
  const int32_t pear = s_.AddElement(etItem, 1, "Pear");
  const int32_t apples = s_.AddElement(etItem, 1, "Apples and more");
  ASSERT_NE(OpenOver({items_[0], apple, pear, apples, items_[1]}), nullptr);
  Form()->SetCurrentRow(0);
  QTest::keyClick(Form()->StringGrid1, Qt::Key_F, Qt::ControlModifier);
  ASSERT_NE(Form()->FindDialog, nullptr);
  auto* text = Form()->FindDialog->findChild<QLineEdit*>();
  ASSERT_NE(text, nullptr);
  text->setText("apple");
  auto* next = Form()->FindDialog->findChild<QPushButton*>("FindNext");
  ASSERT_NE(next, nullptr);
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(Form()->CurrentRow(), 1);
  EXPECT_FALSE(Form()->FindDialog->isVisible()) << "a match closes the dialog";
  // F3: the same text, from the row after.
  QTest::keyClick(Form()->StringGrid1, Qt::Key_F3);
  EXPECT_EQ(Form()->CurrentRow(), 3);
  QTest::keyClick(Form()->StringGrid1, Qt::Key_F3);
  EXPECT_EQ(Form()->CurrentRow(), 3);
  EXPECT_EQ(s_.Box.Informations().back(), "Text not found\r\n\"apple\"");
  // Upwards from the current row.
  Form()->Engine().FindNext({"apple", 0});
  EXPECT_EQ(Form()->CurrentRow(), 1);
  // Whole words: "apple" is not in "Apples and more".
  Form()->SetCurrentRow(1);
  EXPECT_FALSE(Form()->Engine().FindNext({"apple", 1 | (1u << 11)}));
  // The text is the program's search text: before any search of a run the
  // one last used comes from search.ini, offered by Ctrl+F and sought by F3.
  SearchSettings = {};
  TSearchDefinition last;
  last.SearchText = "pear";
  ASSERT_TRUE(TSearchDefinitions(s_.Db.CollectionFile("search.ini")).Save(TSearchDefinitions::LastUsed, last));
  Form()->SetCurrentRow(0);
  QTest::keyClick(Form()->StringGrid1, Qt::Key_F3);
  EXPECT_EQ(Form()->CurrentRow(), 2);
  QTest::keyClick(Form()->StringGrid1, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(text->text(), "pear");
  // A search in the dialog becomes the program's search text.
  text->setText("Apples");
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(Form()->CurrentRow(), 3);
  EXPECT_EQ(SearchSettings.SearchText, "Apples");

  // Find all keeps the rows marked before and browses them all.
  Form()->Engine().Model().SetMark(0, TRowMark::Selected);
  Form()->Engine().FindAll({"pear", 1});
  EXPECT_EQ(Rows(), (std::vector<int32_t>{items_[0], pear}));
  // Nothing found still browses what was marked.
  Form()->Engine().Model().SetMark(1, TRowMark::Selected);
  Form()->Engine().FindAll({"banana", 1});
  EXPECT_EQ(s_.Box.Informations().back().rfind("Text not found", 0), 0u);
  EXPECT_EQ(Rows(), (std::vector<int32_t>{pear}));
}

TEST_F(BrowserSelection, ChildFilesByKind) {
  const int32_t topic = s_.AddElement(etTopic, 1, "Topic");
  const int32_t task = s_.AddElement(etTask, 1, "Task");
  const int32_t folder = s_.AddElement(etTopic, 1, "Folder");
  const int32_t inner = s_.AddElement(etItem, folder, "Inner");
  const int32_t pending = s_.AddPendingElement(etItem, 1);
  for (const int32_t e : {topic, task, folder}) s_.Db.SetItemStatus(e, esMemorized);
  s_.Db.SetItemStatus(items_[0], esDismissed);
  s_.Db.SetItemStatus(items_[1], esMemorized);
  s_.Db.SetItemStatus(inner, esMemorized);
  const int32_t gone = s_.AddElement(etItem, 1, "Gone");
  s_.Db.DeleteElement(gone);
  const std::vector<int32_t> set{items_[0], items_[1], topic, task, inner, pending, gone, items_[1]};
  ASSERT_NE(OpenOver(set), nullptr);
  TBrowser& b = Form()->Engine();
  b.BranchRoot = folder;
  struct Case {
    TBrowserKind kind;
    std::vector<int32_t> child;
  };
  const Case cases[] = {
      {bkPending, {pending}},
      {bkTopics, {topic}},
      {bkItems, {items_[0], items_[1], inner, pending}},  // the repeated row once, the deleted one not
      {bkTasks, {task}},
      {bkDismissed, {items_[0]}},
      {bkMemorized, {items_[1], topic, task, inner}},
      {bkChild9, {inner}},
      {bkChild6, {topic, task}},
      {bkSubset, {items_[1], pending}},  // rows 2 and 6 marked
  };
  const std::string file = Subsets("child.sub");
  for (const Case& c : cases) {
    b.Model().SetMark(1, TRowMark::Selected);
    b.Model().SetMark(5, TRowMark::Selected);
    ASSERT_TRUE(b.GenerateChildFile(file, c.kind)) << int(c.kind);
    EXPECT_EQ(FileElements(file), c.child) << "child kind " << int(c.kind);
    EXPECT_EQ(b.Model().Mark(1), TRowMark::Unselected) << "marks cleared";
  }
}

TEST_F(BrowserSelection, ChildMenuRefusesChildrenThatAddNothing) {
  windows_.OpenBrowser(bkItems, {});
  TBrowserForm* items = windows_.Browser(bkItems);
  ASSERT_NE(items, nullptr);
  struct Case {
    TBrowserCommand command;
    const char* refusal;
  };
  const Case cases[] = {
      {TBrowserCommand::ChildItems, "All elements are items"},
      {TBrowserCommand::ChildTopics, "No topics in non-topic browser"},
      {TBrowserCommand::ChildTasks, "No tasks in non-task browser"},
      {TBrowserCommand::ChildArticles, "No articles in an item browser"},
  };
  for (const Case& c : cases) {
    items->Action(c.command)->trigger();
    EXPECT_EQ(s_.Box.Informations().back(), c.refusal);
  }
  EXPECT_EQ(windows_.Browser(bkSubset), nullptr);
  // A child that can add something opens the subset browser; one from it
  // replaces its content.
  s_.Db.SetItemStatus(items_[2], esMemorized);
  QTest::mouseClick(items->MemorizedButton, Qt::LeftButton);
  ASSERT_NE(Form(), nullptr);
  EXPECT_EQ(Rows(), std::vector<int32_t>{items_[2]});
  Form()->Engine().SelectAll(false);
  Choose({"&Child", "&Selected"});
  EXPECT_EQ(s_.Box.Informations().back(), "No elements found") << "nothing marked: an empty child";
  EXPECT_EQ(Rows(), std::vector<int32_t>{items_[2]});
}

// A child that finds nothing says so and browses nothing: the file an
// earlier child left is neither shown as this one nor kept.
TEST_F(BrowserSelection, AChildThatFindsNothingSaysSoAndKeepsTheBrowser) {
  ASSERT_NE(OpenOver(items_), nullptr);
  const std::string earlier = Subsets("last_child.sub");
  WriteSubset("last_child.sub", {items_[3]});
  for (const char* child : {"&Outstanding", "&Sources", "Tas&ks"}) {
    s_.Box.Clear();
    Choose({"&Child", child});
    EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{"No elements found"}) << child;
    EXPECT_TRUE(s_.Box.Errors().empty()) << testing::JoinedLines(s_.Box.Errors());
    EXPECT_EQ(Rows(), items_) << child;
    EXPECT_FALSE(std::filesystem::exists(earlier)) << child;
  }
}

TEST_F(BrowserSelection, SavedQueuesReplaceTheOldWholeAndAFailedWriteKeepsThem) {
  windows_.OpenBrowser(bkPending, {});
  // The pending browser of no pending elements: fill a set by hand.
  ASSERT_NE(OpenOver({items_[4], items_[2]}), nullptr);
  // "Save pending" belongs to the pending browser.
  EXPECT_FALSE(Form()->Action(TBrowserCommand::SavePending)->isEnabled());

  s_.Db.FinalDrillQueue->Add(items_[0], false);
  s_.Box.Answer(mrYes, "Overwrite final drill queue?");
  Choose({"Save &drill"});
  EXPECT_EQ(FileElements(s_.Db.CollectionFile("info\\drill.dat")), (std::vector<int32_t>{items_[4], items_[2]}));
  EXPECT_EQ(s_.Db.FinalDrillQueue->Count(), 2);
  EXPECT_TRUE(s_.Db.DrillRandomized);

  // A write that fails (the file size limit below the set) leaves the old
  // queue in memory and on disk.
  TBrowser& b = Form()->Engine();
  for (int i = 0; i < 3000; ++i) b.Model().Items()->Elements.SetItem(b.ElementCount() + 1, items_[i % 6]);
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  s_.Box.Answer(mrYes, "Overwrite final drill queue?");
  s_.Box.Clear();
  b.SaveDrill();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  // Said once, with the cause, and no question.
  ASSERT_EQ(s_.Box.Errors().size(), 1u) << testing::JoinedLines(s_.Box.Texts());
  EXPECT_NE(s_.Box.Errors().front().find("File too large"), std::string::npos) << s_.Box.Errors().front();
  EXPECT_EQ(s_.Db.FinalDrillQueue->Count(), 2);
  EXPECT_EQ(FileElements(s_.Db.CollectionFile("info\\drill.dat")), (std::vector<int32_t>{items_[4], items_[2]}));
}

TEST_F(BrowserSelection, SearchResultsSortedSelectedSavedAndNarrowed) {
  // Results of a search, in the order found.
  std::vector<int32_t> found{items_[0], items_[1], items_[2], items_[3]};
  const int32_t intervals[] = {5, 40, 12, 3};
  for (size_t i = 0; i < found.size(); ++i) {
    TItemInfo info = s_.Db.GetItemInfo(found[i]);
    info.Status = esMemorized;
    info.Interval = static_cast<uint16_t>(intervals[i]);
    s_.Db.SetItemInfo(found[i], info);
  }
  ASSERT_NE(OpenOver(found), nullptr);
  Form()->show();
  // Sorted by interval through its header: the longest first.
  QHeaderView* header = Form()->StringGrid1->horizontalHeader();
  int intervalColumn = -1;
  for (int c = 0; c < BrowserColumnCount; ++c)
    if (Form()->Engine().Model().Header(c) == "Intrv") intervalColumn = c;
  ASSERT_GE(intervalColumn, 0);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(intervalColumn) + 5, header->height() / 2));
  QApplication::processEvents();
  EXPECT_EQ(Rows(), (std::vector<int32_t>{items_[1], items_[2], items_[0], items_[3]}));
  // The two longest selected by range and saved as a subset.
  s_.Box.Input("1-2");
  Choose({"Select browser range"});
  testing::TScriptedFileDialogs files;
  const std::string saved = Subsets("longest.sub");
  files.Accept(saved);
  Choose({"&Save selection"});
  EXPECT_EQ(FileElements(saved), (std::vector<int32_t>{items_[1], items_[2]}));
  if (const char* shot = std::getenv("KV_SHOT_BROWSER_SELECTION")) Form()->grab().save(shot);
  // A child browser of the selected rows replaces the window's set.
  s_.Box.Input("1-2");
  Choose({"Select browser range"});
  Choose({"&Child", "&Selected"});
  EXPECT_EQ(Rows(), (std::vector<int32_t>{items_[1], items_[2]}));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST_F(BrowserSelection, SwapsQuestionsWithAnswersAndTheTitleFollows) {
  // Element 1 of the set: a question, an answer, the question as its title.
  auto give = [this](int32_t element, const std::string& question, const std::string& answer) {
    TComponentData d(s_.Db.ComponentData->Database);
    d.SetPredefinedTemplate(13);
    d.SetComponentTextFromString(1, question);
    d.SetComponentTextFromString(2, answer);
    d.Modified = true;
    d.Save(element);
    d.DisposeComponents();
  };
  give(items_[0], "Capital of France?", "Paris");
  give(items_[1], "Largest planet?", "Jupiter");
  s_.Db.SetTitleText(items_[0], "Capital of France?");
  s_.Db.SetTitleText(items_[1], "Planets");
  ASSERT_NE(OpenOver({items_[0], items_[1], items_[2]}), nullptr);
  auto texts = [this](int32_t element) {
    TComponentData d(s_.Db.ComponentData->Database);
    d.LoadElement(element);
    const std::string pair = d.GetRegisteredName(1, true) + "|" + d.GetRegisteredName(2, true);
    d.DisposeComponents();
    return pair;
  };
  s_.Box.Answer(mrNo, "Are you sure you want to swap all questions with answers in the element set?");
  Choose({"Swap Q&&A"});
  EXPECT_EQ(texts(items_[0]), "Capital of France?|Paris");
  s_.Box.Answer(mrYes, "swap all questions");
  Choose({"Swap Q&&A"});
  EXPECT_EQ(texts(items_[0]), "Paris|Capital of France?");
  EXPECT_EQ(texts(items_[1]), "Jupiter|Largest planet?");
  // A title that was the question's text follows it; another title stays.
  EXPECT_EQ(s_.Db.GetTitleText(items_[0]), "Paris");
  EXPECT_EQ(s_.Db.GetTitleText(items_[1]), "Planets");
  EXPECT_EQ(s_.Box.PendingAnswers(), 0u);
}

TEST_F(BrowserSelection, SavePendingAsksAndAnEmptyDrillIsOverwrittenUnasked) {
  const int32_t p1 = s_.AddPendingElement(), p2 = s_.AddPendingElement();
  windows_.OpenBrowser(bkPending, {});
  TBrowserForm* pending = windows_.Browser(bkPending);
  ASSERT_NE(pending, nullptr);
  pending->Engine().Run(TBrowserCommand::SortByElementNumber);
  ASSERT_TRUE(pending->Action(TBrowserCommand::SavePending)->isEnabled());
  s_.Box.Answer(mrNo, "Overwrite pending queue?");
  pending->Action(TBrowserCommand::SavePending)->trigger();
  EXPECT_EQ(s_.Db.PendingQueue->GetItem(1), items_[0]) << "the queue in its order, the fixture's items first";
  s_.Box.Answer(mrYes, "Overwrite pending queue?");
  pending->Action(TBrowserCommand::SavePending)->trigger();
  EXPECT_EQ(s_.Db.PendingQueue->GetItem(1), p2) << "the largest number first, as sorted";
  EXPECT_EQ(FileElements(s_.Db.CollectionFile("info\\intact.dat")).front(), p2);
  // The drill queue is empty: no question.
  ASSERT_EQ(s_.Db.FinalDrillQueue->Count(), 0);
  pending->Action(TBrowserCommand::SaveDrill)->trigger();
  EXPECT_EQ(s_.Db.FinalDrillQueue->Count(), pending->Engine().ElementCount());
  EXPECT_EQ(s_.Box.PendingAnswers(), 0u);
  for (const std::string& text : s_.Box.Texts()) EXPECT_EQ(text.find("drill"), std::string::npos) << text;
}

// The queue changes while the pending browser is open: what Save pending
// writes keeps the elements made pending meanwhile after the browser's
// order, and leaves out those no longer pending.
TEST_F(BrowserSelection, SavePendingKeepsWhatWasMadePendingWhileTheBrowserWasOpen) {
  const int32_t p1 = s_.AddPendingElement(), p2 = s_.AddPendingElement(), p3 = s_.AddPendingElement();
  const int32_t memorized = s_.AddPendingElement();
  ASSERT_TRUE(s_.Db.CommitElement(memorized, 5, true));
  ASSERT_FALSE(s_.Db.PendingQueue->Contains(memorized));
  windows_.OpenBrowser(bkPending, {});
  TBrowserForm* pending = windows_.Browser(bkPending);
  ASSERT_NE(pending, nullptr);
  pending->Engine().Run(TBrowserCommand::SortByElementNumber);
  ASSERT_EQ(pending->Engine().ElementAtRow(1), p3);
  // A new item added, a memorized element forgotten, a pending one learned.
  const int32_t added = s_.AddPendingElement();
  s_.Db.ForgetElement(memorized, esMemorized);
  ASSERT_TRUE(s_.Db.CommitElement(p2, 5, true));
  ASSERT_EQ(s_.Db.PendingQueue->Count(), 10);
  ChooseAnsweringYes(*pending, "Save &pending", "Overwrite pending queue?");
  // The fixture's items are pending too, below p1 in the browser's order.
  std::vector<int32_t> expected{p3, p1};
  expected.insert(expected.end(), items_.rbegin(), items_.rend());
  expected.insert(expected.end(), {added, memorized});
  EXPECT_EQ(QueueElements(*s_.Db.PendingQueue), expected);
  EXPECT_EQ(FileElements(s_.Db.CollectionFile("info\\intact.dat")), expected);
  EXPECT_EQ(s_.Box.PendingAnswers(), 0u);
}

// The drill changes while the browser showing it is open: Save drill keeps
// what was added to the drill meanwhile after the browser's order, and does
// not put back what was drilled.
TEST_F(BrowserSelection, SaveDrillKeepsWhatWasAddedToTheDrillWhileTheBrowserWasOpen) {
  for (int i = 0; i < 3; ++i) s_.Db.FinalDrillQueue->Add(items_[i], false);
  windows_.OpenBrowser(bkFinalDrill, {});
  TBrowserForm* drill = windows_.Browser(bkFinalDrill);
  ASSERT_NE(drill, nullptr);
  drill->Engine().Run(TBrowserCommand::SortByElementNumber);
  ASSERT_EQ(drill->Engine().ElementAtRow(1), items_[2]);
  // Two added by the branch command that adds to the drill (one of them in
  // the drill already), one drilled.
  TQueue branch("", false);
  for (const int32_t e : {items_[4], items_[0]}) branch.SetItem(branch.Count() + 1, e);
  ProcessSubset(s_.Db, branch, boAddToDrill);
  s_.Db.FinalDrillQueue->Remove(items_[1]);
  ASSERT_EQ(s_.Db.FinalDrillQueue->Count(), 3);
  ChooseAnsweringYes(*drill, "Save &drill", "Overwrite final drill queue?");
  const std::vector<int32_t> expected{items_[2], items_[0], items_[4]};
  EXPECT_EQ(QueueElements(*s_.Db.FinalDrillQueue), expected);
  EXPECT_EQ(FileElements(s_.Db.CollectionFile("info\\drill.dat")), expected);
  EXPECT_TRUE(s_.Db.DrillRandomized) << "entering the drill keeps this order";
  EXPECT_EQ(s_.Box.PendingAnswers(), 0u);
}

// A pending element of the browser's set that the queue lost while the
// browser was open is written with the set: it would never be introduced.
TEST_F(BrowserSelection, SavePendingKeepsAPendingElementTheQueueLost) {
  windows_.OpenBrowser(bkPending, {});
  TBrowserForm* pending = windows_.Browser(bkPending);
  ASSERT_NE(pending, nullptr);
  ASSERT_EQ(pending->Engine().ElementCount(), 6);
  const int32_t lost = items_[2];
  s_.Db.PendingQueue->Remove(lost);
  ASSERT_EQ(s_.Db.GetStatus(lost), esPending);
  ChooseAnsweringYes(*pending, "Save &pending", "Overwrite pending queue?");
  EXPECT_EQ(QueueElements(*s_.Db.PendingQueue), items_);
  EXPECT_EQ(FileElements(s_.Db.CollectionFile("info\\intact.dat")), items_);
}

}  // namespace
}  // namespace kv
