// Tools : Options as a person uses it: every page, OK and Cancel, the
// password fields, the rules between boxes, and the default element chosen
// in the knowledge tree while the dialog waits.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <functional>

#include "collection/database.h"
#include "collection/collection_view.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "collection/registry_services.h"
#include "collection/learning_queue.h"
#include "collection/repetition_commit.h"
#include "collection/session_recovery.h"
#include "contents/ui/contents_form.h"
#include "gui/qt_fonts.h"
#include "registries/registry.h"
#include "scheduling/ui/statistics_window.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_windows.h"
#include "shell/collection_password.h"
#include "shell/help_topics.h"
#include "shell/options.h"
#include "shell/program_settings.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/options_dialog.h"
#include "shell/ui/translation_table_dialog.h"
#include "shell/interface_translation.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "foundation/conversions.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "platform/paths.h"
#include "testing/recording_desktop.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::MainWindow;
using testing::Screenshot;
using testing::TProgram;

// Each test starts its own TProgram on the fixture's Settings() folder, so a second program
// started in the same test finds what the first one left on disk. Message boxes, password prompts
// and file dialogs are answered from queues (Box, Passwords, Files). The answer has to be queued
// before the click or start that raises the question, because that call does not return until the
// question is settled.
class OptionsWindow : public MainWindow {
 public:
  // Acts on the dialog once it is up (polling until then), then the command
  // runs through the Tools menu; false when the dialog never came.
  bool WithOptions(TProgram& p, std::function<void(TOptionsDialog&)> act) {
    // The menu click blocks while the dialog is up, so act runs inside that call, and what follows
    // WithOptions in a test sees the state after closing. An ASSERT within act leaves just the
    // lambda, not the test. The Tools menu is missing for beginners, so tests raise the level
    // before they come here.
    return testing::WithModalDialog<TOptionsDialog>([&] { p.ClickMenu({"MITools", "MIOptions"}); }, act);
  }
  // As a member it is in place before the test body runs and goes after it, so it spans every
  // program a test starts. A password stored by one program is checked by the next under the same
  // conditions.
  testing::TCheapPasswordHash cheap_;
};

// A click on a control of the dialog: its page comes to the front first, as
// a person turns to it.
void Click(QAbstractButton* b) {
  // QTabWidget keeps its pages in an inner stacked widget, so a page's tab widget is its
  // grandparent, not its parent. The walk goes from the button up to the top and turns each tab
  // widget it meets to the page holding the button. For OK, Cancel and Help, which lie outside the
  // pages, no page is turned.
  for (QWidget* w = b; w; w = w->parentWidget())
    if (auto* pages = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
      pages->setCurrentWidget(w);
  QApplication::processEvents();
  // click() does nothing on a disabled button and reports nothing, so tests that depend on the
  // button check isEnabled() themselves. When the button opens another modal dialog, the call
  // returns after that dialog has closed. Its answers must therefore be arranged beforehand.
  b->click();
  QApplication::processEvents();
}

// The dialog is opened three times: Cancel drops changes, OK stores them, and a last opening
// checks the remembered page. The Click calls turn pages as a side effect, and the last check
// depends on that.
TEST_F(OptionsWindow, EveryPageOkTakesAndCancelDropsTheValues) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  ASSERT_TRUE(p.Db().CollectionOpen);
  const uint8_t fiBefore = p.Db().DataRecord.DefaultForgettingIndex;

  // Cancel: a changed value is dropped.
  ASSERT_TRUE(WithOptions(p, [](TOptionsDialog& d) {
    // Setting the slider from code needs no page in front, unlike Click. The value reaches the
    // controls and at most the dialog's own record, so Cancel has nothing to undo in the
    // collection.
    d.FI->setValue(4);
    Click(d.SkipDrillBtn);
    Click(d.CancelBtn);
  }));
  EXPECT_EQ(p.Db().DataRecord.DefaultForgettingIndex, fiBefore);
  // SkipDrill is a global of the process, not a setting inside p. It outlives the program, which
  // is why the test puts it back to false after the OK below has made it true.
  EXPECT_FALSE(SkipDrill);

  std::vector<std::string> pages;
  ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
    EXPECT_TRUE(d.isModal());
    // Turning to each page in order gathers the tab titles for the comparison after OK, so a page
    // added, renamed or moved fails there. The ampersands belong to the titles: they mark the
    // access keys.
    for (int i = 0; i < d.PageControl1->count(); ++i) {
      d.PageControl1->setCurrentIndex(i);
      QApplication::processEvents();
      pages.push_back(d.PageControl1->tabText(i).toStdString());
      Screenshot(d, ("options_" + std::to_string(i)).c_str());
    }
    d.PageControl1->setCurrentIndex(5);
    d.FI->setValue(14);
    // The label follows the slider while the dialog is open, before anything is stored: 14 on the
    // slider reads "14 %".
    EXPECT_EQ(d.FILabel->text().toStdString(), "14 %");
    Click(d.SkipDrillBtn);
    d.ChildrenLimit->setValue(200);
    // The leech rule: an automatic mode drops semi-leeches; ticking them
    // again goes back to the wizard.
    Click(d.LeechChoices->button(lcAutoForget));
    EXPECT_FALSE(d.UseSemiLeechesBox->isChecked());
    Click(d.UseSemiLeechesBox);
    EXPECT_TRUE(d.LeechChoices->button(lcWizard)->isChecked());
    // This choice comes last and is the one OK stores. The tick set just before had moved the mode
    // to the wizard. Going automatic again clears the semi-leeches once more, so the test later
    // expects lcAutoPostpone together with HuntSemiLeeches false.
    Click(d.LeechChoices->button(lcAutoPostpone));
    // The mouse rule.
    Click(d.TranslationOnMouseMove);
    // The two triggers for the translation exclude each other and the later tick wins: ticking the
    // middle click clears the mouse move, and OK stores exactly that pair.
    Click(d.TranslationOnMiddleClick);
    EXPECT_FALSE(d.TranslationOnMouseMove->isChecked());
    Click(d.OKBtn);
  }));
  EXPECT_EQ(pages, (std::vector<std::string>{"&Learning", "A&ccess", "Lan&guage", "&Kelvandor", "&Mouse", "Leeches",
                                             "Fonts"}));
  EXPECT_EQ(p.Db().DataRecord.DefaultForgettingIndex, 14);
  EXPECT_TRUE(SkipDrill);
  EXPECT_EQ(p.Db().Settings.ChildrenLimit, 200);
  EXPECT_EQ(p.Db().Settings.LeechMode, lcAutoPostpone);
  EXPECT_FALSE(p.Db().Settings.HuntSemiLeeches);
  EXPECT_TRUE(p.Db().Settings.TranslationOnMiddleClick);
  EXPECT_FALSE(p.Db().Settings.TranslationOnMouseMove);
  SkipDrill = false;

  // The page used last comes up again; an open browser is closed first.
  p.ClickMenu({"MIView", "MIBrowseAll"});
  ASSERT_NE(p.Main.Browsers().CurrentBrowser(), nullptr);
  ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
    EXPECT_EQ(p.Main.Browsers().CurrentBrowser(), nullptr);
    // Page 5 was set by hand earlier, but the last Click on a control within a page was on
    // TranslationOnMiddleClick, which turned to the Mouse page, index 4. The click on OK turned no
    // page, so 4 is what the next opening restores.
    EXPECT_EQ(d.PageControl1->currentIndex(), 4);
    Click(d.CancelBtn);
  }));
}

