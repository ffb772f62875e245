// The main window's reading, article, registry, search, help and Esc
// commands as a person reaches them: the question of the day from the Help
// menu, the web pages and the web search, the statistics report file, the
// HTML file of "Add to tasklist", the current registry window's menu, the
// extract key and the Esc procedure.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <filesystem>
#include <set>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <vector>

#include "collection/database.h"
#include "collection/element_links.h"
#include "contents/ui/find_elements_dialog.h"
#include "foundation/path_texts.h"
#include "registries/ui/registry_form.h"
#include "shell/help_topics.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/question_dialog.h"
#include "testing/recording_desktop.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::MainWindow;
using testing::Screenshot;
using testing::TProgram;

// Reads in binary so that "\r\n" reaches the comparisons as it stands on the disk; text mode could
// turn it into "\n". A file that cannot be opened reads as an empty string, so a test that depends
// on the file being there has to check that as well.
std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tests share one pattern. Answers for the message boxes (Box) and file dialogs (Files) are
// set first, because a command asks for them while ClickMenu is still running; the effects are
// then read from the database, the window, the disk and Desktop.
class ReadingCommands : public MainWindow {
 public:
  // As a member of the fixture it is built before the test body runs and outlives the TProgram
  // that each test holds as a local. Opened keeps the addresses and files in the order they were
  // opened.
  testing::TRecordingDesktop Desktop;
};

TEST_F(ReadingCommands, QuestionOfTheDayTurnsAQuestionIntoAnItemAndKeepsTheRest) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  // The state is read while the menu is open, as a person would see it.
  p.WithMenuOpen("MIHelpMenu", [&] { EXPECT_FALSE(p.Main.Action("MITipOfTheDay")->isEnabled()) << "no tips file"; });
  const fs::path tips = GetTipsFileName();
  {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the dialog reads it. One pair is marked "Q:" and "A:", the other "q:" and "a:", so
    // both spellings have to be understood.
    std::ofstream(tips, std::ios::binary) << "Q: Capital of France?\r\nA: Paris\r\nq: Two and two?\r\na: four\r\n";
  }
  const int32_t before = p.Db().GetElementCount();
  // The second function runs while the dialog is open, inside the menu click; the assertion fails
  // if the dialog does not come.
  ASSERT_TRUE(testing::WithModalDialog<TQODDlg>([&] { p.ClickMenu({"MIHelpMenu", "MITipOfTheDay"}); },
                                                [&](TQODDlg& d) {
                                                  EXPECT_EQ(d.windowTitle(), "Question of the Day");
                                                  // Below the main window's menu bar, not over it.
                                                  const QMenuBar* bar = p.Main.menuBar();
                                                  // Both sides are global coordinates, and
                                                  // frameGeometry counts the dialog's title bar, so
                                                  // the bar too has to lie below the menus.
                                                  EXPECT_GE(d.frameGeometry().top(),
                                                            bar->mapToGlobal(QPoint(0, bar->height())).y());
                                                  EXPECT_EQ(d.Question->toPlainText(), "Capital of France?");
                                                  EXPECT_EQ(d.Answer->toPlainText(), "Paris");
                                                  Screenshot(d, "question_of_the_day");
                                                  // Remember makes the item and moves on to the next
                                                  // pair in the same dialog; the second question is
                                                  // there without a press of Next.
                                                  QTest::mouseClick(d.RememberButton, Qt::LeftButton);
                                                  EXPECT_EQ(d.Question->toPlainText(), "Two and two?");
                                                  // The user edits the answer, then closes.
                                                  d.Answer->setPlainText("4");
                                                  QTest::mouseClick(d.CloseButton, Qt::LeftButton);
                                                }));
  // The remembered pair is a memorized item of the collection.
  const int32_t item = p.Db().GetElementCount();
  // The newest element has the highest number, so the count after adding one element is also that
  // element's number. The checks below rely on this.
  ASSERT_EQ(item, before + 1);
  EXPECT_TRUE(p.Db().IsItem(item));
  EXPECT_TRUE(p.Db().IsMemorized(item));
  TElWind& w = p.Window->Engine();
  // Remember also brought the new item into the element window, so its components can be read
  // without going to it.
  ASSERT_EQ(w.ElementNo, item);
  EXPECT_EQ(w.GetComponentText(1), "Capital of France?");
  EXPECT_EQ(w.GetComponentText(2), "Paris");
  // Closing kept the shown pair, as edited, for another day.
  EXPECT_EQ(FileText(tips), "q: Two and two?\r\na: 4\r\n \r\n");
  // The last pair remembered leaves no file.
  ASSERT_TRUE(testing::WithModalDialog<TQODDlg>([&] { p.ClickMenu({"MIHelpMenu", "MITipOfTheDay"}); },
                                                [&](TQODDlg& d) { QTest::mouseClick(d.RememberButton, Qt::LeftButton); }));
  // Lets events still waiting after the dialog run before the file, the messages and the setting
  // are looked at.
  QApplication::processEvents();
  EXPECT_FALSE(fs::exists(tips));
  // The whole list is compared, so this also shows that the first visit to the dialog, with a pair
  // left over, gave no message.
  EXPECT_EQ(Box.Informations(), std::vector<std::string>{"No more questions"});
  // Running out of questions switches the setting off, though nobody touched the check box.
  EXPECT_FALSE(p.Main.Shell().Program().Settings.ShowTips);
}

