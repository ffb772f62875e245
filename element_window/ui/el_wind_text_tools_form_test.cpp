// The text tools of the element window as a person reaches them: the
// spelling check (F7 and its dialog), units and encodings from the "Te&xt"
// menu, translation, and element mail from the "&E-mail" and "&Reading"
// menus, with the mail program's argument list recorded.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <filesystem>
#include <functional>
#include <fstream>

#include "collection/database.h"
#include "element_window/el_wind_commands.h"
#include "element_window/mail_answer.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "element_window/ui/spell_dialog.h"
#include "platform/codepage.h"
#include "registries/registry.h"
#include "testing/recording_mail.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using C = TElementCommand;
using testing::ProcessEvents;

// Drives the text tools through the real menus, keys and modal dialogs of the form, with the box
// answers scripted and the mail runs recorded. A test shows an element, makes one component
// current, queues the answers a command will need, and only then runs the command, because boxes
// and dialogs open while it is running. Results are read from the component, from the live
// document behind its control, or from the recorded boxes and mail runs.
class ElWindTextToolsFormTest : public testing::TElWindFormFixture {
 protected:
  // Chooses a menu item through its open menus.
  void ChooseTool(C command) {
    QAction* action = form_->CommandAction(command);
    // A failed ASSERT in this helper returns from the helper alone; the test that called it goes
    // on with the command not run.
    ASSERT_NE(action, nullptr);
    const std::vector<QMenu*> chain = MenusHolding(command);
    // The menus are opened in chain order and kept open until the action has run. The last one
    // must hold the action itself, so an action that exists but is missing from its menu fails
    // here.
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
  TTextDocument& Doc(int n) { return *W().TextControl(n); }
  void Show(int32_t e, int current) {
    W().GoToElement(e);
    W().SetCurrentComponent(current);
    ProcessEvents();
  }
  // The editing command takes no component number, so the component is made current first.
  void Edit(int n) {
    W().SetCurrentComponent(n);
    ChooseTool(C::ComponentEditing);
  }
  // Selects the first occurrence of the words. SetSelection takes a start and a length while the
  // cursor gives two positions, hence the subtraction: "5:11" in "He is 5:11 tall" runs from 6 to
  // 10, so the length is 4.
  void SelectWords(int n, const QString& words) {
    const QTextCursor found = Doc(n).Document().find(words);
    ASSERT_FALSE(found.isNull()) << Doc(n).PlainText();
    Doc(n).SetSelection(found.selectionStart(), found.selectionEnd() - found.selectionStart());
  }
  // Answers each "Spelling" dialog that opens with the button, after
  // noting the word and the replacement offered.
  void AnswerSpelling(std::vector<std::string> buttons) {
    // Must be called before the command that opens the dialog, since the modal dialog holds up the
    // test until it is answered. The list needs at least one button: the first dialog found takes
    // the front one without checking.
    pendingButtons_ = std::move(buttons);
    Poll();
  }
  void Poll() {
    // A single shot that arms itself again while buttons are left, so it waits for a late dialog
    // and goes on to the next question. It fires in the event loop of the modal dialog. The form
    // is the timer's context, so a pending shot dies with the form.
    QTimer::singleShot(5, form_.get(), [this] {
      if (auto* dialog = dynamic_cast<TSpellDialog*>(QApplication::activeModalWidget())) {
        // Recorded as word>replacement, before the click can change the fields. A word with no
        // replacement offered leaves nothing after the sign, as in "end>".
        asked_.push_back(dialog->findChild<QLineEdit*>("ErrorEdit")->text().toStdString() + ">" +
                         dialog->findChild<QLineEdit*>("ReplaceEdit")->text().toStdString());
        testing::Shoot(*dialog, "spelling_dialog");
        const std::string button = pendingButtons_.front();
        pendingButtons_.erase(pendingButtons_.begin());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromStdString(button)), Qt::LeftButton);
      }
      if (!pendingButtons_.empty()) Poll();
    });
  }
  // Returns the path without an extension, shared by the affix file and the word list. The list
  // opens with its word count, 5. Neither "teh" nor "end" is in it, so the tests can count on both
  // being questioned. Each stream is a temporary and closes at the end of its statement, so both
  // files are complete on return.
  std::string WriteDictionary() {
    const std::string base = (dictionary_.Path() / "tiny").string();
    std::ofstream(base + ".aff") << "SET UTF-8\nTRY esianrtolcdugmfphbyvkw\n";
    std::ofstream(base + ".dic") << "5\nthe\ncat\nsat\non\nmat\n";
    return base;
  }

  TTempFolder dictionary_;
  // The buttons still to be clicked, in order, and the questions seen so far. The second list
  // grows across checks within a test until it is cleared.
  std::vector<std::string> pendingButtons_, asked_;
  testing::TRecordingMail mail_;
};