// Two separate checks guard the field: the old password is asked at the first typed character, the
// new one is asked again at OK. Each is first cancelled and then answered, so the test sees both
// the refusal and the success of each.
TEST_F(OptionsWindow, PasswordIsChangedAfterTheOldOneAndRetypedAtOk) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  ASSERT_TRUE(SetCollectionPassword(p.Db(), "secret"));
  bool stayedOpen = false;
  ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
    d.PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(d.PasswordEdit->text().isEmpty()) << "the password is never shown";
    EXPECT_EQ(d.PasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d.PasswordEdit->maxLength(), 10);
    // The first change asks for the old password; cancelled, the field goes
    // back and the next change asks again.
    QTest::keyClicks(d.PasswordEdit, "x");
    // With no answer queued the prompt counts as cancelled. The typed "x" is taken back, and the
    // permission to change is not remembered either, as the second "Enter old password:" in the
    // list of requests shows.
    EXPECT_TRUE(d.PasswordEdit->text().isEmpty());
    // One entry of the queue answers one prompt and lists the texts tried in it. "wrong" is
    // refused with a message and "secret" is then accepted in the same prompt, so the pair adds a
    // single request.
    Passwords.Passwords.push_back({"wrong", "secret"});
    // The keys arrive one by one. The "f" raises the prompt and is kept once the old password is
    // given; the other four letters come without a further question, so the field ends with the
    // whole word.
    QTest::keyClicks(d.PasswordEdit, "fresh");
    EXPECT_EQ(d.PasswordEdit->text().toStdString(), "fresh");
    // OK has the new one typed again; cancelled, the dialog stays open.
    Click(d.OKBtn);
    stayedOpen = d.isVisible();
    // A failed check at OK must leave the collection as it was: the old password still matches
    // while the new one stands in the field.
    EXPECT_TRUE(CheckCollectionPassword(p.Db(), "secret"));
    // A level button acts at once and stays after Cancel.
    Click(d.Level->button(ulMiddle));
    EXPECT_EQ(UserLevel, ulMiddle);
    Passwords.Passwords.push_back({"fresh"});
    Click(d.OKBtn);
  }));
  EXPECT_TRUE(stayedOpen) << "a cancelled retyping keeps the dialog open";
  // The four requests in order: typing "x" (cancelled), typing "fresh" (wrong, then secret), the
  // first OK (cancelled), the second OK (fresh). A change in when the dialog asks shows up here as
  // a missing, extra or reordered line.
  EXPECT_EQ(Passwords.Requests, (std::vector<std::string>{"Enter old password:", "Enter old password:",
                                                          "Verify new password:", "Verify new password:"}));
  EXPECT_TRUE(testing::Contains(Box.Informations(), "Wrong password"));
  EXPECT_TRUE(CheckCollectionPassword(p.Db(), "fresh"));
  EXPECT_EQ(UserLevel, ulMiddle);
}

// Read only chosen in the same dialog as a new password: the OK writes what
// the files allow (the password, the other settings, the mode itself), and
// the mode governs what comes after.
TEST_F(OptionsWindow, ReadOnlyChosenWithANewPasswordKeepsThePasswordAndTheOtherSettings) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  // Without a stored password there is no old one to ask for when typing starts. The single answer
  // queued below is therefore used by the retyping at OK.
  ASSERT_FALSE(CollectionHasPassword(p.Db()));
  const std::string base = p.Db().CollectionPath;
  ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
    d.PageControl1->setCurrentIndex(1);
    QTest::keyClicks(d.PasswordEdit, "fresh");
    Click(d.HideLevelBox);
    d.ChildrenLimit->setValue(205);
    // The order matters: the password, the box and the slider are changed first and the access
    // drops before OK. OK then has to store them while CollectionAccess is already amReadOnly,
    // which is the case this test is about.
    Click(d.Access->button(amReadOnly));
    EXPECT_EQ(CollectionAccess, amReadOnly) << "the mode applies at once";
    Passwords.Passwords.push_back({"fresh"});
    Click(d.OKBtn);
  }));
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
  EXPECT_EQ(CollectionAccess, amReadOnly);
  // On disk before the collection closes: the hash and the marker, the other
  // settings, and the mode.
  const TStoredPassword stored = ReadStoredPassword(base);
  EXPECT_TRUE(stored.Marked);
  EXPECT_TRUE(PasswordMatches(stored.Hash, "fresh"));
  // The typed word must not appear in what is stored, not even as part of a longer text.
  EXPECT_EQ(stored.Hash.find("fresh"), std::string::npos);
  {
    // The name is resolved without regard to case because the file system may distinguish it. The
    // fallback values false and 0 differ from the expected true and 205, so a key that was not
    // written fails the check instead of passing by default.
    TIniFile ini(ResolveCaseInsensitive(fs::path(base) / "collection.ini").string());
    EXPECT_TRUE(ini.ReadBool("Access", "Hide Level", false));
    EXPECT_EQ(ini.ReadInteger("Append", "Children Limit", 0), 205);
    EXPECT_EQ(ini.ReadInteger("Access", "Mode", 2), amReadOnly);
  }
  EXPECT_TRUE(p.Close());
  // The next start asks the password and opens the collection read-only.
  TProgram again(Settings(), Bus);
  // The prompt comes during Start(), so the answer has to wait in the queue before it. The emptied
  // queue at the end proves that the prompt was shown; a start that skipped it would leave the
  // entry there.
  Passwords.Passwords.push_back({"fresh"});
  again.Start();
  ASSERT_TRUE(again.Db().CollectionOpen);
  EXPECT_EQ(again.Db().CollectionPath, base);
  EXPECT_EQ(CollectionAccess, amReadOnly);
  EXPECT_TRUE(Passwords.Passwords.empty()) << "the password was asked";
}

