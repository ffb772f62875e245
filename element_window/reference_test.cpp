// Reference labels: fields, parsing, printing and citations as tables.
#include "element_window/reference.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Each row gives a text, a label and the value expected behind it. Blanks around a value are
// trimmed, as "   Tides of Fundy  " shows, and a paragraph tag directly behind the label does not
// end the value: it is skipped and the next line is taken.
TEST(ReferenceTest, HeaderFields) {
  struct {
    std::string Text;
    const char* Label;
    std::string Expected;
  } cases[] = {
      {"#Title: Tides\r\nbody", "#Title:", "Tides"},
      {"x #Title:   Tides of Fundy  <br>next", "#Title:", "Tides of Fundy"},
      {"#Title:<P>On the next line<p>not this", "#Title:", "On the next line"},
      {"#title: lower case label", "#Title:", ""},
      {"no label here", "#Title:", ""},
      {"#Image: <img width=3 src=\"http://example.org/a.png\" alt=x> more", "#Image:",
       "<img src=\"http://example.org/a.png\">"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetHeaderField(c.Text, c.Label), c.Expected) << c.Text;
  // 400 letters exceed the limit of 300, so the value has to be cut. The test fixes the upper
  // bound and the start, not the exact length.
  const std::string longValue = GetHeaderField("#Author: " + std::string(400, 'a') + "\r\nnext", "#Author:");
  EXPECT_LE(longValue.size(), MaxReferenceValue);
  EXPECT_EQ(longValue.rfind("aaaa", 0), 0u);
  EXPECT_EQ(longValue.find("next"), std::string::npos);
}

TEST(ReferenceTest, LabelsAreStrippedAndMailHeadersKnown) {
  // The label and its colon go, the blanks around them stay: " a " and " b " meet in two blanks,
  // while "c" stood directly behind its label and brings none.
  std::string t = "#TITLE: a #link: b #Source:c";
  StripReferenceLabels(t);
  EXPECT_EQ(t, " a  b c");
  // A header needs From together with To or Subject, in any case and even on a single line. The
  // last two checks each take one of these away.
  EXPECT_TRUE(IsEMailHeader("From: a\r\nTo: b\r\nSent: today"));
  EXPECT_TRUE(IsEMailHeader("from: a subject: b date: c"));
  EXPECT_FALSE(IsEMailHeader("From: a\r\nSent: today")) << "neither To nor Subject";
  EXPECT_FALSE(IsEMailHeader("To: b Subject: c Date: d")) << "no From";
}

TEST(ReferenceTest, SenderOfPastedMail) {
  struct {
    const char* Text;
    const char* Expected;
  } cases[] = {
      {"From: Ada Byron [mailto:ada@example.org]\r\nSubject: RE: Engines\r\n", "Ada Byron [e-mail: Engines]"},
      {"Message from: Bo\r\nSubject: Notes", "Bo [e-mail: Notes]"},
      {"From: Cy\r\n", "Cy"},
      {"Subject: re: lower", " [e-mail: lower]"},
  };
  // The bracketed address and a leading "RE: " in either case are dropped. Without a subject the
  // bracket is missing too; without a sender the text starts with the blank that would have
  // followed the name.
  for (const auto& c : cases) EXPECT_EQ(GetSenderFromText(c.Text), c.Expected) << c.Text;
}

TEST(ReferenceTest, ParsingLabelsAndMail) {
  // The text has "#" labels but no mail header, so From is filled from the author. The part in
  // angle brackets is cut from the name.
  const TReference labelled = ParseReference(
      "#Title: Tides\r\n#Author: Mira Lund <Sea Lab>\r\n#E-mail: mira@example.org\r\n#Date: May 2019\r\n#Source: Sea Notes\r\n"
      "#Link: https://example.org/tides\r\nTo: nobody\r\n",
      "", "Default");
  EXPECT_EQ(labelled.Title, "Tides");
  EXPECT_EQ(labelled.Author, "Mira Lund");
  EXPECT_EQ(labelled.AuthorEMail, "mira@example.org");
  EXPECT_EQ(labelled.From, "Mira Lund");
  EXPECT_EQ(labelled.Date, "May 2019");
  EXPECT_EQ(labelled.Source, "Sea Notes");
  EXPECT_EQ(labelled.Link, "https://example.org/tides");
  EXPECT_EQ(labelled.To, "") << "not mail: the To: line is no label";

  // In a pasted mail Subject becomes the title and Sent the date, and each bracketed mailto
  // address is split off into the e-mail field beside its name.
  const TReference mail = ParseReference(
      "From: Ola Nord [mailto:ola@example.org]\r\nSent: 3 March 2021\r\nTo: Team [mailto:team@example.org]\r\n"
      "Subject: Plans\r\nCc: Kai\r\n",
      "", "");
  EXPECT_EQ(mail.From, "Ola Nord");
  EXPECT_EQ(mail.FromEMail, "ola@example.org");
  EXPECT_EQ(mail.Title, "Plans");
  EXPECT_EQ(mail.Date, "3 March 2021");
  EXPECT_EQ(mail.To, "Team");
  EXPECT_EQ(mail.ToEMail, "team@example.org");
  EXPECT_EQ(mail.CC, "Kai");

  // The default title steps in when neither text names one.
  EXPECT_EQ(ParseReference("plain words", "", "Fallback").Title, "Fallback");
  EXPECT_EQ(ParseReference("", "#Source: From member", "").Source, "From member") << "the member text is searched";
}

TEST(ReferenceTest, PrintedBlockEscapesValuesAndLinksOnlySafeAddresses) {
  TReference r;
  r.Title = "Tides <script>x</script>";
  r.Author = "Mira & Co";
  r.Link = "javascript:alert(1)";
  r.AuthorEMail = "mira@example.org";
  r.Element = 12;
  r.Article = 5;
  TReferenceSetting setting;
  setting.ElementTitle = "Child: <b>";
  setting.ArticleTitle = "Article";
  setting.ArticleValid = true;
  const std::string t = ReferenceToText(r, TReferenceForm::Element, setting);
  EXPECT_NE(t.find("#Title: Tides &lt;script&gt;x&lt;/script&gt;\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find("#Author: Mira &amp; Co [<a href=\"mailto:mira@example.org\">mira@example.org</a>]"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("#Link: javascript:alert(1)\r\n"), std::string::npos) << "no link for a script address: " << t;
  EXPECT_EQ(t.find("href=\"javascript"), std::string::npos);
  // Titles of elements are escaped like parsed values, since they may hold markup as well.
  EXPECT_NE(t.find("#Element: <a href=\"KelvandorElementNo=(12)\">12</a>: Child: &lt;b&gt;"), std::string::npos) << t;
  EXPECT_NE(t.find("#Article: <a href=\"KelvandorElementNo=(5)\">5</a>: Article"), std::string::npos) << t;

  // A raw quote would end the href attribute early, so "&" and the quotes have to be escaped
  // inside the address too.
  r.Link = "https://example.org/?a=1&b=\"2\"";
  const std::string safe = ReferenceToText(r, TReferenceForm::Element, setting);
  EXPECT_NE(safe.find("<a href=\"https://example.org/?a=1&amp;b=&quot;2&quot;\">"), std::string::npos) << safe;

  // The setting still holds titles here, but they alone do not start a block.
  EXPECT_EQ(ReferenceToText(TReference{}, TReferenceForm::Element, setting), "") << "nothing labelled, no block";

  TReference mail;
  mail.Title = "Plans";
  mail.Element = 3;
  setting.CollectionName = "Notes";
  setting.Generated = "Monday, 10:00";
  setting.Software = "Kelvandor 1";
  const std::string m = ReferenceToText(mail, TReferenceForm::Mail, setting);
  // Searching backwards from position 0 tests that the text starts this way: a separator of 50
  // signs, then the title under the name Subject.
  EXPECT_EQ(m.rfind("\r\n" + std::string(50, '=') + "\r\n#Subject: Plans\r\n", 0), 0u) << m;
  EXPECT_NE(m.find("#Element: #3 of Notes.Kno\r\n"), std::string::npos) << m;
  EXPECT_NE(m.find("#Software: Kelvandor 1"), std::string::npos);
}

TEST(ReferenceTest, Citations) {
  TReference r;
  r.Author = "Lund";
  r.Title = "Tides";
  r.Source = "Sea <Notes>";
  r.Date = "spring 2019";
  // The year is picked out of a free date text: "spring 2019" gives 2019.
  EXPECT_EQ(FormatCitation(r, false), "Lund (2019) Tides. Sea <Notes>.");
  EXPECT_EQ(FormatCitation(r, true), "Lund (2019) Tides. <i>Sea &lt;Notes&gt;</i>.");
  // Without a date the parentheses vanish with the year.
  r.Date.clear();
  r.Link = "http://example.org/t";
  EXPECT_EQ(FormatCitation(r, true), "Lund <a href=\"http://example.org/t\">Tides</a>. <i>Sea &lt;Notes&gt;</i>.");
  r.Link = "file:///etc/passwd";
  EXPECT_EQ(FormatCitation(r, true), "Lund Tides. <i>Sea &lt;Notes&gt;</i>.") << "no link outside the web and mail";
  // A scheme with nothing behind it is no address, while leading blanks and capitals do not
  // matter.
  EXPECT_FALSE(IsSafeLink("mailto:"));
  EXPECT_TRUE(IsSafeLink(" HTTPS://example.org"));
}

}  // namespace
}  // namespace kv