// The questions shipped with the program: asked at the start, and
// "Remember" makes the item before the question leaves the set; a
// collection that can only be read keeps the question for another day.
TEST_F(ReadingCommands, ShippedQuestionsAtTheStartAndRememberOnlyWhereAnItemCanBeMade) {
  // The questions have to be in place before Start, which is what opens the dialog in this test.
  const fs::path tips = GetTipsFileName();
  // copy_file does not make missing folders.
  fs::create_directories(tips.parent_path());
  fs::copy_file(DefaultProgramFolder() / "bin" / "tips.txt", tips);
  const std::string first = "How do I add a new item to my collection?";
  TProgram p(Settings(), Bus);
  ASSERT_TRUE(p.Main.Shell().Program().Settings.ShowTips);
  // Here the trigger is Start itself: the dialog comes up before it returns.
  ASSERT_TRUE(testing::WithModalDialog<TQODDlg>([&] { p.Start(); },
                                                [&](TQODDlg& d) {
                                                  EXPECT_EQ(d.Question->toPlainText().toStdString(), first);
                                                  // Compares the first 60 characters; the expected
                                                  // text therefore breaks off inside a word.
                                                  EXPECT_EQ(d.Answer->toPlainText().left(60),
                                                            "Click Add new at the foot of the element window, or press Al");
                                                  Screenshot(d, "question_of_the_day_shipped");
                                                  // A Beginner is asked only what the menus and
                                                  // keys of the level answer.
                                                  std::set<std::string> asked;
                                                  // Each round reads the question and then presses
                                                  // Next, so the one shown at the opening is counted
                                                  // and the one after the last press is not. Twenty
                                                  // reads that give six different texts also show that
                                                  // the questions come round again.
                                                  for (int i = 0; i < 20; ++i) {
                                                    asked.insert(d.Question->toPlainText().toStdString());
                                                    QTest::mouseClick(d.NextButton, Qt::LeftButton);
                                                  }
                                                  EXPECT_EQ(asked.count("How do I start learning the repetitions of the day?"), 0u)
                                                      << "Learn > All stages (Ctrl+L): no Learn menu at this level";
                                                  // The figure depends on the shipped tips.txt and on
                                                  // the level's filter: a new question that a Beginner
                                                  // may be asked changes it.
                                                  EXPECT_EQ(asked.size(), 6u);
                                                }));
  ASSERT_TRUE(p.Db().CollectionOpen);
  // Twenty presses of Next have passed the first question, and it is still in the file: Next skips
  // a question without dropping it.
  EXPECT_NE(FileText(tips).find(first), std::string::npos) << "closing keeps the question";
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  const int32_t before = p.Db().GetElementCount();
  std::string shown;
  {
    // Lasts to the end of this block; the item made further down needs a collection that can be
    // written again.
    TAccessModeGuard readOnly(amReadOnly);
    // Sent by hand, the signal brings the menus up to date with the new access mode without
    // opening one.
    emit p.Main.Menu("MIWindow")->aboutToShow();  // the menus of a collection only read
    ASSERT_TRUE(testing::WithModalDialog<TQODDlg>([&] { p.ClickMenu({"MIHelpMenu", "MITipOfTheDay"}); },
                                                  [&](TQODDlg& d) {
                                                    shown = d.Question->toPlainText().toStdString();
                                                    QTest::mouseClick(d.RememberButton, Qt::LeftButton);
                                                    // The "remember" function returned false, so the
                                                    // dialog stays at the same pair instead of moving
                                                    // on.
                                                    EXPECT_EQ(d.Question->toPlainText().toStdString(), shown);
                                                  }));
  }
  EXPECT_EQ(p.Db().GetElementCount(), before);
  // Stops the test before element 0 of an empty list is read.
  ASSERT_EQ(Box.Informations().size(), 1u);
  // rfind with position 0 looks at the start of the text alone, so a result of 0 means "begins
  // with". The rest of the message is left open.
  EXPECT_EQ(Box.Informations()[0].rfind("The question cannot become an item", 0), 0u);
  EXPECT_NE(FileText(tips).find(shown), std::string::npos) << "the refused question is kept";
  // The access mode is back to what it was, so the menus are brought up to date once more before
  // the command is used again.
  emit p.Main.Menu("MIWindow")->aboutToShow();

  ASSERT_TRUE(testing::WithModalDialog<TQODDlg>([&] { p.ClickMenu({"MIHelpMenu", "MITipOfTheDay"}); },
                                                [&](TQODDlg& d) {
                                                  // Read anew, since this visit need not begin with
                                                  // the question that was refused.
                                                  shown = d.Question->toPlainText().toStdString();
                                                  QTest::mouseClick(d.RememberButton, Qt::LeftButton);
                                                }));
  // "before" was taken ahead of the refused attempt, so one more element in all means that the
  // refusal made none.
  ASSERT_EQ(p.Db().GetElementCount(), before + 1);
  EXPECT_EQ(p.Window->Engine().GetComponentText(1), shown);
  EXPECT_EQ(FileText(tips).find(shown), std::string::npos) << "remembered, it leaves the set";
}