// Read only chosen in a session opened for writing: that session still ends
// as one (its marker goes), and the next start opens the collection
// read-only with nothing to report. Full access chosen there, with the
// password, opens the collection again for writing, after the recovery of
// an interrupted session where one is due: an addition is made, and the
// start after opens with full access and nothing to report.
TEST_F(OptionsWindow, ReadOnlyEndsTheSessionAsItBeganAndFullAccessOpensTheCollectionAgainForWriting) {
  // Declared outside the block because the first program is destroyed at its end, while the later
  // rounds compare their collection with this path and build the marker's path from it.
  std::string base;
  {
    TProgram p(Settings(), Bus);
    p.Start();
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
    // Alt+A adds an element, so the session has really written to the collection before its access
    // is lowered.
    p.Key(Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(SetCollectionPassword(p.Db(), "secret"));
    base = p.Db().CollectionPath;
    ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
      Click(d.Access->button(amReadOnly));
      Click(d.OKBtn);
    }));
    ASSERT_EQ(CollectionAccess, amReadOnly);
    EXPECT_TRUE(p.Close());
  }
  const fs::path marker = ResolveCaseInsensitive(fs::path(base) / "info" / "session.run");
  EXPECT_FALSE(fs::exists(marker)) << "the session opened for writing did not end as one";
  // Opened read-only: the second time, with the marker a kill would leave.
  for (const bool interrupted : {false, true}) {
    SCOPED_TRACE(interrupted ? "after an interrupted session" : "after a closed session");
    // The stream is a temporary, so the empty marker file is created and closed by the end of this
    // statement, before the next program looks for it. The existence of the file is what counts
    // here.
    if (interrupted) std::ofstream(marker.string()) << "";
    Box.Clear();
    Passwords.Passwords.push_back({"secret"});
    TProgram p(Settings(), Bus);
    p.Start();
    ASSERT_EQ(p.Db().CollectionPath, base);
    EXPECT_EQ(CollectionAccess, amReadOnly);
    // The access mode and the way the files were opened are two separate states. After a start in
    // read-only mode both say no writing. In the first block of this test the mode was read-only
    // while the session had been opened for writing.
    EXPECT_FALSE(p.Db().OpenedForWriting());
    if (interrupted) {
      // A leftover marker is reported when the collection opens read-only, while the clean round
      // must start without a single message. The program still starts and opens the collection in
      // both rounds.
      EXPECT_TRUE(testing::Contains(Box.Errors(), InterruptedReadOnlySession)) << testing::JoinedLines(Box.Texts());
    } else {
      EXPECT_TRUE(Box.Texts().empty()) << testing::JoinedLines(Box.Texts());
    }
    // Taken before the collection is opened again. The count after one addition must be this value
    // plus one, in this program and in the next, so elements lost or doubled by the reopening or
    // the recovery are noticed.
    const int32_t elements = p.Db().GetElementCount();
    Box.Clear();
    Passwords.Passwords.push_back({"secret"});
    ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
      Click(d.Access->button(amFullAccess));
      EXPECT_EQ(CollectionAccess, amFullAccess);
      EXPECT_TRUE(d.Access->button(amFullAccess)->isChecked());
      Click(d.OKBtn);
    }));
    EXPECT_TRUE(Passwords.Passwords.empty()) << "the password was not asked";
    // Now that the dialog has closed, the same collection must be open again, this time for
    // writing. Raising CollectionAccess alone would not satisfy OpenedForWriting().
    ASSERT_TRUE(p.Db().CollectionOpen);
    EXPECT_EQ(p.Db().CollectionPath, base);
    EXPECT_TRUE(p.Db().OpenedForWriting());
    EXPECT_FALSE(p.Db().IsReadOnly());
    EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
    // The reopening may leave messages that are not errors, since just Errors() was checked above.
    // They are cleared so that the addition and the closing can be required to say nothing at all.
    Box.Clear();
    p.Key(Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(p.Db().GetElementCount(), elements + 1);
    EXPECT_TRUE(Box.Texts().empty()) << testing::JoinedLines(Box.Texts());
    EXPECT_TRUE(p.Close());
    EXPECT_TRUE(Box.Texts().empty()) << testing::JoinedLines(Box.Texts());
    {
      // The next start: full access, nothing to report.
      Passwords.Passwords.push_back({"secret"});
      // p is closed by now though not yet destroyed, so the collection is free for this second
      // program. Being declared in the inner block, it is destroyed before p.
      TProgram again(Settings(), Bus);
      again.Start();
      EXPECT_EQ(CollectionAccess, amFullAccess);
      EXPECT_TRUE(again.Db().OpenedForWriting());
      EXPECT_TRUE(Box.Texts().empty()) << testing::JoinedLines(Box.Texts());
      EXPECT_EQ(again.Db().GetElementCount(), elements + 1);
      // Read only again, for the next round.
      ASSERT_TRUE(WithOptions(again, [&](TOptionsDialog& d) {
        Click(d.Access->button(amReadOnly));
        Click(d.OKBtn);
      }));
      EXPECT_TRUE(again.Close());
    }
    // The session just ended was opened for writing and then set to read-only. It has to remove
    // its marker like an ordinary one, or the next start would report an interruption.
    EXPECT_FALSE(fs::exists(marker));
  }
}

// Lowering the access is free and raising it needs the password, whether through the access
// buttons or through the level menu. CollectionAccess, the checked button and InstallPlug must
// agree after each step.
TEST_F(OptionsWindow, FullAccessAsksTheCollectionPasswordAsTheLevelDoes) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  ASSERT_TRUE(SetCollectionPassword(p.Db(), "secret"));
  ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
    // Less access needs no password.
    Click(d.Access->button(amLearnOnly));
    EXPECT_EQ(CollectionAccess, amLearnOnly);
    EXPECT_EQ(Passwords.Prompts, 0);
    // Full access: the password prompt; cancelled, nothing is raised and
    // the buttons show the access there is.
    Click(d.Access->button(amFullAccess));
    // Prompts counts the prompts shown, not the texts tried. It goes to 1 for the cancelled prompt
    // here and to 2 for the next one, although that one takes both "wrong" and "secret".
    EXPECT_EQ(Passwords.Prompts, 1);
    EXPECT_EQ(CollectionAccess, amLearnOnly);
    // The click has already moved the check mark to full access, so a refusal must set it back.
    // Otherwise the buttons would show an access that was not granted.
    EXPECT_TRUE(d.Access->button(amLearnOnly)->isChecked());
    EXPECT_FALSE(d.InstallPlug->isEnabled());
    // A wrong text is refused and asked again; the password grants it.
    Passwords.Passwords.push_back({"wrong", "secret"});
    Click(d.Access->button(amFullAccess));
    EXPECT_EQ(Passwords.Prompts, 2);
    EXPECT_EQ(CollectionAccess, amFullAccess);
    EXPECT_TRUE(d.Access->button(amFullAccess)->isChecked());
    EXPECT_TRUE(d.InstallPlug->isEnabled());
    Click(d.OKBtn);
  }));
  EXPECT_EQ(CollectionAccess, amFullAccess);
  EXPECT_TRUE(testing::Contains(Box.Informations(), "Wrong password"));
  // This form of the constructor makes two equal strings: one request for the cancelled prompt and
  // one for the granted prompt. The wrong text was tried again within its prompt and adds none.
  EXPECT_EQ(Passwords.Requests, (std::vector<std::string>(2, "Enter collection password:")));
  // Raising the level asks the same prompt.
  CollectionAccess = amLearnOnly;
  Passwords.Passwords.push_back({"secret"});
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  EXPECT_EQ(Passwords.Prompts, 3);
  EXPECT_EQ(CollectionAccess, amFullAccess);
}

// The choices are checked twice, inside the dialog before any button closes it and again after
// Cancel. The first pass shows that they act at once, the second that Cancel does not take them
// back.
TEST_F(OptionsWindow, ImmediateChoicesActAtOnceAndStayAfterCancel) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  // The table is written before the dialog opens, so that TESTISH can be found in its list of
  // languages.
  TTempFolder::Write(ProgramFolder() / "translat" / "TESTISH.tra", "[Translation]\r\nFile=&Fichier\r\n");
  // These are references, so the checks inside the dialog read the live settings of the running
  // program and not a copy from before the clicks.
  TProgramSettings& program = p.Main.Shell().Program().Settings;
  const TCollectionSettings& collection = p.Db().Settings;
  ASSERT_FALSE(p.Main.Action("MILayouts")->shortcut().isEmpty());
  // The values before are copied, and the checks ask for a difference from them. The test thus
  // holds whichever way each box stood at the start.
  const bool removeFormatting = RemoveFormatting, markBorders = collection.MarkHTMLBorders,
             htmlFont = collection.UseHTMLFont;
  ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
    Click(d.TrimShortcutsBox);
    EXPECT_TRUE(program.TrimShortcuts);
    EXPECT_TRUE(p.Main.Action("MILayouts")->shortcut().isEmpty()) << "the keys follow at once";
    Click(d.RemoveFormattingBox);
    EXPECT_NE(RemoveFormatting, removeFormatting);
    Click(d.MarkHTMLBox);
    EXPECT_NE(collection.MarkHTMLBorders, markBorders);
    Click(d.DefaultFontInHTML);
    EXPECT_NE(collection.UseHTMLFont, htmlFont);
    // A language picked from the list is switched to at once.
    d.PageControl1->setCurrentIndex(2);
    // The entry above TESTISH is selected from code and the Down key makes the last step.
    // QComboBox signals a choice by the user (activated) for the key but not for setCurrentIndex,
    // so the key is what stands for a person picking the language.
    d.LocalizationCombo->setCurrentIndex(d.LocalizationCombo->findText("TESTISH") - 1);
    d.LocalizationCombo->setFocus();
    QTest::keyClick(d.LocalizationCombo, Qt::Key_Down);
    EXPECT_EQ(program.InterfaceLanguage, "TESTISH");
    Click(d.CancelBtn);
  }));
  EXPECT_TRUE(program.TrimShortcuts);
  EXPECT_TRUE(p.Main.Action("MILayouts")->shortcut().isEmpty());
  EXPECT_NE(RemoveFormatting, removeFormatting);
  EXPECT_NE(collection.MarkHTMLBorders, markBorders);
  EXPECT_NE(collection.UseHTMLFont, htmlFont);
  EXPECT_EQ(program.InterfaceLanguage, "TESTISH");
  // The table shows in the menus of beginners, so the level goes down to see the language that was
  // switched to. "&Fichier" here means that the table was really loaded and not just its name
  // stored.
  p.ClickMenu({"MIFile", "MILevel", "ActBeginner"});
  EXPECT_EQ(p.Main.Menu("MIFile")->title().toStdString(), "&Fichier");
  // RemoveFormatting is a global and would carry over into later tests. The other settings changed
  // here belong to p.
  RemoveFormatting = removeFormatting;
}

