// The running program offscreen: the knowledge tree's "Export as te&xt",
// "&Export learning" and "&Transfer branch" on the selected branch, and the
// browser's "Export &Q&&A text", "Export all texts", "&Export as text" and
// "&Transfer" over its set, each from the window's own action.
#include <QAction>
#include <QApplication>

#include "foundation/queue.h"
#include "collection/consistency_check.h"
#include "collection/database.h"
#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "exchange/qa_text_import.h"
#include "foundation/document_text.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/recording_desktop.h"

namespace kv::testing {
namespace {

namespace fs = std::filesystem;

// Runs the export and transfer commands in a started program and checks the files, or the
// collection, that come out. Each test builds the same small branch with StartWithBranch, queues
// the answers its dialogs will need, and only then triggers the window's action. The element
// numbers kept in the fixture tell which records belong in the output; River stays outside the
// branch, so that an export reaching too far shows.
class ElementExportsProgram : public MainWindow {
 protected:
  // A folder "Capitals" with two items, and an item outside it.
  void StartWithBranch(TProgram& p) {
    p.Start();
    // The ASSERT macros return from the enclosing function without a value, so this helper has to
    // be void. They end the helper, not the test that called it.
    ASSERT_TRUE(p.Db().CollectionOpen);
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
    TDatabase& db = p.Db();
    const std::string file = (Folder.Path() / "capitals.txt").string();
    TTempFolder::Write(file, "Q: Capital of France?\nA: Paris\nQ: Capital of Peru?\nA: Lima\nQ: Longest river?\nA: Nile\n");
    // The import numbers its elements upward in the order of the text: with 10 elements before,
    // France is 11, Peru 12 and River 13. A pair added or moved in the text shifts these numbers.
    const int32_t before = db.GetElementCount();
    ASSERT_TRUE(ImportQAText(db, file, true));
    France = before + 1;
    Peru = before + 2;
    River = before + 3;
    // The folder is made beside the imported items, under the parent they share. River is never
    // moved, so it remains the folder's sibling.
    Branch = db.AddNewElement(0, db.GetParent(France), etTopic, lmLastChild);
    db.PendingQueue->Add(Branch, false);  // as the tree's addition queues it
    db.SetTitleText(Branch, "Capitals");
    // Both moves append at the end, which puts France before Peru, the order the transfer test
    // expects to find again.
    ASSERT_TRUE(db.MoveElement(France, Branch, mmLastChild));
    ASSERT_TRUE(db.MoveElement(Peru, Branch, mmLastChild));
  }
  TContentsForm& TreeAt(TProgram& p, int32_t element) {
    // The tree's commands are given no element; they work on the one selected. A test therefore
    // comes through here with its branch before it triggers an action.
    p.Key(Qt::Key_C, Qt::AltModifier);
    TContentsForm& tree = p.Main.ContentsWindows().Contents();
    tree.Engine().MakeVisible(element, true);
    return tree;
  }
  // Zero until StartWithBranch fills them, and meaningful only in the collection it built: the
  // transferred branch has to be looked up anew in its target.
  int32_t France = 0, Peru = 0, River = 0, Branch = 0;
};

TEST_F(ElementExportsProgram, TheTreeExportsTheSelectedBranch) {
  TProgram p(Settings(), Bus);
  StartWithBranch(p);
  TRecordingDesktop desktop;
  TContentsForm& tree = TreeAt(p, Branch);
  QAction* asText = tree.Action(TContentsCommand::ExportText);
  ASSERT_TRUE(asText->isEnabled());
  const std::string file = (Folder.Path() / "branch.txt").string();
  // Both answers wait before the trigger, because the dialogs come up inside trigger() and the
  // finished file is read right after it.
  Files.Accept(file);
  Box.Choose("CLR", "Select text export options:");
  asText->trigger();
  const std::string text = ReadFileToString(file);
  // rfind from position 0 tests for a prefix, so the branch's own record must open the file. The
  // line end after the number keeps #14 from matching #140.
  EXPECT_EQ(text.rfind("Begin Element #" + std::to_string(Branch) + "\r\n", 0), 0u) << text.substr(0, 80);
  EXPECT_NE(text.find("Begin Element #" + std::to_string(Peru)), std::string::npos);
  EXPECT_EQ(text.find("Begin Element #" + std::to_string(River)), std::string::npos) << "outside the branch";
  // Comparing the whole list also shows that nothing else was opened, and the file only once.
  EXPECT_EQ(desktop.Opened, std::vector<std::string>{file});

  // The learning process of the branch: the header, records without
  // components, and no profile copy for a branch.
  QAction* learning = tree.Action(TContentsCommand::ExportLearning);
  ASSERT_TRUE(learning->isEnabled());
  const std::string backup = (Folder.Path() / "program" / "backup" / "capitals.txt").string();
  Files.Accept(backup);
  Box.Choose("A", "Choose learning export method?");
  learning->trigger();
  const std::string saved = ReadFileToString(backup);
  EXPECT_EQ(saved.rfind("Learning process backup for: " + p.Db().CollectionPath, 0), 0u) << saved.substr(0, 80);
  EXPECT_NE(saved.find("Begin Element #" + std::to_string(France)), std::string::npos);
  EXPECT_EQ(saved.find("Begin Element #" + std::to_string(River)), std::string::npos);
  EXPECT_EQ(saved.find("Begin Component #"), std::string::npos);
  // A profile copy would lie beside the export under the same stem: capitals.txt gives
  // capitals.LR1.
  EXPECT_FALSE(fs::exists(fs::path(backup).replace_extension(".LR1")));
  // An answer still waiting would mean that an expected dialog never came up, which the files
  // alone might not reveal.
  EXPECT_EQ(Box.PendingAnswers(), 0u);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

TEST_F(ElementExportsProgram, TheBrowserExportsItsSet) {
  TProgram p(Settings(), Bus);
  StartWithBranch(p);
  TRecordingDesktop desktop;
  p.ClickMenu({"MIView", "MIBrowseAll"});
  TBrowserForm* browser = p.Main.Browsers().Browser(bkElements);
  ASSERT_NE(browser, nullptr);
  // Brings the actions' enabled state up to date by hand, since the checks below read it directly.
  browser->RefreshCommands();
  std::string reports;
  ASSERT_TRUE(p.Db().GetReportsFolder(reports));

  // Questions and answers of every element of the set, with their numbers.
  QAction* qa = browser->Action(TBrowserCommand::ExportQAText);
  ASSERT_TRUE(qa->isEnabled());
  const std::string qaFile = (fs::path(reports) / "set.txt").string();
  Box.Choose("ftI", "Question&&Answer export options:");
  Files.Accept(qaFile);
  qa->trigger();
  // back() on an empty vector is undefined, so a file dialog that never opened has to stop the
  // test here.
  ASSERT_FALSE(Files.Requests().empty());
  EXPECT_EQ(Files.Requests().back().InitialFolder, reports);
  const std::string text = ReadFileToString(qaFile);
  // Number, question and answer are matched as one run of text, so an answer under the wrong
  // question fails too. River is expected here: the set is the whole collection, not the branch.
  for (const std::string& line : {"E: " + std::to_string(France) + "\r\nQ: Capital of France?\r\n\r\nA: Paris\r\n",
                                  "E: " + std::to_string(River) + "\r\nQ: Longest river?\r\n\r\nA: Nile\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

  // All texts of each element.
  QAction* all = browser->Action(TBrowserCommand::ExportAllTexts);
  ASSERT_TRUE(all->isEnabled());
  const std::string allFile = (fs::path(reports) / "all.txt").string();
  Box.Choose("fti", "Question&&Answer export options:");
  Files.Accept(allFile);
  all->trigger();
  ASSERT_TRUE(fs::exists(allFile));
  EXPECT_NE(ReadFileToString(allFile).find("Nile"), std::string::npos);

  // Element text: each element after its ancestors, in the reports folder
  // under "ExportBrowser".
  QAction* asText = browser->Action(TBrowserCommand::ExportText);
  ASSERT_TRUE(asText->isEnabled());
  const std::string textFile = (fs::path(reports) / "ExportBrowser.txt").string();
  Files.Accept(textFile);
  asText->trigger();
  EXPECT_EQ(Files.Requests().back().InitialFolder, reports);
  EXPECT_NE(Files.Requests().back().InitialName.find("ExportBrowser"), std::string::npos);
  const std::string elements = ReadFileToString(textFile);
  const size_t branch = elements.find("Begin Element #" + std::to_string(Branch) + "\r\n");
  const size_t peru = elements.find("Begin Element #" + std::to_string(Peru) + "\r\n");
  // Only Peru needs this check. A missing branch gives npos, the largest size_t, and then fails
  // the comparison with peru below.
  ASSERT_NE(peru, std::string::npos);
  EXPECT_LT(branch, peru) << "the parent before its child";
  // The folder is in the set itself and is also the ancestor of two other elements in it, so it
  // could be written up to three times. The search resumes one character past the first find.
  EXPECT_EQ(elements.find("Begin Element #" + std::to_string(Branch) + "\r\n", branch + 1), std::string::npos)
      << "written once";
  EXPECT_EQ(desktop.Opened.back(), textFile);
  EXPECT_EQ(Box.PendingAnswers(), 0u);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

TEST_F(ElementExportsProgram, ABranchTransferredFromTheTreeArrivesInTheOtherCollection) {
  TProgram p(Settings(), Bus);
  StartWithBranch(p);
  TDatabase& db = p.Db();
  // A copy taken before the transfer: db goes on referring to the same database object, whose
  // CollectionPath then names the target.
  const std::string source = db.CollectionPath;
  TRecordingDesktop desktop;  // the import's report is opened
  TContentsForm& tree = TreeAt(p, Branch);
  QAction* transfer = tree.Action(TContentsCommand::TransferBranch);
  ASSERT_TRUE(transfer->isEnabled());
  const std::string target = (Folder.Path() / "Geography.kno").string();
  Files.Accept(target);
  Box.Answer(mrYes, "does not exist\r\nDo you want to create it?");
  Box.Answer(mrYes, "Scope: Branch: Capitals\r\nDestination: " + target);
  Box.Answer(mrYes, "Do you want to integrate all files with the target file system?");
  transfer->trigger();
  QApplication::processEvents();  // the transfer starts once the command returned
  EXPECT_EQ(Box.PendingAnswers(), 0u);
  ASSERT_TRUE(db.CollectionOpen);
  EXPECT_NE(db.CollectionPath, source);
  // The branch arrives as the last child of element 1, with a number of the target's own.
  const int32_t capitals = db.GetLastChild(1);
  ASSERT_GT(capitals, 0);
  EXPECT_EQ(db.GetTitleText(capitals), "Capitals");
  std::vector<std::string> questions;
  for (int32_t c = db.GetFirstChild(capitals); c > 0; c = db.GetNextSibling(c)) {
    std::string q, a;
    db.GetQuestionAndAnswer(c, q, a);
    questions.push_back(q + "=" + a);
  }
  // Comparing the whole ordered list catches a lost or swapped item as well as River coming along.
  EXPECT_EQ(questions, (std::vector<std::string>{"Capital of France?=Paris", "Capital of Peru?=Lima"}));
  const auto faults = CheckCollectionConsistency(db);
  EXPECT_TRUE(faults.empty()) << JoinedLines(faults);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

}  // namespace
}  // namespace kv
