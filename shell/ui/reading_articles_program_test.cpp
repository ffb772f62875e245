// Incremental reading in the running program as a person does it: articles
// pasted with the element window's button and from the Edit menu's "Add to
// category" and "Add to tasklist", extracts and clozes made with the Read
// toolbar, and the element parameters dialog that a reading list's tasks
// open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "analysis/timeline.h"
#include "collection/database.h"
#include "collection/element_state.h"
#include "collection/registry_services.h"
#include "collection/task_record.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/element_pars_dialog.h"
#include "element_window/text_document.h"
#include "exchange/ui/web_page_dialogs.h"
#include "scheduling/algorithm_services.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/toolbar_dock.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::MainWindow;
using testing::TProgram;
using testing::WhenModalDialog;

class ReadingArticles : public MainWindow {
 protected:
  TElWind& W(TProgram& p) { return p.Window->Engine(); }
  // The program at the level that shows the reading buttons.
  void StartProfessional(TProgram& p) {
    p.Start();
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  }
  // An article pasted with the element window's button, its text opened for
  // editing.
  int32_t PasteArticle(TProgram& p, const QString& text) {
    QApplication::clipboard()->setText(text);
    QToolButton* paste = p.Window->NavigationButton("PasteArticle");
    EXPECT_TRUE(paste && paste->isVisible() && paste->isEnabled());
    if (!paste) return 0;
    QTest::mouseClick(paste, Qt::LeftButton);
    QApplication::processEvents();
    W(p).SetCurrentComponent(1);
    W(p).SetComponentState(1, emEditing);
    return W(p).ElementNo;
  }
  // A passage of component 1 selected as the mouse would.
  void Select(TProgram& p, const QString& first, const QString& last) {
    TTextDocument& text = *W(p).TextControl(1);
    const QTextCursor from = text.Document().find(first), to = text.Document().find(last);
    ASSERT_FALSE(from.isNull() || to.isNull()) << text.PlainText();
    text.SetSelection(from.selectionStart(), to.selectionEnd() - from.selectionStart());
  }
  // A button of the main window's Read toolbar.
  void ClickRead(TProgram& p, const char* name) {
    TToolbarDock& dock = *p.Main.Dock();
    dock.BringToFront("Read");
    QApplication::processEvents();
    auto* button = dock.Toolbar(TToolbarKind::Read)->findChild<QToolButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
  }
  TTaskRecord TaskOf(TProgram& p, int32_t element) {
    int32_t task = 0, tasklist = 0;
    p.Db().GetTaskData(element, task, tasklist);
    TTaskRecord r{};
    if (task != 0) p.Db().ReadTaskInfo(tasklist, task, r);
    return r;
  }
  // Runs the trigger and answers the element parameters dialog it opens:
  // the description typed (none: kept), then OK. False when no dialog came.
  template <class F>
  bool DescribeTask(F trigger, const char* typed, std::string& shown, std::string& value) {
    bool seen = false;
    WhenModalDialog<TElementParsDlg>([&](TElementParsDlg& d) {
      seen = true;
      EXPECT_EQ(d.Pages->currentWidget(), d.TaskPage);
      shown = d.DescriptionMemo->toPlainText().toStdString();
      value = d.ValueEdit->text().toStdString();
      if (*typed) {
        d.DescriptionMemo->selectAll();
        QTest::keyClicks(d.DescriptionMemo, typed);
      }
      testing::Screenshot(d, "reading_task_parameters");
      QTest::mouseClick(d.OkButton, Qt::LeftButton);
    });
    trigger();
    QApplication::processEvents();
    return seen;
  }
  std::string DescriptionOf(TProgram& p, int32_t element) {
    int32_t task = 0, tasklist = 0;
    p.Db().GetTaskData(element, task, tasklist);
    return task == 0 ? "(no task)" : p.Db().GetTaskDescription(tasklist, task);
  }
};

