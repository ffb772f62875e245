// A reading session in the element window as a person has it: an article
// pasted, a read-point set, paragraphs extracted, a cloze made of a
// sentence of the extract, and the cloze learned.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <map>
#include <QToolButton>
#include <QtTest/QTest>

#include "collection/task_record.h"
#include "element_window/el_wind_commands.h"
#include "element_window/element_window_host.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "foundation/html_sanitizer.h"
#include "foundation/queue.h"
#include "testing/deep_pages.h"
#include "testing/memory_tasklists.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"
#include "scheduling/algorithm_services.h"

namespace kv {
namespace {

using C = TElementCommand;
using testing::ProcessEvents;

std::string ReadingSaid(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += t + " | ";
  return out;
}

class ElWindReadingFormTest : public testing::TElWindFormFixture {
 protected:
  void PressKeys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(form_.get(), key, modifiers);
    ProcessEvents();
  }
  // Chooses a component menu item through its open menus.
  void ChooseReadingItem(C command) {
    QAction* action = form_->CommandAction(command);
    ASSERT_NE(action, nullptr);
    const std::vector<QMenu*> chain = MenusHolding(command);
    for (QMenu* menu : chain) {
      menu->popup(form_->mapToGlobal(QPoint(50, 50)));
      ProcessEvents();
    }
    ASSERT_TRUE(chain.back()->actions().contains(action));
    ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
    action->trigger();
    ProcessEvents();
    for (QMenu* open : chain) open->close();
  }
  // The shown text of component n, and a passage of it selected as the
  // mouse would.
  TTextDocument& Doc(int n) { return *W().TextControl(n); }
  void SelectText(int n, const QString& first, const QString& last) {
    const QTextCursor from = Doc(n).Document().find(first), to = Doc(n).Document().find(last);
    ASSERT_FALSE(from.isNull() || to.isNull()) << Doc(n).PlainText();
    Doc(n).SetSelection(from.selectionStart(), to.selectionEnd() - from.selectionStart());
  }
  // Pastes text as a new article (the navigation bar's button) and opens
  // its page for editing; the article's number.
  int32_t PasteArticleForEditing(const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::mouseClick(form_->NavigationButton("PasteArticle"), Qt::LeftButton);
    ProcessEvents();
    const int32_t article = W().ElementNo;
    W().SetCurrentComponent(1);
    ChooseReadingItem(C::ComponentEditing);
    return article;
  }
};

TEST_F(ElWindReadingFormTest, AReadingSessionFromArticleToLearnedCloze) {
  QApplication::clipboard()->setText(
      "Tides of the Bay\n#Author: Mira Lund\n"
      "The tides of the bay rise twice a day.\n"
      "The moon pulls the sea towards it.\n"
      "The sun adds its own smaller pull.\n"
      "Spring tides come with the full moon.");
  const int32_t count = Db().GetElementCount();

  // The article button pastes the clipboard as a new topic.
  QToolButton* paste = form_->NavigationButton("PasteArticle");
  ASSERT_NE(paste, nullptr);
  ASSERT_TRUE(paste->isEnabled());
  QTest::mouseClick(paste, Qt::LeftButton);
  ProcessEvents();
  ASSERT_EQ(Db().GetElementCount(), count + 1);
  const int32_t article = W().ElementNo;
  ASSERT_EQ(W().GetType(1), ctHTML);
  const std::string text = Doc(1).PlainText();
  EXPECT_NE(text.find("The moon pulls the sea"), std::string::npos) << text;
  EXPECT_NEAR(Db().GetAFactor(article), AFactorFromTextLength(QString::fromStdString(text).size()), 0.001);
  EXPECT_EQ(Db().GetTitleText(article).rfind("Tides of the Bay", 0), 0u) << "the title comes from the text";

  // Reading the first sentence: the read-point behind it.
  W().SetCurrentComponent(1);
  ChooseReadingItem(C::ComponentEditing);
  SelectText(1, "The tides", "a day.");
  Doc(1).SetSelection(Doc(1).SelStart() + Doc(1).SelLength(), 0);
  const int readTo = Doc(1).SelStart();
  PressKeys(Qt::Key_F7, Qt::ControlModifier);
  EXPECT_EQ(int32_t{W().ComponentData->Parameters.ReadPointStart}, readTo - 1);

  // Two paragraphs become an extract (Alt+X).
  SelectText(1, "The moon pulls", "smaller pull.");
  ASSERT_TRUE(form_->CommandAction(C::RememberExtract)->isEnabled());
  ASSERT_EQ(form_->CommandAction(C::RememberExtract)->shortcut(), QKeySequence("Alt+X"));
  PressKeys(Qt::Key_X, Qt::AltModifier);
  ASSERT_EQ(W().ElementNo, article);
  const int32_t extract = Db().GetLastChild(article);
  ASSERT_NE(extract, 0);
  EXPECT_TRUE(Db().IsMemorized(extract));
  EXPECT_GT(int32_t{W().ComponentData->Parameters.ReadPointStart}, readTo) << "the read-point moved behind the extract";

  // A sentence of the extract becomes a cloze, queued for learning.
  W().GoToElement(extract);
  ASSERT_EQ(W().ElementNo, extract);
  const std::string extracted = Doc(1).PlainText();
  EXPECT_EQ(extracted.rfind("The moon pulls the sea towards it.\r\nThe sun adds its own smaller pull.", 0), 0u)
      << extracted;
  EXPECT_EQ(extracted.find("Spring"), std::string::npos);
  EXPECT_NE(extracted.find("#Author: Mira Lund"), std::string::npos) << "the reference travels with the extract";
  W().SetCurrentComponent(1);
  ChooseReadingItem(C::ComponentEditing);
  SelectText(1, "moon", "moon");
  ChooseReadingItem(C::QueueCloze);
  const int32_t cloze = Db().GetLastChild(extract);
  ASSERT_NE(cloze, 0);
  EXPECT_EQ(Db().GetReference(cloze), article) << "the cloze points to the article";
  EXPECT_TRUE(Db().PendingQueue->Contains(cloze));
  testing::Shoot(*form_, "reading_extract_marked");

  // Learning: the cloze asks with "[...]" and answers "moon".
  W().ShowElement(extract, emPresentation);
  PressKeys(Qt::Key_Return);  // Learn
  ASSERT_EQ(W().ElementNo, cloze);
  EXPECT_NE(Doc(1).PlainText().find("The [...] pulls the sea"), std::string::npos) << Doc(1).PlainText();
  PressKeys(Qt::Key_Return);  // Show Answer
  ASSERT_EQ(W().GetComponentNo(), 2);
  EXPECT_EQ(Doc(2).PlainText(), "moon");
  EXPECT_TRUE(form_->ComponentControl(2)->isVisible());
  testing::Shoot(*form_, "reading_cloze_answer");
  PressKeys(Qt::Key_4);
  PressKeys(Qt::Key_Return);  // Next Repetition
  EXPECT_EQ(StoredGrades(cloze), std::vector<int>{4});
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}


// The main window as reading reaches it: the parameters dialog and the
// subset browser.
class TReadingHost final : public IElementWindowHost {
 public:
  std::vector<int32_t> Parameters;
  std::vector<std::string> Browsed;
  TReadingHost() : previous_(ElementWindowHostSeam.Install(this)) {}
  ~TReadingHost() override { ElementWindowHostSeam.Install(previous_); }
  bool EditElementParameters(int32_t element) override {
    Parameters.push_back(element);
    return true;
  }
  void BrowseSubsetFile(const std::string& file) override { Browsed.push_back(file); }

