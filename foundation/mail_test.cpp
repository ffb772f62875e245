/*
 * Checks how messages and mailto: addresses reach the mail program, without starting one. The
 * recording launcher keeps the argument lists and mailto: addresses it is given, and its Code and
 * MailtoOpens set the outcome; the scripted message box collects what the user would be told. The
 * tests go from the argument list through the mailto: fallback and the exit codes to the address
 * rules, which are tried both through SendMail and through ShellOpenFile.
 */
#include "foundation/mail.h"

#include <gtest/gtest.h>

#include "foundation/shell_open.h"
#include "testing/recording_desktop.h"
#include "testing/recording_mail.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

using Args = std::vector<std::string>;

class MailTest : public ::testing::Test {
 protected:
  // The fixture is built anew for each test, so a Code or an address changed in one does not reach
  // the next.
  testing::TRecordingMail launcher_;
  // Shell characters in the subject, quotes and line breaks in the body: quoting or splitting on
  // the way would break the exact comparisons below.
  TMailMessage message_{"Ann Lee", "ann@example.org", "Tides; rm -rf ~ $(x) [Kelvandor #12]",
                        "Q: why?\r\n\r\nA: \"moon\" & sun", {"/tmp/c/12-1.rtf"}};
};

TEST_F(MailTest, TheMessageTravelsAsAnArgumentListOfItsOwn) {
  std::string error;
  ASSERT_EQ(SendMail(message_, error), TMailResult::Sent) << error;
  ASSERT_EQ(launcher_.Runs.size(), 1u);
  EXPECT_EQ(launcher_.Programs[0], "xdg-email");
  // The whole list is compared, so the order counts as well: options first, the address last.
  EXPECT_EQ(launcher_.Runs[0],
            (Args{"--utf8", "--subject", message_.Subject, "--body", message_.Body, "--attach", "/tmp/c/12-1.rtf",
                  "ann@example.org"}));
  EXPECT_TRUE(launcher_.Mailtos.empty());
}

// A missing mail program is no fault of this one: an information box names
// what to install, and the caller reports nothing more.
TEST_F(MailTest, WithoutXdgEmailOnlyAMessageWithoutAttachmentsGoesAsMailto) {
  testing::TScriptedMessageBox box;
  // The launcher's answer for a program that could not start. The attachment in message_ then
  // rules out the mailto: route, hence Refused.
  launcher_.Code = -1;
  std::string error;
  EXPECT_EQ(SendMail(message_, error), TMailResult::Refused);
  EXPECT_TRUE(launcher_.Mailtos.empty());
  ASSERT_EQ(box.Informations().size(), 1u);
  EXPECT_NE(box.Informations()[0].find("xdg-email (package xdg-utils)"), std::string::npos);

  // Code is still -1; without the attachment the same message may go as a mailto: address.
  message_.Attachments.clear();
  ASSERT_EQ(SendMail(message_, error), TMailResult::Sent) << error;
  ASSERT_EQ(launcher_.Mailtos.size(), 1u);
  // '@' stays readable while ';' becomes %3B, '#' %23 and CR LF %0D%0A. The '&' in the body
  // becomes %26, so the body does not end there.
  EXPECT_EQ(launcher_.Mailtos[0],
            "mailto:ann@example.org?subject=Tides%3B%20rm%20-rf%20~%20%24%28x%29%20%5BKelvandor%20%2312%5D"
            "&body=Q%3A%20why%3F%0D%0A%0D%0AA%3A%20%22moon%22%20%26%20sun");
  // With xdg-email missing and the mailto: handler failing too, no route is left. The box is not
  // cleared in this test, so the counts run on: 1, 2, 3.
  launcher_.MailtoOpens = false;
  EXPECT_EQ(SendMail(message_, error), TMailResult::Refused);
  EXPECT_EQ(box.Informations().size(), 2u);
  // xdg-email's own "no tool found" is the same missing program.
  launcher_.Code = 3;
  EXPECT_EQ(SendMail(message_, error), TMailResult::Refused);
  EXPECT_EQ(box.Informations().size(), 3u);
  EXPECT_TRUE(box.Errors().empty());
}

TEST_F(MailTest, AFailureOfTheMailProgramKeepsItsCode) {
  // A positive code other than 3: the program ran and failed, so the result is Failed and error
  // must name the code.
  launcher_.Code = 4;
  std::string error;
  EXPECT_EQ(SendMail(message_, error), TMailResult::Failed);
  EXPECT_NE(error.find("code 4"), std::string::npos) << error;
}