TEST_F(OptionsWindow, CustomSoundsArePlayedByNameFromTheSoundRegistry) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  IRegistry* sounds = p.Db().GetRegistry(rkSound);
  ASSERT_NE(sounds, nullptr);
  // Adding a member gives its number in the registry, which is positive on success. The settings
  // keep this number, while the dialog shows and accepts the name.
  const int32_t applause = sounds->AddMember("Applause");
  ASSERT_GT(applause, 0);
  ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
    d.PageControl1->setCurrentIndex(0);
    Click(d.SoundMode->button(sfNone));
    EXPECT_FALSE(d.PlaySuccess->isEnabled() || d.SuccessSoundEdit->isEnabled());
    Click(d.SoundMode->button(sfCustom));
    ASSERT_TRUE(d.PlaySuccess->isEnabled() && d.PlayFailure->isEnabled());
    QTest::keyClicks(d.SuccessSoundEdit, "Nowhere");
    Click(d.PlaySuccess);
    // The name is looked up when Play is clicked. A name that is not found gives this one message
    // and leaves the stored number at 0.
    EXPECT_EQ(Box.Informations(), std::vector<std::string>{"Item not found in sound registry\r\nNowhere"});
    EXPECT_EQ(p.Db().Settings.SuccessSound, 0) << "a name not found keeps the sound there was";
    QTest::keyClicks(d.FailureSoundEdit, "Applause");
    Click(d.PlayFailure);
    // A name that is found is stored as its number by the Play button itself, before OK.
    EXPECT_EQ(p.Db().Settings.FailureSound, applause);
    // Back to None and to Custom: the names come from the sounds chosen.
    Click(d.SoundMode->button(sfNone));
    // None empties the field but keeps the stored number. Custom can therefore fill the name in
    // again from the registry.
    EXPECT_TRUE(d.FailureSoundEdit->text().isEmpty());
    Click(d.SoundMode->button(sfCustom));
    EXPECT_EQ(d.FailureSoundEdit->text().toStdString(), "Applause");
    Click(d.OKBtn);
  }));
  EXPECT_EQ(p.Db().Settings.SoundFeedbackMode, sfCustom);
  EXPECT_EQ(p.Db().Settings.FailureSound, applause);
}

TEST_F(OptionsWindow, DefaultElementIsChosenInTheTree) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TElWind& w = p.Window->Engine();
  const int32_t item = w.AddElement(nkItem, false);
  ASSERT_NE(item, 0);
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
    d.PageControl1->setCurrentIndex(1);
    // The button starts a choice in the tree and returns while the Options dialog stays open. The
    // tree then calls the dialog's ElementChosen with the result, so the field still shows "Last
    // used" until a choice is accepted.
    Click(d.SelectDefaultElement);
    EXPECT_EQ(d.DefaultElement->text().toStdString(), "Last used");
    ASSERT_TRUE(tree.Engine().ChoiceActive);
    EXPECT_EQ(tree.Engine().Choice.Kind, TElementChoiceKind::DefaultElement);
    // The tree is brought to the new item before Accept is clicked, because the accepted element
    // is the one the tree stands on.
    tree.Engine().MakeVisible(item, true);
    tree.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tree));
    Click(tree.AcceptButton);
    // Accepting ends the choice. The tree must not go on holding the dialog as its caller, since
    // the dialog is closed soon after.
    EXPECT_FALSE(tree.Engine().ChoiceActive);
    EXPECT_EQ(d.DefaultElement->text().toStdString(), p.Db().ElementCaption(item));
    Click(d.OKBtn);
  }));
  EXPECT_EQ(p.Db().Settings.DefaultElement, item);
  EXPECT_FALSE(tree.Engine().ChoiceActive);
  // The element window goes there by Esc once nothing else is open.
  w.GoToElement(1);
  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  p.LearnKey(Qt::Key_Escape);
  EXPECT_EQ(w.ElementNo, item);
}

TEST_F(OptionsWindow, EditOnClickDecidesWhatAClickOnATextDoes) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TElWind& w = p.Window->Engine();
  ASSERT_NE(w.AddElement(nkTopic, false), 0);
  ASSERT_TRUE(w.AddComponent(ctText, emPresentation, 0.3));
  ASSERT_TRUE(w.SetComponentText(1, "Click me"));
  w.SetMode(emPresentation);
  QApplication::processEvents();
  for (const bool on : {false, true}) {
    ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
      // The box is clicked when it differs from the wanted value, so both rounds work whatever the
      // setting was at the start.
      if (d.EditTextsOnClick->isChecked() != on) Click(d.EditTextsOnClick);
      Click(d.OKBtn);
    }));
    EXPECT_EQ(p.Db().Settings.EditOnClick, on);
    // Closing the dialog must leave the text in presentation mode. If it were in editing already,
    // the click below could not tell the two settings apart.
    ASSERT_EQ(w.GetComponentState(1), emPresentation);
    QWidget* text = p.Window->ComponentControl(1);
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(w.GetComponentState(1), on ? emEditing : emPresentation) << "edit on click " << on;
    // The second round leaves the text in editing mode. Going back to presentation ends each round
    // in the state it began in.
    w.SetMode(emPresentation);
    QApplication::processEvents();
  }
}

// "Trim Shortcuts" ticked in the dialog takes the keys of the table away in
// the main window and in the element window alike, and gives them back
// when it is unticked.
TEST_F(OptionsWindow, TrimShortcutsTakesTheKeysAwayInEveryWindow) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.Key(Qt::Key_A, Qt::AltModifier);  // an item to duplicate
  // Sets the box to the wanted state and closes with OK. The setting is read back from the program
  // so that a click without effect is found here, not in the key checks. A failed ASSERT leaves
  // this lambda and the test goes on.
  const auto trim = [&](bool on) {
    ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
      if (d.TrimShortcutsBox->isChecked() != on) Click(d.TrimShortcutsBox);
      Click(d.OKBtn);
    }));
    ASSERT_EQ(p.Main.Shell().Program().Settings.TrimShortcuts, on);
  };
  // Returns by how much one press of Ctrl+Alt+D changes the number of elements: 0 when the key is
  // dead, 1 when it duplicates. The window is activated first because the shortcut has to reach
  // the element window and not the main window.
  const auto duplicateKey = [&] {
    const int32_t before = p.Db().GetElementCount();
    p.Window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
    QTest::keyClick(p.Window.get(), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    QApplication::processEvents();
    return p.Db().GetElementCount() - before;
  };
  // The first list holds actions of the main window, the second those of the element window. They
  // are checked separately because each window has its own action objects, and trimming has to
  // reach both.
  const char* mainItems[] = {"MIWebPage", "MIArticleTask", "MITextRegistry", "MIAddItem", "ActAddTask"};
  const char* elementItems[] = {"MILearnBranch", "MIPostponeBranch", "MIDuplicate",         "MISaveAsDefault",
                                "MISaveFile",    "MICaseCapitalized", "MISearchTextRegistry"};
  const auto elementAction = [&](const char* name) { return p.Window->findChild<QAction*>(name); };

  trim(true);
  // The signal is sent by hand so that whatever the Edit menu does on opening has run before the
  // keys are looked at. A refresh at that moment must not bring trimmed keys back.
  emit p.Main.Menu("MIEdit")->aboutToShow();
  for (const char* name : mainItems) EXPECT_TRUE(p.Main.Action(name)->shortcut().isEmpty()) << name;
  for (const char* name : elementItems) EXPECT_TRUE(elementAction(name)->shortcut().isEmpty()) << name;
  EXPECT_EQ(duplicateKey(), 0) << "Ctrl+Alt+D is trimmed";

  trim(false);
  emit p.Main.Menu("MIEdit")->aboutToShow();
  EXPECT_EQ(p.Main.Action("MIWebPage")->shortcut(), QKeySequence("Ctrl+Alt+U"));
  EXPECT_EQ(p.Main.Action("MIArticleTask")->shortcut(), QKeySequence("Ctrl+Alt+R"));
  EXPECT_EQ(elementAction("MIDuplicate")->shortcut(), QKeySequence("Ctrl+Alt+D"));
  EXPECT_EQ(elementAction("MISearchTextRegistry")->shortcut(), QKeySequence("Ctrl+Alt+X"));
  EXPECT_EQ(duplicateKey(), 1) << "Ctrl+Alt+D duplicates again";
}

