// The routines every mail goes through: recipients, names and addresses,
// addresses that would smuggle options or headers, a file as the body and
// files as attachments.
#include "foundation/mapi_mail.h"

#include <gtest/gtest.h>

#include "testing/recording_mail.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

TEST(MapiMail, SplitRecipientsTakesCommasAndSemicolonsAndDropsStraySeparators) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"a@x.org, b@y.org; c@z.org", {"a@x.org", "b@y.org", "c@z.org"}},
      {" ;, a@x.org ,; ", {"a@x.org"}},
      {"", {}},
      {";;,,", {}},
      {"Ann Lee", {"Ann Lee"}},
  };
  for (const auto& [text, list] : cases) EXPECT_EQ(SplitRecipients(text), list) << text;
}

TEST(MapiMail, AddressRulesFillTheNameAndTakeAnAddressFromTheName) {
  struct TCase {
    std::string name, address, wantName, wantAddress;
  } cases[] = {
      {"", "ann@x.org", "ann@x.org", "ann@x.org"},
      {"ann@x.org", "", "ann@x.org", "ann@x.org"},  // the name holds the address
      {"Ann", "", "Ann", ""},
      {"Ann", "ann@x.org", "Ann", "ann@x.org"},
      {"bob@y.org", "Ann", "bob@y.org", "bob@y.org"},
  };
  for (TCase c : cases) {
    ApplyMailAddressRules(c.name, c.address);
    EXPECT_EQ(c.name, c.wantName);
    EXPECT_EQ(c.address, c.wantAddress);
  }
}

// Each recipient passes the check of SendMail on its own: one bad address
// among good ones stops the mail, with the information box saying why.
TEST(MapiMail, AnAddressThatWouldAddHeadersOrOptionsIsRefused) {
  testing::TRecordingMail mail;
  testing::TScriptedMessageBox box;
  for (const char* address : {"a@x.org?cc=evil@y.org", "-a@x.org", "a@x.org&body=x", "a@x.org\r\nBcc: e@y.org",
                              "a@x.org; -b@y.org"}) {
    std::string error;
    EXPECT_EQ(SendMapiMail({"", address, "s", "b", {}}, error), TMailResult::Refused) << address;
  }
  EXPECT_EQ(box.Informations().size(), 5u);
  EXPECT_TRUE(mail.Runs.empty());
  std::string error;
  EXPECT_EQ(SendMapiMail({"", "a@x.org; b@y.org", "s", "b", {}}, error), TMailResult::Sent) << error;
  ASSERT_EQ(mail.Runs.size(), 1u);
  EXPECT_EQ(mail.Runs[0].back(), "a@x.org,b@y.org");
}

TEST(MapiMail, AFileTravelsAsTheBodyOrAsAttachmentsAndAFailureNamesTheAddressee) {
  testing::TRecordingMail mail;
  testing::TScriptedMessageBox box;
  TTempFolder folder;
  const std::string file = (folder.Path() / "answers.txt").string();
  TTempFolder::Write(file, "Q1: yes\r\nQ2: no\r\n");
  std::string error;
  ASSERT_EQ(SendFileByMail({"", "ann@example.org", "Answers", "dropped", {}}, file, error), TMailResult::Sent) << error;
  EXPECT_EQ(mail.Option("--body"), "Q1: yes\r\nQ2: no\r\n");
  EXPECT_EQ(mail.Runs.back().back(), "ann@example.org");
  EXPECT_EQ(SendFileByMail({"", "ann@example.org", "Answers", "", {}}, file + ".gone", error), TMailResult::Failed);
  EXPECT_EQ(mail.Runs.size(), 1u);

  // Files go as attachments, to the address the name holds.
  ASSERT_TRUE(SendFilesByMail({"ann@example.org", "", "Files", "See them", {file, file + ".2"}}));
  EXPECT_EQ(mail.Attachments(), (std::vector<std::string>{file, file + ".2"}));
  EXPECT_EQ(mail.Runs.back().back(), "ann@example.org");
  mail.Code = 4;
  EXPECT_FALSE(SendFilesByMail({"Ann", "ann@example.org", "Files", "", {file}}));
  ASSERT_EQ(box.Errors().size(), 1u);
  EXPECT_EQ(box.Errors()[0].rfind("Error sending files\r\nTo: Ann\r\nAddr: ann@example.org\r\n", 0), 0u)
      << box.Errors()[0];
}

}  // namespace
}  // namespace kv