// An address from outside text that could change what the mail program
// does is refused before it starts, with an information box saying why.
TEST_F(MailTest, AddressesThatAreOptionsHeadersQueriesOrSchemesAreRefused) {
  testing::TScriptedMessageBox box;
  // Why is a piece of the reason shown, enough to tell which rule fired. "--attach=/etc/passwd"
  // also holds a '=', but the test for '-' comes first and gives its reason.
  struct Case {
    const char* Address;
    const char* Why;
  } cases[] = {
      {"--attach=/etc/passwd", "read as an option"},
      {"ann@example.org, -x@example.org", "read as an option"},
      {"a@b.org\r\nBcc: c@d.org", "add a header or a recipient"},
      {"Ann <ann@example.org>", "add a header or a recipient"},
      {"ann@example.org;eve@example.org", "add a header or a recipient"},
      {"ann@example.org?attach=/home/ann/.ssh/id_rsa", "carries a query"},
      {"ann@example.org&attach=/etc/passwd", "carries a query"},
      {"ann%40example.org", "carries a query"},
      {"mailto:ann@example.org", "names a scheme"},
      {"file:///etc/passwd", "names a scheme"},
  };
  for (const Case& c : cases) {
    // Cleared in each round, so that the count of 1 below belongs to this address alone.
    box.Clear();
    message_.Address = c.Address;
    std::string error;
    EXPECT_EQ(SendMail(message_, error), TMailResult::Refused) << c.Address;
    ASSERT_EQ(box.Informations().size(), 1u) << c.Address;
    EXPECT_NE(box.Informations()[0].find(c.Why), std::string::npos) << box.Informations()[0];
    EXPECT_NE(box.Informations()[0].find(c.Address), std::string::npos) << box.Informations()[0];
    EXPECT_TRUE(box.Errors().empty());
  }
  // Checked after the loop for the whole table: a refused address reaches neither xdg-email nor
  // the mailto: route.
  EXPECT_TRUE(launcher_.Runs.empty());
  EXPECT_TRUE(launcher_.Mailtos.empty());
  // Several plain addresses go.
  message_.Address = "ann@example.org, bo@example.org";
  std::string error;
  EXPECT_EQ(SendMail(message_, error), TMailResult::Sent) << error;
}

// A mailto: address followed from a page or opened by a script passes the
// same check: its addressee and copies, and no field but subject and body.
TEST_F(MailTest, MailtoAddressesOpenedThroughTheDesktopPassTheSameCheck) {
  testing::TScriptedMessageBox box;
  // Receives what ShellOpenFile lets through; Opened shows whether an address got as far as the
  // desktop.
  testing::TRecordingDesktop desktop;
  for (const char* address : {"mailto:ann@example.org", "mailto:ann@example.org?subject=Tides&body=Why%3F",
                              "mailto:ann@example.org?cc=bo@example.org"})
    EXPECT_GT(ShellOpenFile(address), 32) << address;
  EXPECT_EQ(desktop.Opened.size(), 3u);
  EXPECT_TRUE(box.Texts().empty()) << testing::JoinedLines(box.Texts());
  // Emptied so that the last check sees the refused addresses only. These fail for different
  // reasons: "attach", "Attachment" and "X-Mailer" as fields, "%3Fattach" for the '?' found after
  // decoding, "--attach" and "cc=-x" for the leading '-'.
  desktop.Opened.clear();
  for (const char* address : {"mailto:ann@example.org?attach=/home/ann/.ssh/id_rsa",
                              "mailto:ann@example.org?Attachment=%2Fetc%2Fpasswd",
                              "mailto:ann%40example.org%3Fattach%3D%2Fetc%2Fpasswd",
                              "mailto:--attach=/etc/passwd", "mailto:ann@example.org?cc=-x@example.org",
                              "mailto:ann@example.org?X-Mailer=y"}) {
    box.Clear();
    // The refusal reaches the caller as a shell error code, below the 32 that a successful opening
    // exceeds.
    EXPECT_EQ(ShellOpenFile(address), SE_ERR_ACCESSDENIED) << address;
    ASSERT_EQ(box.Informations().size(), 1u) << address;
    EXPECT_NE(box.Informations()[0].find("cannot be used"), std::string::npos) << box.Informations()[0];
  }
  EXPECT_TRUE(desktop.Opened.empty());
}

}  // namespace
}  // namespace kv