TEST_F(OptionsWindow, HelpButtonOpensTheOptionsPageAndLeavesTheDialogOpen) {
  // Declared before the program, so it is in place before anything can be opened and is destroyed
  // after the program.
  testing::TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  const std::filesystem::path pages = testing::InstallShippedHelp();
  ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
    ASSERT_TRUE(d.Help->isEnabled());
    Click(d.Help);
    EXPECT_TRUE(d.isVisible());
    Click(d.CancelBtn);
  }));
  // The whole list is compared, so the click must open exactly one page and nothing else during
  // the test may open another.
  EXPECT_EQ(desktop.Opened, std::vector<std::string>{(pages / "options.htm").string()});
}

TEST_F(OptionsWindow, PlugInInstalledFromTheDialogAndRestored) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  const std::string library = std::string(KV_TEST_PLUGIN_FOLDER) + "/test_plugin_full.so";
  ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
    d.PageControl1->setCurrentIndex(3);
    ASSERT_TRUE(d.InstallPlug->isEnabled());
    // The first file dialog is cancelled and the second accepts the library, so the same button is
    // tested without and with a file.
    Files.CancelBrowser();
    Click(d.InstallPlug);
    EXPECT_EQ(d.PlugInEdit->text().toStdString(), "(none installed)") << "nothing chosen, nothing changed";
    Files.Accept(library);
    Click(d.InstallPlug);
    EXPECT_EQ(d.PlugInEdit->text().toStdString(), "test_plugin_full.so");
    EXPECT_TRUE(testing::Contains(Box.Informations(), "Installation successful for: "))
        << testing::JoinedLines(Box.Texts());
    // The setting holds the bare file name, and the library itself lies in the "alg" folder of the
    // program. The path chosen in the file dialog is not what gets remembered.
    EXPECT_EQ(p.Db().Settings.PluginPath, "test_plugin_full.so");
    EXPECT_TRUE(std::filesystem::exists(ProgramFolder() / "alg" / "test_plugin_full.so"));
    Click(d.DefaultAlgorithm);
    EXPECT_EQ(d.PlugInEdit->text().toStdString(), "(none installed)");
    // Without full access nothing may reset the learning process.
    Click(d.Access->button(amLearnOnly));
    // The button follows the access mode as soon as that changes, without OK or a new opening of
    // the dialog.
    EXPECT_FALSE(d.InstallPlug->isEnabled());
    Click(d.Access->button(amFullAccess));
    Click(d.OKBtn);
  }));
  EXPECT_EQ(p.Db().Settings.PluginPath, "");
  EXPECT_TRUE(testing::Contains(Box.Informations(), "Algorithm KV-10 restored"));
}

// OK writes the program's copy of the current category's record (which the
// tree's category commands edit) back to the category registry; without
// full access nothing is written.
TEST_F(OptionsWindow, OkWritesTheCurrentCategoryBack) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TDatabase& db = p.Db();
  ASSERT_GT(CurrentCategory, 0);
  auto* categories = dynamic_cast<ICategoryRegistry*>(db.Registries.CategoryRegistry.get());
  ASSERT_NE(categories, nullptr);
  // Reads the record anew from the registry at every call, so it shows what is stored and not the
  // program's copy. A local number is passed, which keeps the global CurrentCategory out of reach
  // of the call.
  const auto stored = [&] {
    int32_t at = CurrentCategory;
    TCategoryRecord r{};
    categories->GetCategory(at, r);
    return r;
  };
  const uint8_t before = stored().ForgettingIndex;
  // Picks a value that is sure to differ: 7, or 8 when the stored one is already 7. An index of 7
  // thus becomes 8, and any other becomes 7.
  const uint8_t changed = before == 7 ? 8 : 7;
  CurrentCategoryRecord.ForgettingIndex = changed;
  ASSERT_TRUE(WithOptions(p, [](TOptionsDialog& d) {
    // The access is lowered before OK, so OK runs without the right to write. The registry must
    // keep the old index while the program's copy keeps the changed one for the second dialog.
    Click(d.Access->button(amLearnOnly));
    Click(d.OKBtn);
  }));
  ASSERT_EQ(CollectionAccess, amLearnOnly);
  EXPECT_EQ(stored().ForgettingIndex, before);
  ASSERT_TRUE(WithOptions(p, [](TOptionsDialog& d) {
    Click(d.Access->button(amFullAccess));
    Click(d.OKBtn);
  }));
  ASSERT_EQ(CollectionAccess, amFullAccess);
  const TCategoryRecord now = stored();
  EXPECT_EQ(now.ForgettingIndex, changed);
  // The records are compared byte for byte, so the whole record must have been written and not
  // just the forgetting index.
  EXPECT_EQ(std::memcmp(&now, &CurrentCategoryRecord, sizeof now), 0);
}

// OK shows what it changed at once: the element window draws a new default
// background, and the statistics give the new default forgetting index.
TEST_F(OptionsWindow, OkRedrawsTheBackgroundAndTheStatistics) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TDatabase& db = p.Db();
  // The image is registered in the way the collection stores it: a free slot, a file at the path
  // of that slot, then a registry member that names the slot. The folder is created first, since
  // saving the picture does not create it.
  const int32_t slot = CollectionViewSeam->AllocateSlot();
  const std::string file = CollectionViewSeam->GetFilespacePath(slot, "png", 1);
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  QImage picture(30, 20, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(QString::fromStdString(file)));
  auto* images = dynamic_cast<TRegistry*>(db.GetRegistry(rkImage));
  ASSERT_NE(images, nullptr);
  images->SetMemberFormat(images->AddObjectMember("Blue sky", slot), 5);
  TElWind& w = p.Window->Engine();
  ASSERT_NE(w.ElementNo, 0);
  ASSERT_TRUE(w.BackgroundFile.empty());
  TStatsForm& stats = *p.Main.StatisticsWindow();
  // Chosen to differ from the present default, 12 or else 13. An unchanged statistics text could
  // otherwise pass the check below.
  const int fi = db.DataRecord.DefaultForgettingIndex == 12 ? 13 : 12;
  ASSERT_TRUE(WithOptions(p, [fi](TOptionsDialog& d) {
    d.FI->setValue(fi);
    d.BackgroundEdit->setText("Blue sky");
    Click(d.OKBtn);
  }));
  // Neither window is told to refresh after the dialog closes. A background file in the element
  // window and the new index in the statistics therefore both come from OK itself.
  EXPECT_FALSE(w.BackgroundFile.empty()) << "the new default background is drawn";
  EXPECT_NE(stats.ValueOf("Average FI").toStdString().find("(" + std::to_string(fi) + "%)"), std::string::npos)
      << stats.ValueOf("Average FI").toStdString();
}