// What the first question teaches a Beginner, who has no main menu, works
// where it is taught: Add new and Alt+A in the element window add an item,
// and the Ctrl+Alt+N the Article button's hint names pastes an article.
TEST_F(ReadingCommands, KeysTaughtToABeginnerWorkInTheElementWindow) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  // The level is left as Start sets it, unlike in the other tests; raising it would defeat the
  // purpose here.
  ASSERT_EQ(UserLevel, ulBeginner);
  auto* addNew = p.Window->findChild<QPushButton*>("AddNew");
  ASSERT_NE(addNew, nullptr);
  EXPECT_TRUE(addNew->isVisible());
  auto* article = p.Window->findChild<QAbstractButton*>("PasteArticle");
  ASSERT_NE(article, nullptr);
  EXPECT_NE(article->toolTip().indexOf("(Ctrl+Alt+N)"), -1);
  // Activates the window anew for each key, then sends the key to the widget that has the focus,
  // as typing would, or to the window if none has. An ASSERT in here leaves just this function;
  // the count checked after the call then shows the missing element.
  const auto inElementWindow = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    p.Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
    QWidget* to = QApplication::focusWidget();
    QTest::keyClick(to ? to : p.Window.get(), key, modifiers);
    QApplication::processEvents();
  };
  TDatabase& db = p.Db();
  // Runs along with the collection: each ++count is first the expected total and then, in
  // GetItemInfo(count), the number of the element just made.
  int32_t count = db.GetElementCount();
  QTest::mouseClick(addNew, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(db.GetElementCount(), ++count) << "Add new";
  inElementWindow(Qt::Key_A, Qt::AltModifier);
  // An ASSERT, because the next line uses count as the number of an existing element.
  ASSERT_EQ(db.GetElementCount(), ++count) << "Alt+A";
  EXPECT_EQ(db.GetItemInfo(count).ElementType, etItem);
  QApplication::clipboard()->setText("Tides rise twice a day as the moon pulls the sea");
  inElementWindow(Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_EQ(db.GetElementCount(), ++count) << "Ctrl+Alt+N";
  EXPECT_EQ(db.GetItemInfo(count).ElementType, etTopic);
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
}

TEST_F(ReadingCommands, TheWebSearchOpensInTheBrowser) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  Screenshot(p.Main, "main_window_read_toolbar");
  // The whole text is encoded: its "&" and "#" cannot add to the query.
  Box.Input("two words&lang=x #top");
  p.ClickMenu({"MIHelpMenu", "MIWeb", "MISearchWeb"});
  // The typed text follows a fixed first word. In it a space becomes %20, "&" %26, "=" %3D and "#"
  // %23, so "words&lang=x" arrives as "words%26lang%3Dx".
  EXPECT_EQ(Desktop.Opened, std::vector<std::string>{"https://www.google.com/search?q=Kelvandor%20"
                                                     "two%20words%26lang%3Dx%20%23top"});
  // Emptied so that the cancelled search is judged by itself.
  Desktop.Opened.clear();
  // A text is given along with the cancel, to show that it is the cancel that counts.
  Box.Input("anything", false);  // cancelled: nothing opens
  p.ClickMenu({"MIHelpMenu", "MIWeb", "MISearchWeb"});
  EXPECT_TRUE(Desktop.Opened.empty());
}

