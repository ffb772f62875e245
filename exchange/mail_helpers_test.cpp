// Answers by mail and the recommendation letter, as tables: countries, the
// FAQ entry and the answer's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "exchange/mail_helpers.h"
#include "testing/recording_mail.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

std::string HelperFileText(const fs::path& file) {
  // Binary, so that "\r\n" is read as written. A file that cannot be opened gives an empty text,
  // which the counts below would then show.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MailHelpers, CountryOfAddressByTopLevelDomainInAnyCase) {
  // Besides plain addresses, these cover a text without a dot ("de" is its own label), an unknown
  // label, an empty text and a dot at the end, after which the label is empty.
  const std::pair<const char*, const char*> cases[] = {
      {"ann@example.com", ""},       {"ann@example.de", "Germany"}, {"ANN@EXAMPLE.DE", "Germany"},
      {"x@uni.edu", "USA Educational"}, {"x@y.org", "Non-Profit Organisation"}, {"x@y.tv", "TV"},
      {"de", "Germany"},             {"x@y.xyz", ""},              {"", ""},
      {"x@y.de.", ""},
  };
  for (const auto& [address, country] : cases) EXPECT_EQ(CountryOfAddress(address), country) << address;
  EXPECT_EQ(TopLevelDomain("a@b.c.uk"), "uk");
}

TEST(MailHelpers, TheAnswerBodyAndTheFAQEntryEscapeTheTexts) {
  TFAQAnswer a;
  a.Address = "ann@example.de";
  a.Subject = "Tides <why>";
  a.Question = "Why do tides rise?\r\nAnd fall?";
  a.Answer = "The moon & the sun <b>pull</b>.";
  a.SenderName = "Bob";
  a.ReferenceBlock = "#Title: Tides";
  a.Element = 12;
  // A fixed date keeps the expected entry independent of the day the test runs.
  a.Date = "Mar 05, 2024";
  // The name is left empty above, so this call must take "ann" from the address before both texts
  // are compared.
  CompleteFAQAnswer(a);
  EXPECT_EQ(a.Name, "ann");
  EXPECT_EQ(FAQAnswerBody(a),
            "---------- ann, Germany, asked:\r\n\r\nWhy do tides rise?\r\nAnd fall?\r\n\r\n---------- Bob responded:"
            "\r\n\r\nThe moon & the sun <b>pull</b>.\r\n\r\n#Title: Tides");
  EXPECT_EQ(FAQEntry(a, "12-77"),
            "<hr><p><b>Tides &lt;why&gt;</b> <font size=\"1\">(<a href=\"#12-77\">#12</a>)</font><br>"
            "<font size=\"2\"><i>(ann, Germany, Mar 05, 2024)</i></font><br><b><a name=\"12-77\">Question</a>:</b><br>"
            "Why do tides rise?<br>And fall?<br><b>Answer:<br></b>The moon &amp; the sun &lt;b&gt;pull&lt;/b&gt;.");
  // With neither an '@' nor a known country, the name falls back to "Unknown" and the body has no
  // comma before "asked:".
  TFAQAnswer nobody;
  nobody.Address = "no-at-sign";
  CompleteFAQAnswer(nobody);
  EXPECT_EQ(nobody.Name, "Unknown");
  EXPECT_FALSE(nobody.Date.empty());
  EXPECT_NE(FAQAnswerBody(nobody).find("---------- Unknown asked:"), std::string::npos);
}

TEST(MailHelpers, TheFAQFileMustBeAnHtmlPage) {
  // The refused names include a second extension after ".htm" and names that are nothing but a dot
  // and letters, which have no extension.
  const std::pair<const char*, bool> cases[] = {
      {"/home/ann/faq.htm", true}, {"/home/ann/FAQ.HTML", true}, {"faq.txt", false}, {"/home/ann/.bashrc", false},
      {".htm", false},             {"faq.htm.sh", false},        {"", false},
  };
  for (const auto& [path, ok] : cases) EXPECT_EQ(IsFAQFileName(path), ok) << path;
}

TEST(MailHelpers, EachAnswerAppendsOneLineToBothFAQFilesAlsoWhenTheMailFails) {
  TTempFolder folder;
  testing::TScratchCollection s;  // the clock and the message box
  testing::TRecordingMail mail;
  const fs::path faq = folder.Path() / "faq.htm", temp = folder.Path() / "temp";
  fs::create_directories(temp);
  TFAQAnswer a;
  a.Name = "Ann";
  a.Address = "ann@example.org, carl@example.de";
  a.Subject = "Tides";
  a.Question = "Why?";
  a.Answer = "Moon.";
  a.Element = 7;
  ASSERT_TRUE(SendFAQAnswer(a, faq.string(), temp.string()));
  // ASSERT and not EXPECT, since Runs[0] is read below and must exist.
  ASSERT_EQ(mail.Runs.size(), 1u);
  EXPECT_EQ(mail.Option("--subject"), "FAQ #7: Tides");
  // The two addresses arrive as one argument, without the blank that followed the comma.
  EXPECT_EQ(mail.Runs[0].back(), "ann@example.org,carl@example.de");
  mail.Code = 4;  // the mail program fails
  // The same record is used again, already completed by the first call; the entry is written
  // before the mail fails.
  EXPECT_FALSE(SendFAQAnswer(a, faq.string(), temp.string()));
  for (const fs::path& file : {faq, temp / "faq.htm"}) {
    const std::string text = HelperFileText(file);
    // Two calls so far, one line end each: a line break left inside an entry would raise the
    // count.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << file;
    EXPECT_EQ(text.rfind("<hr><p><b>Tides</b>", 0), 0u);
  }
  // A FAQ path that is no HTML page is never written; the mail still goes.
  mail.Code = 0;
  const fs::path script = folder.Path() / "startup.sh";
  EXPECT_TRUE(SendFAQAnswer(a, script.string(), temp.string()));
  EXPECT_FALSE(fs::exists(script));
  ASSERT_FALSE(s.Box.Errors().empty());
  // rfind with position 0 tests the beginning only, so the cause that follows the file name is
  // left open.
  EXPECT_EQ(s.Box.Errors().back().rfind("Error writing FAQ reponse\r\nFile: " + script.string(), 0), 0u);
}

}  // namespace
}  // namespace kv