TEST_F(OptionsWindow, TheMenusOfBeginnersInTheChosenLanguage) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  // The table is written in a single-byte code page, where E9 is the accented e. The string is
  // split after that escape because the "b" that follows is a hexadecimal digit and would be read
  // as part of it.
  TTempFolder::Write(ProgramFolder() / "translat" / "TESTISH.tra",
                     "[Translation]\r\nFile=&Fichier\r\nBeginner=D\xE9" "butant\r\nMiddle=Moyen\r\n"
                     "Nothing more to learn=Rien \xE0 apprendre\r\n");
  ASSERT_TRUE(WithOptions(p, [](TOptionsDialog& d) {
    d.PageControl1->setCurrentIndex(2);
    EXPECT_GE(d.LocalizationCombo->findText("TESTISH"), 0);
    // Setting the text from code is not a choice by the user as the Down key is, so here it is OK
    // that takes the language from the list.
    d.LocalizationCombo->setCurrentText("TESTISH");
    Click(d.OKBtn);
  }));
  EXPECT_EQ(p.Main.Shell().Program().Settings.InterfaceLanguage, "TESTISH");
  QMenu* file = p.Main.Menu("MIFile");
  EXPECT_EQ(file->title().toStdString(), "&File") << "above Basic the interface stays English";
  p.ClickMenu({"MIFile", "MILevel", "ActBeginner"});
  ASSERT_EQ(UserLevel, ulBeginner);
  EXPECT_EQ(file->title().toStdString(), "&Fichier");
  EXPECT_EQ(p.Main.Action("ActBeginner")->text(), QString::fromUtf8("D\u00e9butant"));
  EXPECT_EQ(p.Main.Action("MIExit")->text().toStdString(), "E&xit") << "an empty entry shows the English text";
  Screenshot(p.Main, "main_window_translated");
  // The other windows ask the program for their texts: the element window
  // tells a beginner in his language that nothing is left to learn.
  EXPECT_TRUE(ShellSeam->TranslationInUse());
  auto* learn = p.Window->findChild<QAbstractButton*>("Learn");
  ASSERT_NE(learn, nullptr);
  QTest::mouseClick(learn, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_FALSE(Box.Informations().empty());
  // The message carries the byte E0 as stored in the table, while the menu texts above come back
  // through Qt as UTF-8. Both forms are right at their own place.
  EXPECT_EQ(Box.Informations().back(), "Rien \xE0 apprendre");
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  EXPECT_EQ(file->title().toStdString(), "&File");
  EXPECT_FALSE(ShellSeam->TranslationInUse());
}

// A beginner who picks his language in the options finds it, in the font
// of the table, on the element window's learning and navigation buttons and
// grade list, on the tree's caption and buttons (the tree not built again)
// and on the Compose toolbar; the hints are off meanwhile. Back at the
// middle level everything is English again and the hints are on.
TEST_F(OptionsWindow, TheWindowsOfBeginnersInTheChosenLanguage) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  auto* dock = p.Main.findChild<QTabWidget*>("TopPanel");
  auto* compose = p.Main.findChild<QToolBar*>("Compose");
  // The menu command toggles the toolbar, so it is used just when Compose is not docked yet;
  // otherwise it would remove it.
  if (dock->indexOf(compose) < 0) p.ClickMenu({"MIWindow", "MIToolbarMenu", "MIComposeToolbar"});
  ASSERT_GE(dock->indexOf(compose), 0);
  p.ClickMenu({"MIFile", "MILevel", "ActBeginner"});
  ASSERT_EQ(UserLevel, ulBeginner);
  ASSERT_TRUE(p.Main.HintsOn());
  TTempFolder::Write(ProgramFolder() / "translat" / "TESTISH.tra",
                     "[Translation]\r\nContents=&Sommaire\r\nSearch=Chercher\r\nNext=Suivant\r\n"
                     "History=Historique\r\nLearn=&Apprendre\r\nAdd new=Ajouter\r\nRemember=M\xE9moriser\r\n"
                     "Forget=Oublier\r\nDismiss=Ignorer\r\nShow answer=R\xE9ponse\r\nCancel=Annuler\r\n"
                     "Next repetition=&Suivante\r\nBright=Brillant\r\nGood=Bon\r\nPass=Passable\r\n"
                     "Fail=\xC9" "chec\r\nBad=Mauvais\r\nNull=Nul\r\nStop=Arr\xEAt\r\n"
                     "Cancel grade=Annuler la &note\r\nView=Voir\r\nAdd=Ajout\r\nInsert=Ins\xE9rer\r\n"
                     "Delete=Effacer\r\nCompose=Composer\r\n"
                     "[Font]\r\nInterface Font Name=Liberation Serif\r\nInterface Font Size=13\r\n");
  const QFont ownFont = p.Window->font();
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  int rebuilt = 0;
  // Counts how often the tree's model is rebuilt. The count must stay 0 through the change to the
  // language and the return to English, because captions can change without touching the tree's
  // contents.
  QObject::connect(&tree.Engine().Tree(), &QAbstractItemModel::modelReset, [&rebuilt] { ++rebuilt; });
  // A beginner has no Tools menu: the options open from the tree (Ctrl+P).
  tree.show();
  tree.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&tree));
  bool chosen = false;
  ASSERT_TRUE(testing::WithModalDialog<TOptionsDialog>(
      [&] {
        // The dialog opens once the tree window has closed.
        QTest::keyClick(tree.Outline1, Qt::Key_P, Qt::ControlModifier);
        // The key press returns before the dialog exists, so the events are kept running here
        // until the other lambda has finished. That lambda sets chosen after its click on OK.
        QTest::qWaitFor([&] { return chosen; });
      },
      [&](TOptionsDialog& d) {
        d.PageControl1->setCurrentIndex(2);
        d.LocalizationCombo->setCurrentText("TESTISH");
        Click(d.OKBtn);
        chosen = true;
      }));
  ASSERT_TRUE(ShellSeam->TranslationInUse());
  const auto text = [](QAbstractButton* b) { return b ? b->text().toStdString() : "(no button)"; };
  TElWindForm& el = *p.Window;
  // The cancel button of a repetition has a different caption for an item than for other elements.
  // The expected text, translated and English, is picked by the type of the element that happens
  // to be shown.
  const bool item = p.Db().GetElementType(el.Engine().ElementNo) == etItem;
  const QFont tableFont = ToQFont(p.Main.Shell().Translation().Font);
  EXPECT_EQ(tableFont.family().toStdString(), "Liberation Serif");
  const std::pair<const char*, const char*> translated[] = {
      {"ContentsButton", "&Sommaire"}, {"SearchButton", "Chercher"},   {"NextButton", "Suivant"},
      {"HistoryButton", "Historique"}, {"Learn", "&Apprendre"},        {"AddNew", "Ajouter"},
      {"Commit", "M\u00e9moriser"},    {"ResetButton", "Oublier"},     {"Dismiss", "Ignorer"},
      {"ShowAnswer", "R\u00e9ponse"},  {"ShowAnswerCancel", "Annuler"}, {"CancelAtGrade", "Annuler"},
      {"Bright", "Brillant"},          {"Good", "Bon"},                {"Pass", "Passable"},
      {"Fail", "\u00c9chec"},          {"Bad", "Mauvais"},             {"Null", "Nul"},
      {"StopButton", "Arr\u00eat"},    {"NextRepetition", "&Suivante"},
      // the grade of an item is cancelled, the repetition of another element
      {"RepetitionCancel", item ? "Annuler la &note" : "Annuler"}};
  for (const auto& [name, caption] : translated) {
    auto* button = el.findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(text(button), caption) << name;
    EXPECT_EQ(button->font(), tableFont) << name;
  }
  auto* grades = el.findChild<QComboBox*>("GradeCombo");
  ASSERT_EQ(grades->count(), 6);
  EXPECT_EQ(grades->itemText(0).toStdString(), "Brillant");
  EXPECT_EQ(grades->itemText(3).toStdString(), "\u00c9chec");
  for (QWidget* w : std::initializer_list<QWidget*>{&el, el.NavigationBar(), grades, el.findChild<QLabel*>("DatePanel")})
    EXPECT_EQ(w->font(), tableFont) << w->objectName().toStdString();
  // The table's entry is "&Sommaire". The title drops the access key mark and adds the
  // collection's name in brackets.
  EXPECT_EQ(tree.windowTitle().toStdString(), "Sommaire [" + p.Db().CollectionName + "]");
  EXPECT_EQ(rebuilt, 0) << "a new caption does not build the tree again";
  const std::pair<QPushButton*, const char*> treeButtons[] = {{tree.ViewBottomButton, "Voir"},
                                                              {tree.LearnButton, "&Apprendre"},
                                                              {tree.AddButton, "Ajout"},
                                                              {tree.InsertButton, "Ins\u00e9rer"},
                                                              {tree.DeleteButton, "Effacer"}};
  for (const auto& [button, caption] : treeButtons) EXPECT_EQ(button->text().toStdString(), caption);
  EXPECT_EQ(compose->windowTitle().toStdString(), "Composer");
  ASSERT_GE(dock->indexOf(compose), 0);
  // The tab's text must follow the toolbar's title. The page is found by its widget and not by its
  // text, so the lookup works in either language.
  EXPECT_EQ(dock->tabText(dock->indexOf(compose)).toStdString(), "Composer");
  EXPECT_FALSE(p.Main.HintsOn()) << "no hints while the translation is in use";
  // The hints are off in the window while the stored setting still reads true. Switching them off
  // for the translation must not overwrite the user's own choice, which is needed when English
  // returns.
  EXPECT_TRUE(TIniFile((Settings() / ProgramIniName).string()).ReadBool("Windows", "Hints", true));
  el.show();
  Screenshot(el, "element_window_translated");
  // The tree's bottom bar shows from the level Basic on, still translated.
  p.ClickMenu({"MIFile", "MILevel", "ActBasic"});
  ASSERT_TRUE(ShellSeam->TranslationInUse());
  EXPECT_EQ(tree.AddButton->text().toStdString(), "Ajout");
  tree.show();
  tree.resize(360, 400);
  QApplication::processEvents();
  EXPECT_TRUE(tree.LearnButton->isVisible());
  Screenshot(tree, "contents_translated");

  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  EXPECT_FALSE(ShellSeam->TranslationInUse());
  const std::pair<const char*, const char*> english[] = {
      {"ContentsButton", "Contents"}, {"Learn", "Learn"}, {"Commit", "Re&member"}, {"ShowAnswer", "Show Answer"},
      {"Bright", "Bright"},           {"NextRepetition", "&Next Repetition"},
      {"RepetitionCancel", item ? "Cancel &grade" : "Cancel"}};
  for (const auto& [name, caption] : english) {
    auto* button = el.findChild<QAbstractButton*>(name);
    EXPECT_EQ(text(button), caption) << name;
    // In English the buttons have the font of the element window again, and that window has the
    // font saved at the start, so nothing of the table's font is left on them.
    EXPECT_EQ(button->font(), el.font()) << name;
  }
  EXPECT_EQ(el.font(), ownFont);
  EXPECT_EQ(grades->itemText(0).toStdString(), "Bright");
  EXPECT_EQ(tree.LearnButton->text().toStdString(), "&Learn");
  EXPECT_EQ(tree.windowTitle().toStdString(), "Contents [" + p.Db().CollectionName + "]");
  EXPECT_EQ(compose->windowTitle().toStdString(), "Compose");
  // The translated page is still the Compose toolbar's.
  ASSERT_GE(dock->indexOf(compose), 0);
  EXPECT_EQ(dock->tabText(dock->indexOf(compose)).toStdString(), "Compose");
  p.ClickMenu({"MIWindow", "MIToolbarMenu", "MIComposeToolbar"});
  EXPECT_LT(dock->indexOf(compose), 0);
  EXPECT_TRUE(p.Main.HintsOn()) << "the user's hints come back";
  EXPECT_EQ(rebuilt, 0);
}

