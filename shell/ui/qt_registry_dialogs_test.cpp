// The registries' own dialogs as the running program installs them: the
// font registry's font dialog and the lexicon's browser, driven offscreen.
#include "shell/ui/qt_registry_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDialog>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "collection/database.h"
#include "contents/contents_install.h"
#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "foundation/conversions.h"
#include "foundation/element_window_services.h"
#include "registries/font_registry.h"
#include "registries/lexicon_registry.h"
#include "registries/registry.h"
#include "registries/registry_factory.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Members are built from top to bottom and destroyed in reverse, so their order matters: the
// collection takes the factory, the browsers take the collection's database and the dialogs take
// the browsers. Each guard stands after the object it puts behind a seam and is gone before that
// object is.
class RegistryDialogs : public ::testing::Test {
 protected:
  RegistryDialogs() { EXPECT_TRUE(s_.Open()); }

  // Answers the next font dialog with its font at the given size (0: Esc);
  // the family it left is kept in Family.
  void AnswerFontDialog(int points) {
    // Must be called before the code that opens the dialog, because that code blocks in exec. The
    // zero timer fires only when an event loop runs, which is then the dialog's own, so the dialog
    // is already the active modal widget.
    QTimer::singleShot(0, [this, points] {
      auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      if (points == 0) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        return;
      }
      QFont font = dialog->currentFont();
      font.setPointSize(points);
      dialog->setCurrentFont(font);
      // Read back from the dialog, since the family asked for, such as "Sans", may be shown under
      // the name of an installed one.
      Family = dialog->currentFont().family().toStdString();
      QTest::keyClick(dialog, Qt::Key_Return);
    });
  }

  std::string Family;
  TRegistryFactory factory_;
  testing::TScratchCollection s_{0, &factory_};
  TContentsServices contents_;
  TSeamGuard<IContentsServices> contentsGuard_{ContentsSeam, &contents_};
  TNoElementWindow elWind_;
  TSeamGuard<IElementWindowServices> elWindGuard_{ElementWindowSeam, &elWind_};
  TBrowserWindows browsers_{s_.Db};
  TQtRegistryDialogs dialogs_{browsers_};
  TSeamGuard<IRegistryDialogs> dialogsGuard_{RegistryDialogsSeam, &dialogs_};
};

TEST_F(RegistryDialogs, TheFontRegistryRegistersTheFontChosenInTheDialog) {
  auto* fonts = dynamic_cast<TFontRegistry*>(s_.Db.Registries.FontRegistry.get());
  ASSERT_NE(fonts, nullptr);
  TFont start;
  start.Name = "Sans";
  start.SetSize(10);
  // A QFont has no colour, so this value can come back only if ChooseFont carries it past the
  // dialog.
  start.Color = 0x0000ff;
  start.Charset = 238;

  AnswerFontDialog(0);
  EXPECT_EQ(fonts->ChooseAndRegisterFont(&start), 0) << "cancelled: nothing registered";

  AnswerFontDialog(17);
  s_.Box.Input("Heading");  // the name the new member is asked for
  const int32_t member = fonts->ChooseAndRegisterFont(&start);
  ASSERT_GT(member, 0);
  TFont stored;
  int32_t position = member;
  fonts->AssignToFont(position, stored);
  EXPECT_EQ(stored.Size(), 17);
  EXPECT_EQ(stored.Name, Family);
  EXPECT_EQ(stored.Color, start.Color) << "the dialog keeps the colour";
  EXPECT_EQ(stored.Charset, start.Charset) << "and the character set";
  EXPECT_TRUE(s_.Box.Errors().empty()) << s_.Box.Errors().front();
}

TEST_F(RegistryDialogs, TheLexiconOpensTheSubsetBrowserOnTheTextsOfAWord) {
  // On while the elements are added, so that their words reach the lexicon and FindMember can find
  // "red" below.
  CompileLexicon = true;
  const int32_t apple = s_.AddElement(etItem, 1, "red apple");
  const int32_t rose = s_.AddElement(etItem, 1, "red rose");
  s_.AddElement(etItem, 1, "green leaf");
  CompileLexicon = false;
  auto* lexicon = dynamic_cast<TLexiconRegistry*>(s_.Db.Registries.LexiconRegistry.get());
  ASSERT_NE(lexicon, nullptr);
  int32_t red = 0;
  ASSERT_TRUE(lexicon->FindMember("red", red));

  EXPECT_TRUE(lexicon->BrowseWordUsers(red));
  QApplication::processEvents();
  TBrowserForm* browser = browsers_.Browser(bkSubset);
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->isVisible());
  // Two of the three texts hold "red"; "green leaf" must stay out. Rows count from 1 and follow
  // the order in which the elements were added.
  ASSERT_EQ(browser->Engine().ElementCount(), 2);
  EXPECT_EQ(browser->Engine().ElementAtRow(1), apple);
  EXPECT_EQ(browser->Engine().ElementAtRow(2), rose);
  EXPECT_TRUE(s_.Box.Errors().empty()) << s_.Box.Errors().front();

  // A word no element uses any more opens nothing and says so.
  browsers_.CloseBrowsers();
  s_.Db.DeleteElement(apple);
  s_.Db.DeleteElement(rose);
  EXPECT_FALSE(lexicon->BrowseWordUsers(red));
  // The earlier browser was closed before the deletions, so a null here shows that the refused
  // call opened no new one.
  EXPECT_EQ(browsers_.Browser(bkSubset), nullptr);
}

}  // namespace
}  // namespace kv
