// "E-mail Response" offscreen: an answer typed and sent goes to the mail
// program and into both FAQ files; a FAQ path that is no HTML page is
// refused before anything is sent; closing with an unsent answer asks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "exchange/ui/mail_response_dialog.h"
#include "testing/recording_mail.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Read in binary mode, so that line ends are compared as they were written.
std::string ResponseFileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets its own scratch collection and mail recorder. The dialogs are opened with show,
// not exec, so that the test keeps control and can click the buttons itself.
class MailResponseDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s_.Open());
    a_.Name = "Ann Lee";
    a_.Address = "ann@example.de";
    a_.Subject = "Tides";
    a_.Question = "Why do tides rise?";
    a_.Element = 12;
  }
  // Finds a widget by its object name, so renaming one in the dialog breaks the tests. A missing
  // widget is reported by name, but null is still returned.
  template <class W>
  W* Child(QDialog& d, const char* name) {
    W* w = d.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  testing::TScratchCollection s_;
  testing::TRecordingMail mail_;
  TFAQAnswer a_;
};

TEST_F(MailResponseDialog, OKSendsTheAnswerAndAppendsTheFAQEntry) {
  const fs::path faq = s_.Folder.Path() / "faq.html";
  s_.Db.Settings.FAQFile = faq.string();
  TEMDlg d(s_.Db, a_, nullptr);
  d.show();
  EXPECT_EQ(Child<QLineEdit>(d, "SenderNameL")->text(), "User of Kelvandor");
  Child<QPlainTextEdit>(d, "Answer")->setPlainText("The moon pulls.");
  if (const char* folder = std::getenv("KV_SCREENSHOTS")) d.grab().save(QString(folder) + "/mail_response_dialog.png");
  // The click is handled before mouseClick returns, so the result can be checked at once.
  QTest::mouseClick(Child<QPushButton>(d, "OK"), Qt::LeftButton);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  ASSERT_EQ(mail_.Runs.size(), 1u) << testing::JoinedLines(s_.Box.Texts());
  // The number comes from Element, 12, and the title from Subject.
  EXPECT_EQ(mail_.Option("--subject"), "FAQ #12: Tides");
  // An rfind from position 0 that yields 0 means that the body starts with this text. The fixture
  // sets no country; the one expected here fits the .de ending of the address.
  EXPECT_EQ(mail_.Option("--body").rfind("---------- Ann Lee, Germany, asked:\r\n\r\nWhy do tides rise?", 0), 0u);
  EXPECT_NE(ResponseFileText(faq).find("The moon pulls."), std::string::npos);
  std::string temp;
  ASSERT_TRUE(s_.Db.GetTempFolder(temp));
  // The copy in the collection's temporary folder must match the user's file byte for byte.
  EXPECT_EQ(ResponseFileText(faq), ResponseFileText(fs::path(temp) / "faq.htm"));
}

TEST_F(MailResponseDialog, AFAQPathThatIsNoHtmlPageIsRefusedAndNothingIsSent) {
  TEMDlg d(s_.Db, a_, nullptr);
  d.show();
  const fs::path profile = s_.Folder.Path() / ".profile";
  // This name ends in neither .htm nor .html, so OKClick stops before it stores or sends anything.
  Child<QLineEdit>(d, "FAQPath")->setText(QString::fromStdString(profile.string()));
  Child<QPlainTextEdit>(d, "Answer")->setPlainText("x");
  QTest::mouseClick(Child<QPushButton>(d, "OK"), Qt::LeftButton);
  EXPECT_TRUE(d.isVisible());
  EXPECT_TRUE(mail_.Runs.empty());
  EXPECT_FALSE(fs::exists(profile));
  ASSERT_EQ(s_.Box.Errors().size(), 1u);
  EXPECT_EQ(s_.Box.Errors()[0].rfind("The FAQ file must be an HTML file", 0), 0u);
  EXPECT_EQ(s_.Db.Settings.FAQFile, "");
}

TEST_F(MailResponseDialog, ClosingWithAnUnsentAnswerAsksAndOnlyYesCloses) {
  TEMDlg d(s_.Db, a_, nullptr);
  d.show();
  Child<QPlainTextEdit>(d, "Answer")->setPlainText("Half an answer");
  // No must leave the dialog open and still marked as edited, so that the second Cancel asks
  // again.
  s_.Box.Answer(mrNo, "Abandon message?");
  QTest::mouseClick(Child<QPushButton>(d, "Cancel"), Qt::LeftButton);
  EXPECT_TRUE(d.isVisible());
  s_.Box.Answer(mrYes, "Abandon message?");
  QTest::mouseClick(Child<QPushButton>(d, "Cancel"), Qt::LeftButton);
  EXPECT_FALSE(d.isVisible());
  EXPECT_TRUE(mail_.Runs.empty());
  // An untouched dialog closes without a question.
  TEMDlg untouched(s_.Db, a_, nullptr);
  untouched.show();
  // Counted before the click, because the questions asked earlier in this test must not disturb
  // the comparison.
  const size_t asked = s_.Box.Texts().size();
  QTest::mouseClick(Child<QPushButton>(untouched, "Cancel"), Qt::LeftButton);
  EXPECT_FALSE(untouched.isVisible());
  EXPECT_EQ(s_.Box.Texts().size(), asked);
}

}  // namespace
}  // namespace kv
