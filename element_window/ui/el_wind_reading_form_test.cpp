// A reading session in the element window as a person has it: an article
// pasted, a read-point set, paragraphs extracted, a cloze made of a
// sentence of the extract, and the cloze learned.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTextCursor>
#include <QToolButton>
#include <QtTest/QTest>

#include "element_window/el_wind_commands.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "foundation/queue.h"
#include "scheduling/algorithm_services.h"

namespace kv {
namespace {

using C = TElementCommand;
using testing::ProcessEvents;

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
    std::vector<QMenu*> chain;
    for (TCommandGroup g = CommandRow(command).Group; g != TCommandGroup::None; g = GroupRow(g).Parent)
      chain.insert(chain.begin(), form_->Menu(g));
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

}  // namespace
}  // namespace kv