TEST_F(OptionsWindow, LocalizationTableIsMadeEditedExportedAndDeleted) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  // The name for the new table is queued here. It is asked for when the table is opened with
  // "None" selected, where there is no table to edit yet.
  Box.Input("Testish");
  const std::string exported = Base("elsewhere.tra");
  Files.Accept(exported);
  bool tableSeen = false;
  ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
    d.PageControl1->setCurrentIndex(2);
    d.LocalizationCombo->setCurrentText("None");
    // This dialog runs inside the Options dialog: the click on Localization returns when the table
    // closes. The result is kept in an outer variable and asserted later, as an ASSERT here would
    // just leave the lambda.
    tableSeen = testing::WithModalDialog<TTranslationTable>(
        [&] { Click(d.Localization); },
        [&](TTranslationTable& t) {
          EXPECT_EQ(UserLevel, ulBeginner) << "the table is edited where its texts show";
          EXPECT_EQ(t.StringGrid1->item(0, 0)->text().toStdString(), "&File");
          t.StringGrid2->item(0, 0)->setText("&Fichier");
          // Row 0 is the entry "File" and row 5 the entry "Beginner". The 60 characters exceed the
          // limit, and 42 of them arrive in both files.
          t.StringGrid2->item(5, 0)->setText(QString(60, 'x'));
          t.StringGrid1->setCurrentCell(7, 0);
          EXPECT_EQ(t.StringGrid2->currentRow(), 7) << "the grids select together";
          Screenshot(t, "localization_table");
          // Exporting comes before OK, so the exported file must be made from the grid as edited
          // and not from the table on disk. The loop below expects the same texts in both files.
          Click(t.ExportBtn);
          Click(t.OKBtn);
        });
    EXPECT_EQ(UserLevel, ulMiddle);
    EXPECT_TRUE(SameTextAscii(d.LocalizationCombo->currentText().toStdString(), "TESTISH"));
    Click(d.OKBtn);
  }));
  ASSERT_TRUE(tableSeen);
  const std::string file = UserTranslationFile("TESTISH");
  for (const std::string& written : {file, exported}) {
    ASSERT_TRUE(fs::is_regular_file(written)) << written;
    const TIniFile ini(written);
    EXPECT_EQ(ini.ReadString("Translation", "File", ""), "&Fichier");
    EXPECT_EQ(ini.ReadString("Translation", "Beginner", ""), std::string(42, 'x')) << "cut to 42 characters";
  }
  EXPECT_TRUE(SameTextAscii(p.Main.Shell().Program().Settings.InterfaceLanguage, "TESTISH"));
  p.ClickMenu({"MIFile", "MILevel", "ActBeginner"});
  EXPECT_EQ(p.Main.Menu("MIFile")->title().toStdString(), "&Fichier");

  // Delete in the table: the user's table goes and the interface is English.
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  Box.Answer(mrYes, "Do you want to delete");
  ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
    d.PageControl1->setCurrentIndex(2);
    testing::WithModalDialog<TTranslationTable>([&] { Click(d.Localization); },
                                                [&](TTranslationTable& t) {
                                                  Click(t.DeleteBtn);
                                                  EXPECT_TRUE(t.Deleted());
                                                  EXPECT_EQ(t.StringGrid2->item(0, 0)->text().toStdString(), "&File");
                                                  // The table is left with Cancel, yet the deletion
                                                  // stands: the list shows None and the file is gone.
                                                  // Cancel gives up edits in the grid, not a deletion
                                                  // already confirmed.
                                                  Click(t.CancelBtn);
                                                });
    EXPECT_EQ(d.LocalizationCombo->currentText().toStdString(), "None");
    Click(d.OKBtn);
  }));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fs::exists(exported)) << "only the user's own table is deleted";
  EXPECT_EQ(p.Main.Shell().Program().Settings.InterfaceLanguage, "None");
  EXPECT_EQ(p.Main.Menu("MIFile")->title().toStdString(), "&File");
}