TEST_F(ElWindTextToolsFormTest, F7CorrectsTehCatToTheCatThroughTheSpellingDialog) {
  W().SpellDictionary = WriteDictionary();
  const int32_t e = MakeElement({{ctText, "teh cat sat", {10, 10, 300, 40}}});
  Show(e, 1);
  ASSERT_TRUE(form_->CommandAction(C::Spellcheck)->isEnabled());
  // One button is enough: "cat" and "sat" are in the dictionary, so "teh" is the only question.
  AnswerSpelling({"Change"});
  QTest::keyClick(form_.get(), Qt::Key_F7);
  ProcessEvents();
  EXPECT_EQ(asked_, std::vector<std::string>{"teh>the"});
  EXPECT_EQ(W().GetComponentText(1), "the cat sat") << "the word alone is replaced, not its separator";
  EXPECT_EQ(W().GetComponentState(1), emPresentation);
  EXPECT_EQ(Scratch.Box.Informations(), std::vector<std::string>{"Spelling check complete"});
}

TEST_F(ElWindTextToolsFormTest, ChangeAllIgnoreAndCancelOnFormattedTexts) {
  W().SpellDictionary = WriteDictionary();
  const int32_t e = MakeElement({{ctHTML, "teh cat sat on teh mat. teh end", {10, 10, 300, 80}}});
  Show(e, 1);
  // "Change all" fixes every "teh" after one question; "Ignore" leaves
  // "end"; the word before a full stop goes without it.
  AnswerSpelling({"ChangeAll", "Ignore"});
  ChooseTool(C::Spellcheck);
  // Four unknown words, "teh" three times and "end" once, lead to two questions.
  EXPECT_EQ(asked_, (std::vector<std::string>{"teh>the", "end>"}));
  Edit(1);
  EXPECT_EQ(Doc(1).PlainText(), "the cat sat on the mat. the end");
  EXPECT_EQ(Scratch.Box.Informations().size(), 1u);

  // Cancel ends the check without the closing information.
  Scratch.Box.Clear();
  asked_.clear();
  ChooseTool(C::ComponentPresentation);
  AnswerSpelling({"Cancel"});
  ChooseTool(C::Spellcheck);
  // The earlier check already corrected every "teh", so only "end" is left. It is asked about
  // again: "Ignore" held for the first check alone.
  EXPECT_EQ(asked_, std::vector<std::string>{"end>"});
  EXPECT_TRUE(Scratch.Box.Informations().empty());
}

TEST_F(ElWindTextToolsFormTest, UnitsReplaceTheSelectionAndReportAWrongNumber) {
  const int32_t e = MakeElement({{ctText, "He is 5:11 tall, not abc", {10, 10, 300, 40}}});
  Show(e, 1);
  Edit(1);
  SelectWords(1, "5:11");
  ChooseTool(C::UnitFeet);
  // Feet and inches parted by a colon: 5 * 12 + 11 = 71 inches, times 0.0254 is 1.8034, shown as
  // 1.803 m.
  EXPECT_EQ(Doc(1).PlainText(), "He is 1.803 m tall, not abc");
  SelectWords(1, "abc");
  ChooseTool(C::UnitInch);
  EXPECT_EQ(Scratch.Box.Errors(), std::vector<std::string>{"Wrong unit number\r\nabc"});
  EXPECT_EQ(Doc(1).PlainText(), "He is 1.803 m tall, not abc");
}