TEST_F(ReadingArticles, ExtractsAndClozesAreLearningTimeAndAClozeTakesItsCategorysItemTemplate) {
  TProgram p(Settings(), Bus);
  StartProfessional(p);
  TDatabase& db = p.Db();
  // The category applies its templates to the elements made in it.
  auto* categories = dynamic_cast<ICategoryRegistry*>(db.GetRegistry(rkCategory));
  ASSERT_NE(categories, nullptr);
  int32_t category = CurrentCategory;
  TCategoryRecord record{};
  categories->GetCategory(category, record);
  ASSERT_NE(category, 0);
  ASSERT_NE(record.ItemTemplate, 0);
  record.AutoMerge = 2;
  categories->WriteCategory(category, record);

  const int32_t article = PasteArticle(p, "The moon pulls the sea.\nThe sun pulls less.\nTides follow them.");
  ASSERT_NE(article, 0);
  ASSERT_EQ(db.GetTemplate(article), 0);
  // A queued extract: nothing else of it is learning, the extract itself is.
  Timeline = TTimeline{};
  Select(p, "The sun", "less.");
  ClickRead(p, "QueueExtract");
  const int32_t extract = db.GetLastChild(article);
  ASSERT_NE(extract, 0);
  EXPECT_TRUE(db.PendingQueue->Contains(extract));
  EXPECT_TRUE(Timeline.HasOpenBlock()) << "the extract is a moment of learning";

  Timeline = TTimeline{};
  W(p).SetCurrentComponent(1);
  W(p).SetComponentState(1, emEditing);
  Select(p, "moon", "moon");
  ClickRead(p, "QueueCloze");
  const int32_t cloze = db.GetLastChild(article);
  ASSERT_NE(cloze, extract);
  EXPECT_TRUE(Timeline.HasOpenBlock()) << "the cloze is a moment of learning";
  EXPECT_EQ(db.GetItemInfo(cloze).ElementType, etItem);
  EXPECT_EQ(db.GetTemplate(cloze), record.ItemTemplate) << "the category's item template";
  EXPECT_EQ(db.GetTemplate(article), 0) << "the article keeps its own";
  ASSERT_EQ(W(p).ElementNo, article);

  // The cloze asks with "[...]" and answers "moon" in its template's places.
  W(p).GoToElement(cloze);
  ASSERT_EQ(W(p).ElementNo, cloze);
  std::set<std::string> texts;
  for (int k = 1; k <= W(p).GetComponentNo(); ++k)
    if (TTextDocument* t = W(p).TextControl(k)) texts.insert(t->PlainText());
  EXPECT_TRUE(texts.count("moon")) << testing::JoinedLines({texts.begin(), texts.end()});
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                          [](const std::string& t) { return t.find("The [...] pulls the sea.") != std::string::npos; }))
      << testing::JoinedLines({texts.begin(), texts.end()});
  testing::Screenshot(*p.Window, "reading_cloze_with_item_template");
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}

TEST_F(ReadingArticles, ATaskExtractIsDescribedByADashUntilTheUserDescribesIt) {
  TProgram p(Settings(), Bus);
  StartProfessional(p);
  TDatabase& db = p.Db();
  const int32_t article = PasteArticle(p, "Alpha part one.\nBravo part two.\nCharlie part three.");
  p.Key(Qt::Key_C, Qt::AltModifier);  // the knowledge tree at the article
  TContents& tree = p.Main.ContentsWindows().Contents().Engine();
  ASSERT_NE(tree.FindNode(article), nullptr);
  struct {
    const char* Passage;
    const char* Typed;     // into the dialog's description
    const char* Expected;  // description and title
  } const cases[] = {{"Bravo", "", "-"}, {"Charlie", "Charlie to read", "Charlie to read"}};
  for (const auto& c : cases) {
    W(p).GoToElement(article);
    W(p).SetCurrentComponent(1);
    W(p).SetComponentState(1, emEditing);
    Select(p, c.Passage, c.Passage);
    std::string shown, value;
    EXPECT_TRUE(DescribeTask([&] { ClickRead(p, "TaskExtract"); }, c.Typed, shown, value)) << c.Passage;
    EXPECT_EQ(shown, "") << "the dialog shows no description for \"-\"";
    EXPECT_EQ(value, "10") << c.Passage;
    const int32_t task = db.GetLastChild(article);
    ASSERT_NE(task, 0);
    EXPECT_EQ(db.GetItemInfo(task).ElementType, etTask);
    EXPECT_FALSE(db.PendingQueue->Contains(task));
    EXPECT_EQ(TaskOf(p, task).Value, 10);
    EXPECT_EQ(DescriptionOf(p, task), c.Expected);
    EXPECT_EQ(db.GetTitleText(task), c.Expected);
    EXPECT_NE(tree.FindNode(task), nullptr) << "the tree shows the task under its article";
  }
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}