TEST_F(OptionsWindow, CyrillicAndGreekTextsKeepEveryCharacterThroughTheTable) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  // 23 characters, 43 bytes as UTF-8; 51 characters, of which 42 are kept.
  const QString file = QString::fromUtf8("&\u0424\u0430\u0439\u043B \u0443\u0447\u0435\u0431\u043D\u043E\u0439 "
                                         "\u043A\u043E\u043B\u043B\u0435\u043A\u0446\u0438\u0438");
  const QString beginner = QString::fromUtf8(
      "\u0391\u03C1\u03C7\u03AC\u03C1\u03B9\u03BF\u03C2 \u03BC\u03B1\u03B8\u03B7\u03C4\u03AE\u03C2 "
      "\u03C4\u03B7\u03C2 \u03B5\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AE\u03C2 "
      "\u03B3\u03BB\u03CE\u03C3\u03C3\u03B1\u03C2 \u03BA\u03B1\u03B9 "
      "\u03B9\u03C3\u03C4\u03BF\u03C1\u03AF\u03B1\u03C2");
  ASSERT_EQ(file.size(), 23);
  ASSERT_EQ(beginner.size(), 51);
  // QString counts UTF-16 units, and each of these letters takes one, so 42 units are 42
  // characters. A limit counted in UTF-8 bytes would cut the text much shorter, and would cut the
  // 43-byte menu text too.
  const QString beginnerKept = beginner.left(42);
  Box.Input("Kyrillisch");
  auto choose = [&](const char* language) {
    ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
      d.PageControl1->setCurrentIndex(2);
      d.LocalizationCombo->setCurrentText(language);
      Click(d.OKBtn);
    }));
  };
  ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
    d.PageControl1->setCurrentIndex(2);
    d.LocalizationCombo->setCurrentText("None");
    ASSERT_TRUE(testing::WithModalDialog<TTranslationTable>([&] { Click(d.Localization); },
                                                            [&](TTranslationTable& t) {
                                                              t.StringGrid2->item(0, 0)->setText(file);
                                                              t.StringGrid2->item(5, 0)->setText(beginner);
                                                              Click(t.OKBtn);
                                                            }));
    Click(d.OKBtn);
  }));
  const TIniFile ini(UserTranslationFile("KYRILLISCH"));
  // The file holds the texts in their stored form, so they are converted to UTF-8 before being
  // compared with the original.
  EXPECT_EQ(StoredToUtf8(ini.ReadString("Translation", "File", "")), file.toStdString()) << "under the limit: whole";
  EXPECT_EQ(StoredToUtf8(ini.ReadString("Translation", "Beginner", "")), beginnerKept.toStdString())
      << "cut to 42 characters";

  // Loaded again from the file, the menus of beginners show the same texts.
  choose("English");
  choose("KYRILLISCH");
  p.ClickMenu({"MIFile", "MILevel", "ActBeginner"});
  EXPECT_EQ(p.Main.Menu("MIFile")->title().toStdString(), file.toStdString());
  EXPECT_EQ(p.Main.Action("ActBeginner")->text().toStdString(), beginnerKept.toStdString());
  Screenshot(p.Main, "main_window_cyrillic");
}

TEST_F(OptionsWindow, DeleteTranslationRemovesOnlyThatTranslationsFilesAfterTwoYeses) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  const fs::path folder = fs::path(p.Db().CollectionPath) / "translat";
  // One file is in lower case and must be deleted with the others, so the name is matched without
  // regard to case. XYZ.reg begins with the same letters and must stay, so the match is on the
  // whole name.
  for (const char* name : {"XY.reg", "XY.mem", "xy.ord", "XYZ.reg"}) TTempFolder::Write(folder / name, "x");
  struct TCase {
    TModalResult first, second;
    bool deleted;
  };
  // The cases run in this order because the last one removes the files that the others expect to
  // find. A No to the first question ends the matter, so an answer to "Sure?" is queued just for
  // the cases that get that far.
  for (const TCase& c : {TCase{mrNo, mrYes, false}, TCase{mrYes, mrCancel, false}, TCase{mrYes, mrYes, true}}) {
    Box.Answer(c.first, "Do you want to delete all translation files of XY");
    if (c.first == mrYes) Box.Answer(c.second, "Sure?");
    ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
      d.PageControl1->setCurrentIndex(2);
      d.TranslationCombo->setCurrentText("XY");
      Click(d.DeleteTranslation);
      EXPECT_EQ(d.TranslationCombo->currentText().toStdString(), c.deleted ? "NONE" : "XY");
    }));
    for (const char* name : {"XY.reg", "XY.mem", "xy.ord"}) EXPECT_EQ(fs::exists(folder / name), !c.deleted) << name;
    EXPECT_TRUE(fs::exists(folder / "XYZ.reg"));
  }
  EXPECT_EQ(p.Db().Settings.TranslationLanguage, "NONE");
  // A translation without its registry file: a warning, and no translation.
  ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
    d.PageControl1->setCurrentIndex(2);
    d.TranslationCombo->setCurrentText("QQ");
    Click(d.DeleteTranslation);
    EXPECT_EQ(d.TranslationCombo->currentText().toStdString(), "NONE");
  }));
  ASSERT_FALSE(Box.Informations().empty());
  // rfind from position 0 that returns 0 means the text begins with these words. The file name
  // after them is left out of the comparison.
  EXPECT_EQ(Box.Informations().back().rfind("Warning! File not found:\r\n", 0), 0u);
}

TEST_F(OptionsWindow, FontsPageSetsTheInterfaceTreeAndHighlightFonts) {
  const QFont before = QApplication::font();
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  // Answers the next font dialog, once it is up, with its font at the given size.
  QObject alive;
  std::function<void(int)> answerFont = [&](int points) {
    // The font dialog blocks the click that opens it, so the answer has to be scheduled before
    // that click. Every 10 ms the timer looks at the active modal window; while that is still the
    // Options dialog the cast gives null and the timer is set again. points is copied because the
    // call that received it has returned by then.
    QTimer::singleShot(10, &alive, [&, points] {
      auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) {
        answerFont(points);
        return;
      }
      QFont font = dialog->currentFont();
      font.setPointSize(points);
      dialog->setCurrentFont(font);
      QTest::keyClick(dialog, Qt::Key_Return);
    });
  };
  ASSERT_TRUE(WithOptions(p, [&](TOptionsDialog& d) {
    d.PageControl1->setCurrentIndex(6);
    answerFont(20);
    Click(d.InterfaceFontButton);
    // Asked for 20 points, the interface font stops at 14. The highlight font below keeps its 17,
    // so the limit is not one for every font of the page.
    EXPECT_EQ(d.InterfaceFontSample->font().pointSize(), 14) << "the interface font is at most 14 points";
    answerFont(17);
    Click(d.HighlightFontButton);
    answerFont(13);
    Click(d.ContentsFontButton);
    Screenshot(d, "options_fonts");
    Click(d.OKBtn);
  }));
  // The stored height of a font of that many points.
  auto height = [](int points) {
    QFont f;
    f.setPointSize(points);
    return FromQFont(f).Height;
  };
  EXPECT_EQ(p.Main.Shell().Program().Settings.MainFont.Height, height(14));
  // The new interface font is set for the application as a whole and has reached the main window
  // as soon as the dialog is closed, without a restart.
  EXPECT_EQ(QApplication::font().pointSize(), 14);
  EXPECT_EQ(p.Main.font().pointSize(), 14);
  EXPECT_EQ(p.Db().Settings.HighlighterFont.Height, height(17));
  EXPECT_EQ(p.Db().Settings.ContentsFont.Height, height(13));
  // The application's font outlives p, so it is put back for the tests that follow in the same
  // process.
  QApplication::setFont(before);
}

}  // namespace
}  // namespace kv