TEST_F(ElWindTextToolsFormTest, Utf8EncodingAndItsRepairGoBackAndForth) {
  const int32_t e = MakeElement({{ctText, "caf\xC3\xA9", {10, 10, 300, 40}}, {ctText, "abc", {10, 60, 300, 40}}});
  Show(e, 1);
  Scratch.Box.Answer(mrYes, "Do you want to convert?");
  ChooseTool(C::EncodeUTF8);
  // The two UTF-8 bytes of the accented letter, C3 and A9, are each taken as a character and
  // encoded again: C3 becomes C3 83 and A9 becomes C2 A9. Decoding below folds the four bytes back
  // into two.
  EXPECT_EQ(StoredToUtf8(W().GetComponentText(1)), "caf\xC3\x83\xC2\xA9");
  Scratch.Box.Answer(mrYes, "Do you want to convert?");
  ChooseTool(C::DecodeUTF8);
  EXPECT_EQ(StoredToUtf8(W().GetComponentText(1)), "caf\xC3\xA9");
  W().SetCurrentComponent(2);
  // Plain ASCII has the same bytes in UTF-8, so no conversion question is expected and no answer
  // is queued.
  ChooseTool(C::EncodeUTF8);
  EXPECT_EQ(Scratch.Box.Informations(), std::vector<std::string>{"UTF-8 encoding yields no change"});
  EXPECT_EQ(W().GetComponentText(2), "abc");
}

TEST_F(ElWindTextToolsFormTest, CodePageConversionOfAnHtmlText) {
  // Windows Cyrillic bytes read as the ANSI code page.
  const int32_t e = MakeElement({{ctHTML, "\xC3\x8F\xC3\xB0\xC3\xA8", {10, 10, 300, 80}}});
  Show(e, 1);
  Scratch.Box.Input("1251");
  Scratch.Box.Choose("U", "Choose the correct conversion:");
  Scratch.Box.Answer(mrYes, "Do you want to convert?");
  ChooseTool(C::CodePage);
  ASSERT_EQ(Scratch.Box.Choices().size(), 1u);
  // The three characters stand for the bytes CF, F0 and E8, which code page 1251 reads as three
  // Cyrillic letters. The offered caption already shows the converted text, before the conversion
  // is confirmed.
  EXPECT_EQ(StoredToUtf8(Scratch.Box.Choices()[0].Captions[1]), "Unicode: \xD0\x9F\xD1\x80\xD0\xB8");
  Edit(1);
  EXPECT_EQ(Doc(1).PlainText(), "\xD0\x9F\xD1\x80\xD0\xB8");
}

TEST_F(ElWindTextToolsFormTest, TranslateAllShowsAndRestoresTheTranslation) {
  const int32_t e = MakeElement({{ctText, "cat", {10, 10, 300, 40}}, {ctHTML, "dog", {10, 60, 300, 60}}});
  Db().Settings.TranslationLanguage = "Polish";
  Db().CreateTranslationRegistry();
  auto* translations = dynamic_cast<TRegistry*>(Db().GetRegistry(rkTranslation));
  ASSERT_NE(translations, nullptr);
  Show(e, 1);
  const int32_t m = W().ComponentData->GetTextMember(1);
  // A translation sits in the translation registry at the same position as its text member, so
  // that registry must reach position m before the member there can be named.
  ASSERT_TRUE(translations->FillUpToPosition(m));
  translations->RenameMember(m, "kot", false);
  ChooseTool(C::TranslateAll);
  EXPECT_TRUE(W().ComponentData->IsTranslated(1));
  EXPECT_FALSE(W().ComponentData->IsTranslated(2)) << "only plain texts are translated";
  // The same command turns the translation off again.
  ChooseTool(C::TranslateAll);
  EXPECT_FALSE(W().ComponentData->IsTranslated(1));
  EXPECT_EQ(W().GetComponentText(1), "cat") << "the translation is never saved as the text";
}