TEST_F(ReadingArticles, AnArticleOnTheReadingListIsATaskWorthFiveNamedByItsDescription) {
  TProgram p(Settings(), Bus);
  StartProfessional(p);
  TDatabase& db = p.Db();
  // A pasted mail of about 3000 characters: described by its sender and
  // subject, and the user keeps that.
  std::string body;
  while (body.size() < 2900) body += "The budget for the harbour grows again this year. ";
  const std::string mail = "From: Ann Lee\nTo: Reading list\nSent: Monday\nSubject: RE: Harbour budget\n\n" + body;
  QApplication::clipboard()->setText(QString::fromStdString(mail));
  std::string shown, value;
  ASSERT_TRUE(DescribeTask([&] { p.ClickMenu({"MIEdit", "MIAddToTasklist", "MIArticleTask"}); }, "", shown, value));
  const int32_t mailTask = W(p).ElementNo;
  EXPECT_EQ(shown, "Ann Lee [e-mail: Harbour budget]");
  EXPECT_EQ(value, "5");
  EXPECT_EQ(db.GetItemInfo(mailTask).ElementType, etTask);
  const TTaskRecord r = TaskOf(p, mailTask);
  EXPECT_EQ(r.Value, 5);
  const double length = QString::fromStdString(W(p).TextControl(1)->PlainText()).size();
  EXPECT_NEAR(r.Time, length / 1000, 1e-9);
  EXPECT_NEAR(r.Time, 3, 0.2);
  EXPECT_EQ(db.GetTitleText(mailTask), "Ann Lee [e-mail: Harbour budget]");

  // An article that is no mail: the description the user types names it.
  QApplication::clipboard()->setText("Tide tables of the northern coast.\nHigh water at noon.");
  ASSERT_TRUE(
      DescribeTask([&] { p.Key(Qt::Key_R, Qt::ControlModifier | Qt::AltModifier); }, "Tide tables", shown, value));
  const int32_t tides = W(p).ElementNo;
  ASSERT_NE(tides, mailTask);
  EXPECT_EQ(shown, "") << "no sender: no description";
  EXPECT_EQ(DescriptionOf(p, tides), "Tide tables");
  EXPECT_EQ(db.GetTitleText(tides), "Tide tables");
  EXPECT_EQ(TaskOf(p, tides).Value, 5);

  // "&E-mail" of "Add to tasklist": the same task, its text filtered as a
  // mail, and its title still its description.
  QApplication::clipboard()->setText("-----Original Message-----\nFrom: Bo Park\nSent: Friday\nTo: Reading list\n"
                                     "Subject: Quay repairs\nThe quay needs repairs.");
  ASSERT_TRUE(DescribeTask([&] { p.ClickMenu({"MIEdit", "MIAddToTasklist", "MIEMailTask"}); }, "", shown, value));
  const int32_t repairs = W(p).ElementNo;
  EXPECT_EQ(shown, "Bo Park [e-mail: Quay repairs]");
  EXPECT_EQ(db.GetTitleText(repairs), "Bo Park [e-mail: Quay repairs]");
  EXPECT_EQ(TaskOf(p, repairs).Value, 5);
  EXPECT_EQ(W(p).TextControl(1)->PlainText().find("Original Message"), std::string::npos);
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}

TEST_F(ReadingArticles, APastedMailIsFilteredForReadingAndNamedBySenderAndSubject) {
  TProgram p(Settings(), Bus);
  StartProfessional(p);
  TDatabase& db = p.Db();
  QApplication::clipboard()->setText(
      "Thanks, see below.\n-----Original Message-----\nFrom: Ann Lee\nSent: Monday\nTo: Reading list\n"
      "Subject: Harbour budget\nThe budget grows again.");
  p.ClickMenu({"MIEdit", "MIAddToCategory", "MIEMailCat"});
  const int32_t mail = W(p).ElementNo;
  ASSERT_NE(mail, 0);
  ASSERT_EQ(W(p).GetType(1), ctHTML);
  EXPECT_EQ(db.GetItemInfo(mail).ElementType, etTopic);
  EXPECT_EQ(db.GetTitleText(mail), "Ann Lee (Harbour budget)");
  // The mail filter took the quoting marker out of the copied header; the
  // header and the text stay.
  const std::string read = W(p).TextControl(1)->PlainText();
  EXPECT_EQ(read.find("Original Message"), std::string::npos) << read;
  for (const char* kept : {"Thanks, see below.", "From: Ann Lee", "Subject: Harbour budget", "The budget grows again."})
    EXPECT_NE(read.find(kept), std::string::npos) << kept << " in " << read;
  testing::Screenshot(*p.Window, "reading_pasted_mail");
  // Seen again tomorrow.
  const TItemInfo info = db.GetItemInfo(mail);
  EXPECT_EQ(info.LastRepetition + info.Interval, db.GetToday() + 1);
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}

