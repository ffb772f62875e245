// What the element window tells a person about a command that changed
// nothing in sight: the extract, cloze and read-point made, the move that
// found nowhere to go, the new type; and the text that a first drag selects.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest/QTest>

#include "element_window/el_wind_commands.h"
#include "element_window/text_document.h"
#include "element_window/ui/el_wind_form_fixture.h"

namespace kv {
namespace {

using C = TElementCommand;
using testing::ProcessEvents;

class ElWindFeedbackFormTest : public testing::TElWindFormFixture {
 protected:
  // The element window's pop-up menus open from the level Middle up.
  ElWindFeedbackFormTest() : level_(UserLevel) { UserLevel = ulProfessional; }
  ~ElWindFeedbackFormTest() override { UserLevel = level_; }
  TUserLevel level_;
  // Chooses an item of the window's pop-up menus through its open menus.
  void Choose(C command) {
    QAction* action = form_->CommandAction(command);
    ASSERT_NE(action, nullptr);
    const std::vector<QMenu*> chain = MenusHolding(command);
    for (QMenu* menu : chain) {
      menu->popup(form_->mapToGlobal(QPoint(50, 50)));
      ProcessEvents();
    }
    ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
    action->trigger();
    ProcessEvents();
    for (QMenu* open : chain) open->close();
  }
  std::string Status() { return form_->findChild<QLabel*>("TopicStatus")->text().toStdString(); }
  TTextDocument& Doc(int n) { return *W().TextControl(n); }
  void SelectText(int n, const QString& first, const QString& last) {
    const QTextCursor from = Doc(n).Document().find(first), to = Doc(n).Document().find(last);
    ASSERT_FALSE(from.isNull() || to.isNull()) << Doc(n).PlainText();
    Doc(n).SetSelection(from.selectionStart(), to.selectionEnd() - from.selectionStart());
  }
};

TEST_F(ElWindFeedbackFormTest, ExtractsClozesAndTheReadPointSayWhatWasMade) {
  QApplication::clipboard()->setText("Alpha part one.\nBravo part two.\nCharlie part three.");
  QTest::mouseClick(form_->NavigationButton("PasteArticle"), Qt::LeftButton);
  ProcessEvents();
  const int32_t article = W().ElementNo;
  W().SetCurrentComponent(1);
  Choose(C::ComponentEditing);

  SelectText(1, "Alpha", "Alpha");
  Doc(1).SetSelection(Doc(1).SelStart() + 3, 0);
  QTest::keyClick(form_.get(), Qt::Key_F7, Qt::ControlModifier);
  ProcessEvents();
  // The caret stores the character before it: the words from there on.
  EXPECT_EQ(Status().rfind("Read-point set at \"pha part one. Bravo part two.", 0), 0u) << Status();
  EXPECT_TRUE(form_->findChild<QLabel*>("TopicStatus")->isVisible());

  SelectText(1, "Bravo", "two.");
  QTest::keyClick(form_.get(), Qt::Key_X, Qt::AltModifier);
  ProcessEvents();
  ASSERT_EQ(W().ElementNo, article);
  const int32_t extract = Db().GetLastChild(article);
  ASSERT_NE(extract, 0);
  EXPECT_EQ(Status(), "Extract #" + std::to_string(extract) + " made: " + Db().GetTitleText(extract));

  SelectText(1, "Charlie", "Charlie");
  Choose(C::QueueCloze);
  const int32_t cloze = Db().GetLastChild(article);
  ASSERT_NE(cloze, extract);
  EXPECT_EQ(Status(), "Cloze #" + std::to_string(cloze) + " made: " + Db().GetTitleText(cloze));
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

TEST_F(ElWindFeedbackFormTest, AMoveWithNowhereToGoAndATypeChangeAreNamed) {
  const int32_t first = MakeElement({{ctText, "First"}}, etItem, "First");
  const int32_t last = MakeElement({{ctText, "Last"}}, etItem, "Last");
  W().GoToElement(last);
  ASSERT_EQ(Db().GetNextInTree(last), 0);
  Choose(C::NextElement);
  EXPECT_EQ(W().ElementNo, last);
  EXPECT_EQ(Status(), "No next element: this is the last one");
  Choose(C::PreviousElement);
  EXPECT_EQ(W().ElementNo, first);

  // The element's own type is named as it is; another one once it is set.
  Choose(C::SetItem);
  EXPECT_EQ(Status(), "The element is an item already");
  Choose(C::SetTopic);
  EXPECT_EQ(Db().GetItemInfo(first).ElementType, etTopic);
  EXPECT_EQ(Status(), "The element is now a topic");
  EXPECT_TRUE(form_->CommandAction(C::SetTopic)->isChecked());
}

// A picture, then a sound: the sound is current, so that the commands of
// the current component act on it.
TEST_F(ElWindFeedbackFormTest, TheComponentJustAddedIsCurrent) {
  W().GoToElement(MakeElement({{ctText, "Words"}}));
  ASSERT_TRUE(W().AddComponent(ctImage, emDragging, 0.3));
  EXPECT_EQ(W().CurrentComponent, 2);
  ASSERT_TRUE(W().AddComponent(ctSound, emDragging, 0.3));
  EXPECT_EQ(W().CurrentComponent, 3);
  EXPECT_EQ(W().GetType(W().CurrentComponent), ctSound);
}

// The first drag over a text shown in presentation selects at once: the
// press that puts the text into editing starts the selection as well.
TEST_F(ElWindFeedbackFormTest, TheFirstDragOverATextSelects) {
  W().GoToElement(MakeElement({{ctHTML, "<p>Several words to select with one drag</p>"}}, etTopic));
  ASSERT_NE(W().GetComponentState(1), emEditing);
  QWidget* control = form_->ComponentControl(1);
  ASSERT_NE(control, nullptr);
  auto* edit = qobject_cast<QTextEdit*>(control);
  QWidget* surface = edit ? edit->viewport() : control;
  const QPoint from(6, 8), to(surface->width() - 10, 8);
  testing::SendMouse(surface, QEvent::MouseButtonPress, from, Qt::LeftButton);
  ProcessEvents();
  EXPECT_EQ(W().GetComponentState(1), emEditing);
  QWidget* now = QApplication::widgetAt(surface->mapToGlobal(from));
  ASSERT_NE(now, nullptr);
  testing::SendMouse(now, QEvent::MouseMove, now->mapFromGlobal(surface->mapToGlobal(to)), Qt::LeftButton);
  testing::SendMouse(now, QEvent::MouseButtonRelease, now->mapFromGlobal(surface->mapToGlobal(to)), Qt::NoButton);
  ProcessEvents();
  EXPECT_GT(Doc(1).SelLength(), 5) << Doc(1).SelectedText();
}

}  // namespace
}  // namespace kv
