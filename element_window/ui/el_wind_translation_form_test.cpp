// Translations as a person reaches them in the element window: Ctrl+click
// on a text opens the "Translation" dialog, and the navigation bar's
// Translate switch shows translations while the mouse is over a text.
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest/QTest>

#include "collection/database.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "element_window/ui/translation_dialog.h"
#include "platform/codepage.h"
#include "registries/registry.h"

namespace kv {
namespace {

using testing::ProcessEvents;

class ElWindTranslationFormTest : public testing::TElWindFormFixture {
 protected:
  TRegistry* Translations() {
    if (!Db().GetRegistry(rkTranslation)) {
      Db().Settings.TranslationLanguage = "POLISH";
      Db().CreateTranslationRegistry();
    }
    return dynamic_cast<TRegistry*>(Db().GetRegistry(rkTranslation));
  }
  std::string TranslationOf(int32_t member) {
    std::string name;
    Translations()->GetMemberName(member, name);
    return StoredToUtf8(name);
  }
  void CtrlClick(int n) {
    QTest::mouseClick(form_->ComponentControl(n), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    ProcessEvents();
  }
  bool Translated(int n) { return W().ComponentData->IsTranslated(n); }
};

TEST_F(ElWindTranslationFormTest, CtrlClickEditsATextAndItsTranslationSideBySide) {
  const int32_t e = MakeElement({{ctText, "cat", {10, 10, 300, 40}}});
  ASSERT_NE(Translations(), nullptr);
  W().GoToElement(e);
  ProcessEvents();
  CtrlClick(1);
  TTranslationDlg* dialog = form_->TranslationDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Polish");
  EXPECT_EQ(dialog->TextMemo()->toPlainText().toStdString(), "cat");
  // No translation yet: "?" is selected, and typing replaces it.
  EXPECT_EQ(dialog->TranslationMemo()->textCursor().selectedText().toStdString(), "?");
  testing::Shoot(*dialog, "translation-dialog");
  QTest::keyClicks(dialog->TranslationMemo(), "kot");
  QTest::keyClick(dialog->TranslationMemo(), Qt::Key_Escape);
  ProcessEvents();
  EXPECT_FALSE(dialog->isVisible());
  const int32_t cat = W().ComponentData->GetTextMember(1);
  EXPECT_EQ(TranslationOf(cat), "kot");

  // Again: the translation is shown; Tab goes to the text, whose change
  // makes a new text with the translation, and Ctrl+F4 hides the dialog.
  CtrlClick(1);
  EXPECT_EQ(dialog->TranslationMemo()->toPlainText().toStdString(), "kot");
  dialog->TranslationMemo()->setFocus();
  QTest::keyClick(dialog->TranslationMemo(), Qt::Key_Tab);
  EXPECT_EQ(dialog->focusWidget(), dialog->TextMemo());
  dialog->TextMemo()->selectAll();
  QTest::keyClicks(dialog->TextMemo(), "cats");
  QTest::keyClick(dialog->TextMemo(), Qt::Key_F4, Qt::ControlModifier);
  ProcessEvents();
  EXPECT_FALSE(dialog->isVisible());
  const int32_t cats = W().ComponentData->GetTextMember(1);
  EXPECT_NE(cats, cat);
  EXPECT_EQ(W().GetComponentText(1), "cats");
  EXPECT_EQ(TranslationOf(cats), "kot");
  EXPECT_FALSE(W().ComponentData->Modified) << "the element was saved";
}

TEST_F(ElWindTranslationFormTest, WithoutTranslationsCtrlClickOpensNothing) {
  const int32_t e = MakeElement({{ctText, "cat", {10, 10, 300, 40}}});
  W().GoToElement(e);
  ProcessEvents();
  CtrlClick(1);
  EXPECT_EQ(form_->TranslationDialog(), nullptr);
}

TEST_F(ElWindTranslationFormTest, TheTranslateSwitchTranslatesTheTextUnderTheMouse) {
  const int32_t e = MakeElement({{ctText, "cat", {10, 10, 300, 40}}, {ctText, "dog", {10, 300, 300, 40}}});
  TRegistry* translations = Translations();
  W().GoToElement(e);
  ProcessEvents();
  const int32_t m = W().ComponentData->GetTextMember(1);
  ASSERT_TRUE(translations->FillUpToPosition(m));
  translations->RenameMember(m, "kot", false);
  QToolButton* button = form_->NavigationButton("InstantTranslation");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
  ProcessEvents();
  EXPECT_TRUE(Db().Settings.TranslationOnMouseMove);
  EXPECT_TRUE(button->isChecked());

  QTest::mouseMove(form_->ComponentControl(1), QPoint(20, 10));
  ProcessEvents();
  EXPECT_TRUE(Translated(1));
  // Moving within the text keeps the translation.
  QTest::mouseMove(form_->ComponentControl(1), QPoint(60, 20));
  QTest::qWait(150);
  EXPECT_TRUE(Translated(1));
  EXPECT_FALSE(Translated(2)) << "a text without a translation stays";
  // Out of it, the text comes back within a few timer steps.
  QTest::mouseMove(form_->ComponentControl(2), QPoint(20, 10));
  QTest::qWait(150);
  EXPECT_FALSE(Translated(1));
  EXPECT_EQ(W().GetComponentText(1), "cat");

  // Transcribe releases Translate; Translate released, the mouse changes nothing.
  QToolButton* transcribe = form_->NavigationButton("InstantTranscription");
  QTest::mouseClick(transcribe, Qt::LeftButton);
  ProcessEvents();
  EXPECT_TRUE(transcribe->isChecked());
  EXPECT_FALSE(button->isChecked());
  EXPECT_FALSE(Db().Settings.TranslationOnMouseMove);
  QTest::mouseMove(form_->ComponentControl(1), QPoint(20, 10));
  ProcessEvents();
  EXPECT_FALSE(Translated(1)) << "no phonetic registries: nothing to transcribe";
}

}  // namespace
}  // namespace kv