 private:
  IElementWindowHost* previous_;
};

// A task extract joins the current tasklist and is not queued; "Locate
// extracts" from any extract lists the whole family of the article.
TEST_F(ElWindReadingFormTest, TaskExtractsJoinTheTasklistAndLocateExtractsFindsTheFamily) {
  TReadingHost host;
  testing::TMemoryContents tasklists;
  Db().CreateTasklist("Reading");
  ASSERT_NE(Db().Tasklist, nullptr);
  const int32_t article = PasteArticleForEditing("Alpha part one.\nBravo part two.\nCharlie part three.");
  SelectText(1, "Bravo", "two.");
  const int length = Doc(1).SelLength();
  ChooseReadingItem(C::TaskExtract);
  const int32_t task = Db().GetLastChild(article);
  ASSERT_NE(task, 0) << ReadingSaid(Scratch.Box.Texts());
  EXPECT_EQ(Db().GetItemInfo(task).ElementType, etTask);
  EXPECT_FALSE(Db().PendingQueue->Contains(task)) << "a task is not queued";
  EXPECT_FALSE(Db().IsMemorized(task));
  EXPECT_EQ(host.Parameters, std::vector<int32_t>{task}) << "its parameters are shown";
  int32_t number = 0, tasklist = 0;
  Db().GetTaskData(task, number, tasklist);
  ASSERT_NE(number, 0);
  TTaskRecord record{};
  Db().ReadTaskInfo(tasklist, number, record);
  EXPECT_EQ(record.Element, task);
  EXPECT_EQ(record.Value, 10);
  W().GoToElement(task);
  EXPECT_NEAR(record.Time, QString::fromStdString(Doc(1).PlainText()).size() / 1000.0, 0.0015) << length;

  // An extract of the extract, then the family from the grandchild.
  W().GoToElement(article);
  W().SetCurrentComponent(1);
  ChooseReadingItem(C::ComponentEditing);
  SelectText(1, "Alpha", "one.");
  ChooseReadingItem(C::QueueExtract);
  const int32_t first = Db().GetLastChild(article);
  W().GoToElement(first);
  W().SetCurrentComponent(1);
  ChooseReadingItem(C::ComponentEditing);
  SelectText(1, "Alpha", "part");
  ChooseReadingItem(C::QueueExtract);
  const int32_t grandchild = Db().GetLastChild(first);
  ASSERT_NE(grandchild, 0);
  W().GoToElement(grandchild);
  ChooseReadingItem(C::LocateExtracts);
  ASSERT_EQ(host.Browsed.size(), 1u);
  TQueue found(host.Browsed[0], false);
  std::vector<int32_t> family;
  for (int32_t i = 1; i <= found.Count(); ++i) family.push_back(found.GetItem(i));
  std::sort(family.begin(), family.end());
  std::vector<int32_t> expected{article, task, first, grandchild};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(family, expected);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// Reference labels marked on an HTML article: each label once in the
// document, the title also the element's, and the citation built from them.
TEST_F(ElWindReadingFormTest, ReferenceLabelsAreMarkedOnceAndCited) {
  const int32_t article =
      PasteArticleForEditing("Harbour Notes\nby Ada Brant\nPublished 1998 in Sea Weekly\nBody text\nEnd.");
  const auto mark = [&](const QString& from, const QString& to, C command) {
    SelectText(1, from, to);
    ChooseReadingItem(command);
  };
  mark("Ada", "Brant", C::MarkAuthor);
  mark("Sea", "Weekly", C::MarkSource);
  mark("1998", "1998", C::MarkDate);
  mark("Harbour", "Notes", C::MarkTitle);
  EXPECT_EQ(Db().GetTitleText(article), "Harbour Notes");
  std::string text = Doc(1).PlainText();
  EXPECT_NE(text.find("#Author: Ada Brant"), std::string::npos) << text;
  EXPECT_NE(text.find("#Source: Sea Weekly"), std::string::npos) << text;

  // A second title replaces the first label; the user takes the new title.
  Scratch.Box.Choose("N", "Which title should be used?");
  mark("Body", "text", C::MarkTitle);
  text = Doc(1).PlainText();
  EXPECT_EQ(text.find("#Title:"), text.rfind("#Title:")) << text;
  EXPECT_NE(text.find("#Title: Body text"), std::string::npos) << text;
  EXPECT_EQ(Db().GetTitleText(article), "Body text");

  Doc(1).SetSelection(Doc(1).CharacterCount(), 0);
  ChooseReadingItem(C::InsertCitation);
  text = Doc(1).PlainText();
  EXPECT_NE(text.find("Ada Brant (1998) Body text. Sea Weekly."), std::string::npos) << text;
  testing::Shoot(*form_, "reading_reference_labels");
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// The passage taken out of an HTML article stays marked in the article, in
// the extract colour (#7BE1E1), and nothing else is: the mark is stored with
// the article and shown again when it is read next.
TEST_F(ElWindReadingFormTest, AnHtmlExtractLeavesItsPassageMarkedInTheArticle) {
  const int32_t article = PasteArticleForEditing("First line stays.\nSecond line goes.\nThird line stays.");
  ASSERT_EQ(W().GetType(1), ctHTML);
  SelectText(1, "Second", "goes.");
  ChooseReadingItem(C::RememberExtract);
  const int32_t extract = Db().GetLastChild(article);
  ASSERT_NE(extract, 0);
  ASSERT_EQ(W().ElementNo, article);

  // The text of component n shown on each background other than the page's.
  const auto marked = [&](int n) {
    std::map<QRgb, std::string> texts;
    for (QTextBlock block = Doc(n).Document().begin(); block.isValid(); block = block.next())
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (format.background().style() != Qt::NoBrush)
          texts[format.background().color().rgb()] += it.fragment().text().toStdString();
      }
    return texts;
  };
  const QRgb extracted = qRgb(0x7B, 0xE1, 0xE1);
  EXPECT_EQ(marked(1), (std::map<QRgb, std::string>{{extracted, "Second line goes."}})) << "as the extract left it";
  W().GoToElement(extract);
  EXPECT_EQ(marked(1).count(extracted), 0u) << "the extract itself is not marked";
  W().GoToElement(article);
  ASSERT_EQ(W().ElementNo, article);
  EXPECT_EQ(marked(1), (std::map<QRgb, std::string>{{extracted, "Second line goes."}})) << "as stored";
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// "&HTML file" makes a new topic of the page the user picks; a cancelled
// pick makes nothing.
TEST_F(ElWindReadingFormTest, AnHtmlFileBecomesANewArticle) {
  testing::TScriptedFileDialogs files;
  TTempFolder folder;
  const std::string page = folder / "reef.htm";
  TTempFolder::Write(page, "<html><body><p>Coral reefs grow slowly.</p></body></html>");
  const int32_t count = Db().GetElementCount();
  files.CancelBrowser();
  RunElementCommand(W(), C::ImportHTMLArticle);
  EXPECT_EQ(Db().GetElementCount(), count);

  files.Accept(page);
  RunElementCommand(W(), C::ImportHTMLArticle);
  ASSERT_EQ(Db().GetElementCount(), count + 1) << ReadingSaid(Scratch.Box.Texts());
  const int32_t article = W().ElementNo;
  ASSERT_EQ(W().GetType(1), ctHTML);
  EXPECT_NE(Doc(1).PlainText().find("Coral reefs grow slowly."), std::string::npos);
  EXPECT_EQ(Db().GetTitleText(article), "Coral reefs grow slowly.");
  EXPECT_EQ(Db().GetItemInfo(article).ElementType, etTopic);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// "&HTML file" of a page nested far deeper than Qt's reader takes in time
// stores the sanitized page and shows it within the bound, every word kept.
TEST_F(ElWindReadingFormTest, ADeepHtmlFileBecomesABoundedArticle) {
  testing::TScriptedFileDialogs files;
  TTempFolder folder;
  const std::string page = folder / "deep.htm";
  TTempFolder::Write(page, "<p>Deep lists<script>steal()</script></p>" + testing::NestedLists(20000) +
                               testing::NestedTables(40));
  files.Accept(page);
  RunElementCommand(W(), C::ImportHTMLArticle);
  ASSERT_EQ(W().GetType(1), ctHTML) << ReadingSaid(Scratch.Box.Texts());
  EXPECT_LE(testing::DeepestListLevel(Doc(1).Document()), int(MaxHtmlNesting));
  EXPECT_LE(testing::DeepestTableLevel(Doc(1).Document()), int(MaxHtmlTableNesting));
  const std::string text = Doc(1).PlainText();
  for (const char* word : {"Deep lists", "w0", "w19999", "bottom", "t39"})
    EXPECT_NE(text.find(word), std::string::npos) << word;
  EXPECT_EQ(text.find("steal"), std::string::npos);
  EXPECT_EQ(Db().GetTitleText(W().ElementNo).rfind("Deep lists", 0), 0u);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

}  // namespace
}  // namespace kv
