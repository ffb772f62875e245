#include "foundation/mail.h"

#include <gtest/gtest.h>

#include "testing/recording_mail.h"

namespace kv {
namespace {

using Args = std::vector<std::string>;

class MailTest : public ::testing::Test {
 protected:
  testing::TRecordingMail launcher_;
  TMailMessage message_{"Ann Lee", "ann@example.org", "Tides; rm -rf ~ $(x) [Kelvandor #12]",
                        "Q: why?\r\n\r\nA: \"moon\" & sun", {"/tmp/c/12-1.rtf"}};
};

TEST_F(MailTest, TheMessageTravelsAsAnArgumentListOfItsOwn) {
  std::string error;
  ASSERT_TRUE(SendMail(message_, error)) << error;
  ASSERT_EQ(launcher_.Runs.size(), 1u);
  EXPECT_EQ(launcher_.Programs[0], "xdg-email");
  EXPECT_EQ(launcher_.Runs[0],
            (Args{"--utf8", "--subject", message_.Subject, "--body", message_.Body, "--attach", "/tmp/c/12-1.rtf",
                  "ann@example.org"}));
  EXPECT_TRUE(launcher_.Mailtos.empty());
}

TEST_F(MailTest, WithoutXdgEmailOnlyAMessageWithoutAttachmentsGoesAsMailto) {
  launcher_.Code = -1;
  std::string error;
  EXPECT_FALSE(SendMail(message_, error));
  EXPECT_NE(error.find("attachments"), std::string::npos) << error;
  EXPECT_TRUE(launcher_.Mailtos.empty());

  message_.Attachments.clear();
  ASSERT_TRUE(SendMail(message_, error)) << error;
  ASSERT_EQ(launcher_.Mailtos.size(), 1u);
  EXPECT_EQ(launcher_.Mailtos[0],
            "mailto:ann@example.org?subject=Tides%3B%20rm%20-rf%20~%20%24%28x%29%20%5BKelvandor%20%2312%5D"
            "&body=Q%3A%20why%3F%0D%0A%0D%0AA%3A%20%22moon%22%20%26%20sun");
  launcher_.MailtoOpens = false;
  EXPECT_FALSE(SendMail(message_, error));
}

TEST_F(MailTest, FailuresAndAddressesThatWouldReadAsOptionsAreRefused) {
  launcher_.Code = 3;
  std::string error;
  EXPECT_FALSE(SendMail(message_, error));
  EXPECT_NE(error.find("code 3"), std::string::npos) << error;
  launcher_.Code = 0;
  launcher_.Runs.clear();
  for (const char* address : {"--attach=/etc/passwd", "a@b.org\r\nBcc: c@d.org"}) {
    message_.Address = address;
    EXPECT_FALSE(SendMail(message_, error)) << address;
  }
  EXPECT_TRUE(launcher_.Runs.empty());
}

}  // namespace
}  // namespace kv