TEST_F(ElWindTextToolsFormTest, DecodingATranslatedTextRenamesItsMember) {
  // The component shows its translation, so it cannot take a new member:
  // the member holding the mis-read text is renamed instead.
  const int32_t e = MakeElement({{ctText, "caf\xC3\x83\xC2\xA9", {10, 10, 300, 40}}});
  Db().Settings.TranslationLanguage = "Polish";
  Db().CreateTranslationRegistry();
  auto* translations = dynamic_cast<TRegistry*>(Db().GetRegistry(rkTranslation));
  ASSERT_NE(translations, nullptr);
  Show(e, 1);
  const int32_t m = W().ComponentData->GetTextMember(1);
  // The translation is stored at the position of the mis-read text's member. The component must be
  // showing it before the decoding starts, or the test would take the ordinary path of a changed
  // text.
  ASSERT_TRUE(translations->FillUpToPosition(m));
  translations->RenameMember(m, "kawiarnia", false);
  ChooseTool(C::TranslateAll);
  ASSERT_TRUE(W().ComponentData->IsTranslated(1));
  Scratch.Box.Answer(mrYes, "Do you want to convert?");
  ChooseTool(C::DecodeUTF8);
  EXPECT_EQ(W().ComponentData->GetTextMember(1), m) << "the component keeps its member";
  std::string name;
  int32_t at = m;
  Db().GetRegistry(rkText)->GetMemberName(at, name);
  // The repair is looked up in the text registry under the old number, which shows that the member
  // itself was renamed: C3 83 C2 A9 became C3 A9.
  EXPECT_EQ(StoredToUtf8(name), "caf\xC3\xA9");
  EXPECT_FALSE(W().ComponentData->IsTranslated(1)) << "the component is reloaded with its own text";
  EXPECT_EQ(StoredToUtf8(W().GetComponentText(1)), "caf\xC3\xA9");
}

TEST_F(ElWindTextToolsFormTest, AttachmentMailOfAPlainTextHasNoAttachment) {
  const int32_t e = MakeElement({{ctText, "Tides rise twice a day", {10, 10, 300, 40}}}, etTopic, "Tides");
  Show(e, 1);
  ChooseTool(C::MailAttachment);
  ASSERT_EQ(mail_.Runs.size(), 1u) << testing::JoinedLines(Scratch.Box.Texts());
  EXPECT_TRUE(mail_.Attachments().empty()) << "a .txt file is not attached";
  EXPECT_EQ(mail_.Option("--body").rfind("Please see the attachment\r\nIt includes a Kelvandor element for review\r\n", 0),
            0u);
  const std::string subject = mail_.Option("--subject");
  // The fixed characters of the tag, from the leading space to the closing bracket, number 14.
  // With a two-digit element number the last 16 characters of the subject are compared, whatever
  // title stands before them.
  EXPECT_EQ(subject.substr(subject.size() - std::to_string(e).size() - 14), " [Kelvandor #" + std::to_string(e) + "]");
}

TEST_F(ElWindTextToolsFormTest, AttachmentsStayUntilTheCollectionClosesAndOnlyTheElementsOwnGo) {
  const int32_t e = MakeElement({{ctRTF, "", {10, 10, 300, 80}}}, etTopic, "Notes");
  Show(e, 1);
  Edit(1);
  Doc(1).InsertText("Rich words");
  // Editing is left before mailing, so the typed words are in the component when the attachment is
  // made.
  ChooseTool(C::ComponentPresentation);
  ChooseTool(C::EMail);
  ASSERT_EQ(mail_.Runs.size(), 1u) << testing::JoinedLines(Scratch.Box.Texts());
  const std::vector<std::string> files = mail_.Attachments();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(fs::exists(files[0])) << "the mail program reads the file after it returns";
  EXPECT_NE(mail_.Option("--body").find("Rich words"), std::string::npos);
  // A file of element e followed by another digit belongs to another element.
  const fs::path temp = fs::path(files[0]).parent_path();
  // For element 12 this is "121-1.rtf", a name that a bare comparison with the prefix "12" would
  // wrongly accept.
  const fs::path other = temp / (std::to_string(e) + "1-1.rtf");
  std::ofstream(other) << "other";
  EXPECT_TRUE(W().IsMailTempFile(temp.string(), files[0]));
  EXPECT_FALSE(W().IsMailTempFile(temp.string(), other.string()));
  W().EmptyWindow();  // the collection closes
  EXPECT_FALSE(fs::exists(files[0]));
  EXPECT_TRUE(fs::exists(other));
}

