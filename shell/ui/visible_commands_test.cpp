// Commands that once did nothing a person could see, fired as a person
// fires them in the running program: each acts visibly, is disabled where
// it cannot act, or says why.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <QToolTip>

#include "collection/database.h"
#include "collection/ui/repair_options_dialog.h"
#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "element_window/el_wind.h"
#include "element_window/text_document.h"
#include "element_window/ui/el_wind_form.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/status_windows.h"

namespace kv {
namespace {

using testing::MainWindow;
using testing::TProgram;

void Professional(TProgram& p) { p.ClickMenu({"MIFile", "MILevel", "ActProfessional"}); }

std::string Status(TProgram& p) {
  return p.Window->findChild<QLabel*>("TopicStatus")->text().toStdString();
}

// Edit > Next component (Ctrl+T) on an element none of whose components is
// current yet: the first one is edited.
TEST_F(MainWindow, NextComponentKeyStartsAtTheFirstComponent) {
  TProgram p(Settings(), Bus);
  p.Start();
  Professional(p);
  TElWind& w = p.Window->Engine();
  const int32_t item = w.AddElement(nkItem, false);
  ASSERT_NE(item, 0);
  p.WriteQuestionAndAnswer("Capital of Chile", "Santiago");
  w.GoToElement(1);
  w.GoToElement(item);
  ASSERT_GT(w.GetComponentNo(), 1);
  p.Key(Qt::Key_T, Qt::ControlModifier);
  const int first = w.CurrentComponent;
  ASSERT_NE(first, 0);
  EXPECT_EQ(w.GetComponentState(first), emEditing);
  p.Key(Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(w.CurrentComponent, first % w.GetComponentNo() + 1);
  EXPECT_EQ(w.GetComponentState(w.CurrentComponent), emEditing);
  EXPECT_TRUE(p.Close());
}

// The Font menu on an HTML text being edited: with the caret inside a word
// the word changes, as in a word processor; at the end of the text the
// format waits for what is typed next, and the status panel says so. Bold
// is checked where the caret stands in bold text. Undo takes typing back.
TEST_F(MainWindow, FontCommandsFormatTheWordAtTheCaretOrWhatIsTypedNext) {
  TProgram p(Settings(), Bus);
  p.Start();
  Professional(p);
  TElWind& w = p.Window->Engine();
  ASSERT_NE(w.AddElement(nkTopic, false), 0);
  p.ClickMenu({"MIEdit", "MIAddComponents", "MIAddHTML"});
  const int k = w.GetComponentNo();
  ASSERT_EQ(w.GetType(k), ctHTML);
  ASSERT_EQ(w.CurrentComponent, k) << "the component just added is current";
  ASSERT_EQ(w.GetComponentState(k), emEditing);
  TTextDocument& text = *w.TextControl(k);
  text.InsertText("Hello brave world");

  const auto bold = [&](int at) {
    QTextCursor c(&text.Document());
    c.setPosition(at);
    return c.charFormat().fontWeight() >= QFont::DemiBold;
  };
  text.SetSelection(8, 0);  // inside "brave"
  p.ClickMenu({"MIEdit", "MIFontMenu", "MIBold"});
  // The format at a position is that of the character before it.
  EXPECT_TRUE(bold(7)) << "b of brave";
  EXPECT_TRUE(bold(11)) << "e of brave";
  EXPECT_FALSE(bold(5)) << "Hello";
  EXPECT_FALSE(bold(13)) << "world";
  text.SetSelection(8, 0);
  p.WithMenuOpen("MIEdit", [&] { EXPECT_TRUE(p.Main.Action("MIBold")->isChecked()); });
  text.SetSelection(3, 0);
  p.WithMenuOpen("MIEdit", [&] { EXPECT_FALSE(p.Main.Action("MIBold")->isChecked()); });

  // At the end of the text nothing is formatted: what comes next is.
  const std::string before = text.Document().toHtml().toStdString();
  text.SetSelection(text.CharacterCount(), 0);
  p.ClickMenu({"MIEdit", "MIFontMenu", "MIItalic"});
  EXPECT_EQ(text.Document().toHtml().toStdString(), before);
  EXPECT_EQ(Status(p), "Not bold, italic, not underlined for the text typed next");
  EXPECT_TRUE(p.Window->findChild<QLabel*>("TopicStatus")->isVisible());
  text.InsertText("!");
  QTextCursor typed(&text.Document());
  typed.setPosition(text.CharacterCount());
  EXPECT_TRUE(typed.charFormat().fontItalic());

  // Undo takes the typing back.
  p.ClickMenu({"MIEdit", "MIFontMenu", "MIUndo"});
  EXPECT_EQ(text.PlainText(), "Hello brave world");
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

// Edit > Menus > Element> opens the element menu over the element window,
// not wherever the mouse pointer happens to be.
TEST_F(MainWindow, TheElementMenuEntryPopsUpTheMenuOverTheElementWindow) {
  TProgram p(Settings(), Bus);
  p.Start();
  Professional(p);
  ASSERT_NE(p.Window->Engine().AddElement(nkItem, false), 0);
  QCursor::setPos(QPoint(5000, 5000));
  p.ClickMenu({"MIEdit", "MIMenus", "MIElementMenu"});
  QMenu* menu = p.Window->ElementMenu();
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
  EXPECT_TRUE(p.Window->frameGeometry().contains(menu->pos())) << "at " << menu->pos().x() << "," << menu->pos().y();
  menu->close();
  EXPECT_TRUE(p.Close());
}

// Window > Hints: on, the hint bar says what they do and buttons show their
// hints; off, no button shows one.
TEST_F(MainWindow, HintsSwitchTheHintsOfButtonsOnAndOff) {
  TProgram p(Settings(), Bus);
  p.Start();
  Professional(p);
  QAction* hints = p.Main.Action("MIHints");
  const auto tipShown = [&] {
    QToolTip::hideText();
    QApplication::processEvents();
    QWidget* button = p.Window->findChildren<QToolButton*>().front();
    button->setToolTip("A hint");
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(button, &help);
    QApplication::processEvents();
    const bool shown = QToolTip::isVisible();
    QToolTip::hideText();
    return shown;
  };
  if (hints->isChecked()) p.ClickMenu({"MIWindow", "MIHints"});
  ASSERT_FALSE(hints->isChecked());
  EXPECT_FALSE(tipShown());
  p.ClickMenu({"MIWindow", "MIHints"});
  EXPECT_TRUE(hints->isChecked());
  EXPECT_FALSE(p.Main.StatusBarWindow()->HintBar->text().trimmed().isEmpty());
  EXPECT_TRUE(tipShown());
  p.ClickMenu({"MIWindow", "MIHints"});
  EXPECT_TRUE(p.Main.StatusBarWindow()->HintBar->text().trimmed().isEmpty());
  EXPECT_TRUE(p.Close());
}

// Ctrl+F6 from a window outside the cycle (a browser) comes back to the
// element window; Ctrl+F12, which messages about damage name, opens the
// repair from the element window too.
TEST_F(MainWindow, WindowKeysWorkFromEveryWindow) {
  TProgram p(Settings(), Bus);
  p.Start();
  Professional(p);
  p.ClickMenu({"MIView", "MIBrowseAll"});
  TBrowserForm* browser = p.Main.Browsers().CurrentBrowser();
  ASSERT_NE(browser, nullptr);
  browser->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(browser));
  QTest::keyClick(browser, Qt::Key_F6, Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == p.Window.get(); }));

  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  const bool asked = testing::WithModalDialog<TRecoveryDialog>(
      [&] { QTest::keyClick(p.Window.get(), Qt::Key_F12, Qt::ControlModifier); },
      [](TRecoveryDialog& d) { d.reject(); });
  EXPECT_TRUE(asked) << "Ctrl+F12 in the element window opens the repair";
  EXPECT_TRUE(p.Close());
}

// The knowledge tree's Find next before any search asks for the text;
// Auto-scroll says what it switched.
TEST_F(MainWindow, TreeCommandsAskOrSayWhatTheySwitched) {
  TProgram p(Settings(), Bus);
  p.Start();
  Professional(p);
  TElWind& w = p.Window->Engine();
  const int32_t item = w.AddElement(nkItem, false);
  ASSERT_NE(item, 0);
  p.Key(Qt::Key_C, Qt::AltModifier);
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  ASSERT_TRUE(tree.isVisible());
  Box.Input("");
  tree.Action(TContentsCommand::FindNext)->trigger();
  EXPECT_EQ(Box.InputPresets().size(), 1u) << "the text is asked for";
  tree.Action(TContentsCommand::AutoScroll)->trigger();
  EXPECT_EQ(tree.DataPanel->text().toStdString().rfind("Auto-scroll on", 0), 0u) << tree.DataPanel->text().toStdString();
  tree.Action(TContentsCommand::AutoScroll)->trigger();
  EXPECT_EQ(tree.DataPanel->text().toStdString(), "Auto-scroll off");

  EXPECT_TRUE(p.Close());
}

}  // namespace
}  // namespace kv