TEST_F(ReadingArticles, AnHTMLFileOnTheReadingListIsNamedByTheDescriptionTheUserGives) {
  TProgram p(Settings(), Bus);
  StartProfessional(p);
  TDatabase& db = p.Db();
  const std::string page = (Folder.Path() / "reef.htm").string();
  TTempFolder::Write(page, "<html><body><p>Coral reefs grow slowly.</p></body></html>");
  struct {
    const char* Typed;
    const char* Title;
  } const cases[] = {{"Reefs to read", "Reefs to read"}, {"", "Coral reefs grow slowly."}};
  for (const auto& c : cases) {
    Files.Accept(page);
    std::string shown, value;
    ASSERT_TRUE(DescribeTask([&] { p.ClickMenu({"MIEdit", "MIAddToTasklist", "MIHTMLFileTask"}); }, c.Typed, shown,
                             value));
    const int32_t task = W(p).ElementNo;
    EXPECT_EQ(value, "1");
    EXPECT_EQ(db.GetItemInfo(task).ElementType, etTask);
    EXPECT_EQ(db.GetTitleText(task), c.Title);
  }
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}

// Ctrl+Alt+N with nothing in the clipboard: an article that says so, with
// the A-Factor of that text's length, seen again tomorrow.
TEST_F(ReadingArticles, AnEmptyClipboardStillMakesAnArticleThatSaysSo) {
  TProgram p(Settings(), Bus);
  StartProfessional(p);
  TDatabase& db = p.Db();
  QApplication::clipboard()->clear();
  const int32_t before = db.GetElementCount();
  p.Key(Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_EQ(db.GetElementCount(), before + 1);
  const int32_t article = W(p).ElementNo;
  const std::string said = "No text was found in the clipboard";
  EXPECT_EQ(W(p).TextControl(1)->PlainText(), said);
  EXPECT_NEAR(db.GetAFactor(article), AFactorFromTextLength(static_cast<int64_t>(said.size())), 0.001);
  const TItemInfo info = db.GetItemInfo(article);
  EXPECT_EQ(info.LastRepetition + info.Interval, db.GetToday() + 1);
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}

// "&URL" of "Add to category": a page handed over as HTML goes on the
// reading list as a task worth 1 that counts as 1000 characters, whatever
// its length, and is named by the description the user gives it.
TEST_F(ReadingArticles, AWebPageOnTheReadingListCountsAsAThousandCharacters) {
  TProgram p(Settings(), Bus);
  StartProfessional(p);
  TDatabase& db = p.Db();
  QApplication::clipboard()->setText("www.example.net/tides");
  std::string shown, value;
  ASSERT_TRUE(DescribeTask(
      [&] {
        WhenModalDialog<TURLDlg>([](TURLDlg& d) {
          d.DescriptionEdit->setText("Tides");
          d.OKButton->click();
        });
        p.ClickMenu({"MIEdit", "MIAddToCategory", "MIURL"});
      },
      "Tide pages", shown, value));
  const int32_t page = W(p).ElementNo;
  EXPECT_EQ(value, "1");
  EXPECT_EQ(db.GetItemInfo(page).ElementType, etTask);
  EXPECT_EQ(TaskOf(p, page).Time, 1);
  EXPECT_NEAR(db.GetAFactor(page), AFactorFromTextLength(1000), 0.001);
  EXPECT_EQ(db.GetTitleText(page), "Tide pages");
  EXPECT_EQ(DescriptionOf(p, page), "Tide pages");
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}

}  // namespace
}  // namespace kv