TEST_F(ElWindTextToolsFormTest, AMailedFragmentIsMarkedWithTheAddresseeAsText) {
  const int32_t e = MakeElement({{ctHTML, "Why do tides rise?<br>#From: Ann Lee [mailto:ann@example.org]",
                                  {10, 10, 300, 100}}},
                                etTopic, "Question");
  Show(e, 1);
  Edit(1);
  // An empty selection, which the command takes as the whole text.
  Doc(1).SetSelection(0, 0);
  Scratch.Box.Choose("ADc", "Mark the sent text:");
  Scratch.Box.Input("<b>Ann</b>");
  ChooseTool(C::MailSelection);
  ASSERT_EQ(mail_.Runs.size(), 1u) << testing::JoinedLines(Scratch.Box.Texts());
  // The mail goes to the address found in the text's From line. The addressee typed above is asked
  // for after the send and goes only into the mark; the found address is its preset.
  EXPECT_EQ(mail_.Runs[0].back(), "ann@example.org");
  const std::string body = mail_.Option("--body");
  EXPECT_EQ(body.rfind("Why do tides rise?", 0), 0u) << "without a selection the whole text goes";
  EXPECT_NE(body.find("Sender ID: User of Kelvandor\r\n"), std::string::npos) << body;
  EXPECT_NE(mail_.Option("--subject").find("[Kelvandor #" + std::to_string(e) + "]"), std::string::npos);
  EXPECT_EQ(Scratch.Box.InputPresets(), std::vector<std::string>{"ann@example.org"});
  Edit(1);
  const std::string text = Doc(1).PlainText();
  // The plain text shows the typed tags literally, while the stored HTML must not contain them as
  // tags. Both checks are needed to tell escaped text from markup.
  EXPECT_NE(text.find(" >>> [mailto:<b>Ann</b>] ("), std::string::npos) << text;
  EXPECT_EQ(W().GetComponentText(1).find("<b>Ann</b>"), std::string::npos) << "the addressee is text, not markup";

  // Cancelling the addressee after the send inserts nothing.
  mail_.Runs.clear();
  Doc(1).SetSelection(0, 3);
  Scratch.Box.Choose("ADc", "Mark the sent text:");
  Scratch.Box.Input("", false);
  ChooseTool(C::MailSelection);
  // The fragment did go out; only its mark was given up.
  EXPECT_EQ(mail_.Runs.size(), 1u);
  Edit(1);
  EXPECT_EQ(Doc(1).PlainText(), text);
}

// The sender's address of a fragment comes from its text: one with a query
// or a scheme never reaches the mail program, and an information box says
// why; the fragment is not marked as sent.
TEST_F(ElWindTextToolsFormTest, ASendersAddressWithAQueryOrASchemeIsRefused) {
  struct Case {
    const char* From;
    const char* Why;
  } cases[] = {
      {"Ann Lee [mailto:ann@example.org?attach=/home/ann/.ssh/id_rsa]", "it carries a query"},
      {"Ann Lee [mailto:file:///etc/passwd]", "it names a scheme"},
      {"Ann Lee [mailto:ann@example.org&attach=/etc/passwd]", "it carries a query"},
  };
  // No choice or input is queued, because the refusal comes before the marking question. The boxes
  // are cleared for each case so that one information is counted per address, while the mail runs
  // must stay empty over all of them.
  for (const Case& c : cases) {
    const std::string html = std::string("Why do tides rise?<br>#From: ") + c.From;
    const int32_t e = MakeElement({{ctHTML, html, {10, 10, 300, 100}}}, etTopic, "Question");
    Show(e, 1);
    Edit(1);
    Doc(1).SetSelection(0, 0);
    Scratch.Box.Clear();
    ChooseTool(C::MailSelection);
    EXPECT_TRUE(mail_.Runs.empty()) << c.From;
    ASSERT_EQ(Scratch.Box.Informations().size(), 1u) << c.From << "\n" << testing::JoinedLines(Scratch.Box.Texts());
    EXPECT_NE(Scratch.Box.Informations()[0].find(c.Why), std::string::npos) << Scratch.Box.Informations()[0];
    EXPECT_TRUE(Scratch.Box.Errors().empty()) << testing::JoinedLines(Scratch.Box.Errors());
    Edit(1);
    EXPECT_EQ(Doc(1).PlainText().find(">>>"), std::string::npos) << "nothing was sent, nothing is marked";
  }
}