TEST_F(ReadingCommands, StatisticsReportIsADatedTextFileOpenedAfterwards) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  // The test itself makes no "reports" folder, yet the report is expected to appear there.
  const fs::path report = Folder.Path() / "reports" / "stats.txt";
  Files.Accept(report.string());
  p.ClickMenu({"MITools", "MIStatisticsMenu", "MIGenerateReport"});
  ASSERT_FALSE(Files.Requests().empty());
  // The suggested name has to begin with the collection's name and "_"; what follows is not
  // compared.
  EXPECT_EQ(Files.Requests().back().InitialName.rfind(p.Db().CollectionName + "_", 0), 0u)
      << Files.Requests().back().InitialName;
  ASSERT_TRUE(fs::exists(report));
  const std::string text = FileText(report);
  EXPECT_EQ(text.rfind("COLLECTION STATISTICS\r\nCollection", 0), 0u) << text;
  // The figures of the moment, though the statistics window is closed.
  EXPECT_NE(text.find("\r\nTotal            " + std::to_string(p.Db().DataRecord.TotalElements) + " el.\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(Desktop.Opened, std::vector<std::string>{report.string()});
  // The next report starts in the folder of this one; an existing file is
  // not overwritten unasked.
  Files.Accept(report.string());
  // The answer to the question about overwriting, which comes up because the first report is still
  // there.
  Box.Answer(mrNo);
  p.ClickMenu({"MITools", "MIStatisticsMenu", "MIGenerateReport"});
  // Compared as paths rather than as strings, so a different spelling of the separators makes no
  // difference.
  EXPECT_EQ(fs::path(Files.Requests().back().InitialFolder), report.parent_path());
  EXPECT_EQ(FileText(report), text);
}

TEST_F(ReadingCommands, AFailedHTMLFileTaskDeletesOnlyTheTaskItMade) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.Db().CreateTasklist("Reading");
  // The task needs a list to go to; the one just created has become the current one.
  ASSERT_NE(CurrentTasklist, 0);
  TElWind& w = p.Window->Engine();
  ASSERT_NE(w.AddElement(nkItem, false), 0);
  p.WriteQuestionAndAnswer("Kept question", "Kept answer");
  // Stores the texts in the collection, since the end of the test leaves this element and reads
  // them again.
  w.SaveComponents();
  const int32_t shown = w.ElementNo, count = p.Db().GetElementCount();
  // Reads whatever element the window shows at the time of the call, which is why the test goes
  // back to "shown" before calling it a second time.
  const auto texts = [&] {
    std::vector<std::string> out;
    for (int k = 1; k <= w.GetComponentNo(); ++k) out.push_back(w.GetComponentText(k));
    return out;
  };
  const std::vector<std::string> kept = texts();
  // Without this, two equally empty lists would pass the comparison at the end.
  ASSERT_NE(std::find(kept.begin(), kept.end(), "Kept question"), kept.end());
  // Cancelled: nothing is made and nothing goes.
  Files.CancelBrowser();
  p.ClickMenu({"MIEdit", "MIAddToTasklist", "MIHTMLFileTask"});
  EXPECT_EQ(p.Db().GetElementCount(), count);
  EXPECT_EQ(w.ElementNo, shown);
  // A file that cannot be imported: the task made for it goes again, the
  // element shown before stays.
  Files.Accept((Folder.Path() / "gone.htm").string());
  p.ClickMenu({"MIEdit", "MIAddToTasklist", "MIHTMLFileTask"});
  // Deleting does not lower the count: the element keeps its number and is marked as deleted. With
  // the count one higher, count + 1 is the number of the task made for the missing file.
  ASSERT_EQ(p.Db().GetElementCount(), count + 1);
  EXPECT_TRUE(p.Db().IsDeleted(count + 1));
  // The deletion has to go by the new task's number and must not hit the element that was on show
  // before the command.
  EXPECT_FALSE(p.Db().IsDeleted(shown));
  w.GoToElement(shown);
  EXPECT_EQ(texts(), kept);
  EXPECT_FALSE(Box.Errors().empty()) << "the failed import says so";
}