// The response dialog lives above the element window: a stand-in answers.
class TScriptedMailAnswer final : public IMailAnswer {
 public:
  // The question is copied before the answer is filled in, so the record holds what the window
  // passed. The answer goes back through the reference, and the window inserts it into the text.
  bool AnswerQuestionByMail(TMailQuestion& q) override {
    Asked.push_back(q);
    q.Answer = "The moon pulls the sea.";
    return true;
  }
  std::vector<TMailQuestion> Asked;
};

TEST_F(ElWindTextToolsFormTest, AnFAQResponseGoesWithItsQuestionAndAnswerInsertedBelowTheFragment) {
  const int32_t e = MakeElement({{ctHTML, "Why do tides rise?<br>#From: Ann Lee [mailto:ann@example.org]",
                                  {10, 10, 300, 100}}},
                                etTopic, "Question");
  Show(e, 1);
  Edit(1);
  SelectWords(1, "Why do tides rise?");
  TScriptedMailAnswer answers;
  TSeamGuard<IMailAnswer> guard(MailAnswerSeam, &answers);
  Scratch.Box.Choose("adcQ", "Mark the response:");
  ChooseTool(C::MailFAQ);
  ASSERT_EQ(answers.Asked.size(), 1u) << testing::JoinedLines(Scratch.Box.Texts());
  // The dialog gets whom to answer and sends the mail itself.
  EXPECT_EQ(answers.Asked[0].Question, "Why do tides rise?");
  // The address stands outside the selected words, so it was taken from the rest of the
  // component's text.
  EXPECT_EQ(answers.Asked[0].Address, "ann@example.org");
  EXPECT_EQ(answers.Asked[0].Element, e);
  EXPECT_TRUE(mail_.Runs.empty());
  Edit(1);
  const std::string text = Doc(1).PlainText();
  const std::string line(50, '_');
  // The selected fragment stays where it was; below it come the question and the answer, set off
  // by three rules of 50 underscores.
  EXPECT_NE(text.find("Why do tides rise?\r\n" + line + "\r\nWhy do tides rise?\r\n" + line +
                      "\r\nThe moon pulls the sea.\r\n" + line),
            std::string::npos)
      << text;
}

TEST_F(ElWindTextToolsFormTest, APastedMailIsNamedAfterItsSenderAndSubject) {
  QApplication::clipboard()->setText(
      "From: Ann Lee [ann@example.org]\nSent: Monday\nTo: Bo\n"
      "Subject: [list-tides] A very long subject line about the tides of the northern bay and more\n\nBody");
  QTest::mouseClick(form_->NavigationButton("PasteArticle"), Qt::LeftButton);
  ProcessEvents();
  // Pasting leaves the window on the new element, whose title is checked. The sender keeps the
  // name without the address, the list tag in brackets is dropped from the subject, and the
  // subject is cut to 64 characters, losing its last word, "more".
  EXPECT_EQ(Db().GetTitleText(W().ElementNo),
            "Ann Lee (A very long subject line about the tides of the northern bay and)");
}

}  // namespace
}  // namespace kv