TEST_F(ReadingCommands, RegistryMenuPopsUpTheCurrentRegistryWindowsMenu) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.WithMenuOpen("MIEdit", [&] { EXPECT_FALSE(p.Main.Action("MIRegistryMenu")->isEnabled()) << "none open"; });
  ASSERT_TRUE(p.Main.Action("MITextRegistry")->isEnabled());
  p.ClickMenu({"MISearch", "MITextRegistry"});
  TRegistryForm* form = RegistryWindow(rkText);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(CurrentRegistryWindow(), form);
  // Opening the registry took the focus to its window. The command is given from the main window,
  // and must still find that registry as the current one.
  p.Activate();
  p.ClickMenu({"MIEdit", "MIMenus", "MIRegistryMenu"});
  // The menu may appear a little after the click, so the test waits for it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->PopupMenu1->isVisible(); }));
  form->PopupMenu1->close();
  // Registry windows are found through free functions, not through p, so they are closed here
  // rather than left open for later tests.
  CloseRegistryWindows();
}

TEST_F(ReadingCommands, EscClosesAnOpenSearchDialogFirstThenReachesTheElementWindow) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.ClickMenu({"MISearch", "MITextRegistry"});
  ASSERT_NE(RegistryWindow(rkText), nullptr);
  p.ClickMenu({"MISearch", "MIFindElements"});
  // Esc is pressed once the dialog is really on the screen; sooner, it could go to the element
  // window and close the registry.
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.Main.FindDialog().isVisible(); }));
  p.Key(Qt::Key_Escape, Qt::NoModifier);
  // The dialog is hidden, not destroyed, so FindDialog() can still be asked. A closed registry
  // window, by contrast, is looked up as null below.
  EXPECT_FALSE(p.Main.FindDialog().isVisible());
  EXPECT_NE(RegistryWindow(rkText), nullptr) << "the first Esc only closed the dialog";
  p.Key(Qt::Key_Escape, Qt::NoModifier);
  EXPECT_EQ(RegistryWindow(rkText), nullptr) << "the element window's Esc closes the registry windows";
}

TEST_F(ReadingCommands, ExtractKeyActsOnlyOnATextInEditing) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TElWind& w = p.Window->Engine();
  ASSERT_NE(w.AddElement(nkTopic, false), 0);
  ASSERT_TRUE(w.AddComponent(ctHTML, emEditing, 1.0));
  w.SetCurrentComponent(1);
  ASSERT_TRUE(w.SetComponentText(1, "An article worth an extract"));
  w.SetComponentState(1, emPresentation);
  // Taken after the article was added, so that further down just the extract can raise the count.
  const int32_t article = w.ElementNo, count = p.Db().GetElementCount();
  p.Key(Qt::Key_X, Qt::AltModifier);
  EXPECT_EQ(p.Db().GetElementCount(), count) << "a text in presentation gives no extract";
  EXPECT_EQ(w.ElementNo, article);
  // The menu agrees with the key: in presentation the command is disabled as well.
  EXPECT_FALSE(p.Main.Action("MIExtract")->isEnabled());
  // In editing, with the text selected, the key makes the extract.
  w.SetComponentState(1, emEditing);
  // Select all comes next and needs the article's text as the current component.
  w.SetCurrentComponent(1);
  ElementWindowSeam->RunCommand(TElementCommand::SelectAll);
  p.Key(Qt::Key_X, Qt::AltModifier);
  // The same key on the same text now adds one element; what differs is the editing state and the
  // selection.
  EXPECT_EQ(p.Db().GetElementCount(), count + 1);
}

}  // namespace
}  // namespace kv
