// RTF read, written back, and carried through Qt's text document: the text
// and formatting of each sample survive every step.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include "foundation/rtf_reader.h"
#include "gui/rtf_text_document.h"
#include "foundation/rtf_writer.h"
#include "testing/deep_pages.h"

namespace kv {
namespace {

// The common head of the samples: font 0 is Arial, font 1 Times New Roman in character set 238,
// font 2 Symbol. The colour table starts with an empty entry, so \cf1 is red and \cf2 green. The
// {\rtf1 group is left open for the sample to continue.
const char* const kTables = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman\fcharset238 Times New Roman;}{\f2\fnil\fcharset2{\*\panose 05050102010706020507}Symbol;}})"
                            R"({\colortbl ;\red255\green0\blue0;\red0\green128\blue0;})";

TEST(RtfReader, FormattingOfRunsAndParagraphs) {
  // Each literal after the tables holds one paragraph, so the indexes 0 to 5 below follow their
  // order.
  const TRtfDocument d = ReadRtf(std::string(kTables) +
                                 R"(\viewkind4\uc1\pard\qc\li720\ri360\fi-360\f1\fs28\b Title\b0\par)"
                                 R"(\pard\f0\fs20 plain {\i\cf1 red italic} {\ul\strike u} \highlight2 hi\par)"
                                 R"({\pntext\f2\'B7\tab}{\*\pn\pnlvlblt\pnf2\pnindent0{\pntxtb\'B7}}\fi-360\li360 one\par)"
                                 R"({\pntext\f2\'B7\tab}two\line next\par)"
                                 R"(\pard{\*\pn\pnlvlbody\pndec}\rtlpar x{\super 2}\par)"
                                 R"(\pard\plain\qj last})");
  ASSERT_EQ(d.Paragraphs.size(), 6u);
  const TRtfParagraph& title = d.Paragraphs[0];
  EXPECT_EQ(title.Alignment, TRtfAlignment::Center);
  EXPECT_EQ(title.LeftIndent, 720);
  EXPECT_EQ(title.RightIndent, 360);
  EXPECT_EQ(title.FirstIndent, -360);
  ASSERT_EQ(title.Runs.size(), 1u);
  EXPECT_EQ(title.Runs[0].Text, "Title");
  EXPECT_EQ(title.Runs[0].Format.Font, "Times New Roman");
  EXPECT_EQ(title.Runs[0].Format.Charset, 238);
  EXPECT_EQ(title.Runs[0].Format.HalfPoints, 28);
  EXPECT_TRUE(title.Runs[0].Format.Bold);

  const TRtfParagraph& body = d.Paragraphs[1];
  EXPECT_EQ(body.Alignment, TRtfAlignment::Left) << "\\pard resets the paragraph";
  EXPECT_EQ(body.Text(), "plain red italic u hi");
  // The spaces between the groups are runs of their own: "plain ", "red italic", " ", "u", " ",
  // "hi".
  ASSERT_GE(body.Runs.size(), 5u);
  EXPECT_EQ(body.Runs[0].Format.Font, "Arial");
  EXPECT_FALSE(body.Runs[0].Format.Bold) << "\\b0 ends bold";
  EXPECT_EQ(body.Runs[1].Text, "red italic");
  EXPECT_TRUE(body.Runs[1].Format.Italic);
  // Colours hold red in the low byte, so full red is 0x0000FF and the green of 128 below is
  // 0x008000.
  EXPECT_EQ(body.Runs[1].Format.Color, 0x0000FF);
  EXPECT_FALSE(body.Runs[2].Format.Italic) << "a group's formatting ends with it";
  EXPECT_TRUE(body.Runs[3].Format.Underline);
  EXPECT_TRUE(body.Runs[3].Format.Strike);
  EXPECT_EQ(body.Runs.back().Text, "hi");
  EXPECT_EQ(body.Runs.back().Format.BackColor, 0x008000);

  EXPECT_EQ(d.Paragraphs[2].List, TRtfList::Bullet);
  EXPECT_EQ(d.Paragraphs[2].Text(), "one") << "the bullet is no text";
  EXPECT_EQ(d.Paragraphs[3].List, TRtfList::Bullet) << "list kind lasts to the next \\pard";
  EXPECT_EQ(d.Paragraphs[3].Text(), "two\nnext");
  EXPECT_EQ(d.Paragraphs[4].List, TRtfList::Numbered);
  EXPECT_TRUE(d.Paragraphs[4].RightToLeft);
  EXPECT_EQ(d.Paragraphs[4].Runs.back().Format.Vertical, TRtfVerticalAlign::Super);
  EXPECT_EQ(d.Paragraphs[5].Alignment, TRtfAlignment::Justify);
  EXPECT_EQ(d.Paragraphs[5].Runs[0].Format, TRtfCharFormat{}) << "\\plain resets the characters";
  // A \line inside a paragraph gives the same \r\n as the end of a paragraph, and nothing follows
  // the last one.
  EXPECT_EQ(d.PlainText(), "Title\r\nplain red italic u hi\r\none\r\ntwo\r\nnext\r\nx2\r\nlast");
}

TEST(RtfReader, HostileNestingIsReadWithoutAStatePerGroup) {
  // The y stands behind all the closing braces, which checks that text after a deep nest is still
  // read, with the space before it.
  const std::string deep = "{\\rtf1 " + std::string(100000, '{') + "\\b x" + std::string(100000, '}') + " y}";
  const TRtfDocument d = ReadRtf(deep);
  EXPECT_EQ(d.PlainText(), "x y");
}

TEST(RtfReader, DamagedDocumentsAreReadWithoutFailing) {
  // Samples cut and mutated byte by byte: whatever comes out is written and
  // read back as the same document.
  const std::string sample = std::string(kTables) +
                             R"(\pard\qc{\pntext\'B7\tab}{\*\pn\pnlvlblt}\f1\fs28\b caf\'e9\u1055?\par{\cf2 x}\bin3 abc})";
  // The fixed seed gives the same damage on each run, so the round number printed on a failure is
  // enough to repeat it.
  uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 300; ++round) {
    // The added 1 lets the cut fall anywhere from the empty text to the whole sample.
    std::string damaged = sample.substr(0, next() % (sample.size() + 1));
    // The shift takes higher bits of the generator, since its low bits repeat after few steps.
    for (int i = 0; i < 8 && !damaged.empty(); ++i) damaged[next() % damaged.size()] = static_cast<char>(next() >> 16);
    const TRtfDocument read = ReadRtf(damaged);
    ASSERT_FALSE(read.Paragraphs.empty());
    // The comparison is with what was read from the damaged text, not with the intact sample:
    // reading may lose content, but what it gives must survive writing.
    EXPECT_EQ(ReadRtf(WriteRtf(read)), read) << round;
  }
}

TEST(RtfWriter, EscapesTextForTheBody) {
  // The pair \r\n becomes a single \line. The space after a control word ends it and is not read
  // as text.
  EXPECT_EQ(RtfEscapeText("a{b}c\\d\te\r\nf"), "a\\{b\\}c\\\\d\\tab e\\line f");
  EXPECT_EQ(RtfEscapeText("caf\xC3\xA9 \xE2\x82\xAC"), "caf\\'e9 \\'80");                // code page 1252
  EXPECT_EQ(RtfEscapeText("\xD0\x9F\xF0\x9F\x98\x80"), "\\u1055?\\u-10179?\\u-8704?");  // Cyrillic, a surrogate pair
}

// Each sample read, written and read again gives the same document; carried
// through Qt's document it keeps its text and formatting too.
TEST(RtfRoundTrip, SamplesKeepTextAndFormatting) {
  const std::string samples[] = {
      R"({\rtf1 plain text only})",
      R"({\rtf1 line one\par line two\par})",
      std::string(kTables) + R"(\f0\fs24 Arial {\f1 Times} {\b\i\ul\strike all} {\cf1 red} {\cf2\highlight1 green on red}\par)",
      std::string(kTables) + R"(\pard\qc centred\par\pard\qr right\par\pard\qj justified\par\pard\li1440\ri720\fi-720 indented})",
      std::string(kTables) + R"({\*\pn\pnlvlblt}\li720\fi-360 a\par b\par\pard{\*\pn\pnlvlbody\pndec} c\par d\par\pard tail})",
      R"({\rtf1 caf\'e9 \u1055?\u1088? \u-10179?\u-8704? tab\tab brace\{ slash\\ break\line end})",
      std::string(kTables) + R"(\rtlpar\qr right to left {\super sup} {\sub sub}\par})",
  };
  for (const std::string& rtf : samples) {
    const TRtfDocument read = ReadRtf(rtf);
    const std::string written = WriteRtf(read);
    EXPECT_TRUE(LooksLikeRtf(written));
    // The reader and writer are checked alone first, then Qt's document alone, then both together,
    // so a failure shows which step lost something.
    EXPECT_EQ(ReadRtf(written), read) << rtf << "\n" << written;

    QTextDocument qt;
    SetTextDocument(qt, read);
    EXPECT_EQ(GetTextDocument(qt), read) << rtf;
    EXPECT_EQ(ReadRtf(DocumentToRtf(qt)), read) << rtf;
    EXPECT_EQ(RtfToPlainText(written), read.PlainText());
  }
}

TEST(RtfTextDocument, FontsShowInAnInstalledFontAndKeepTheirName) {
  QTextDocument qt;
  LoadRtfIntoDocument(qt, std::string(kTables) + R"(\f1 Times)");
  const QTextCharFormat format = qt.begin().begin().fragment().charFormat();
  // The stored name must come back whether or not this system has the font.
  EXPECT_EQ(StoredFontFamily(format), "Times New Roman");
  EXPECT_FALSE(format.fontFamilies().toStringList().isEmpty());
  EXPECT_EQ(qt.toPlainText(), "Times");
}

// A rich text shown is bounded as every text is: a run without a break
// opportunity reaches the layout in pieces across its formatting runs, a
// text past its size is cut with a line saying how much is not shown, and
// what the document is given whole (a paste) stays whole.
TEST(RtfTextDocument, ShownTextsAreBoundedPastedOnesStayWhole) {
  // The spaces only end the control words, so this is one word of 30000 * 8 = 240000 letters whose
  // format changes every four letters.
  const std::string word = testing::Repeated("\\b aaaa\\b0 bbbb", 30000);
  QTextDocument shown;
  EXPECT_FALSE(LoadRtfIntoDocument(shown, "{\\rtf1 " + word + "\\par short\\par}"));
  EXPECT_LE(size_t(testing::LongestRun(shown)), MaxUnbrokenRun);
  QString letters = shown.toPlainText();
  // Breaking the word may add zero-width spaces but must not lose a letter, so these and the
  // paragraph breaks are taken out before comparing.
  letters.remove(QChar(0x200B)).remove(QLatin1Char('\n'));
  EXPECT_TRUE(letters == QString::fromStdString(testing::Repeated("aaaabbbb", 30000) + "short"));
  EXPECT_TRUE(shown.toPlainText().trimmed().endsWith(QStringLiteral("\nshort")));

  QTextDocument whole;
  EXPECT_TRUE(LoadRtfIntoDocument(whole, "{\\rtf1 " + word + "}", TTextExtent::Whole));
  EXPECT_EQ(size_t(testing::LongestRun(whole)), size_t(240000));

  QTextDocument ordinary;
  // Of the two spaces after \b0 the second is text. Spaces and paragraph ends break this text
  // often enough, so it must be shown unchanged.
  EXPECT_TRUE(LoadRtfIntoDocument(ordinary, "{\\rtf1 " + testing::Repeated("\\b some\\b0  words\\par ", 1000) + "}"));

  // 1000 words of four bytes more than the limit, so 4000 bytes of this run are left out.
  const std::string words = testing::Repeated("abc ", MaxShownText / 4 + 1000);
  QTextDocument large;
  EXPECT_FALSE(LoadRtfIntoDocument(large, "{\\rtf1 " + words + "\\par after}"));
  const QString text = large.toPlainText();
  // The 4000 bytes cut from the run, then the five letters of "after" and the one that is added
  // for each later run.
  EXPECT_TRUE(text.endsWith(QString::fromStdString(LeftOutNote(4000 + 1 + 5))));
  EXPECT_EQ(size_t(text.count(QStringLiteral("abc"))), MaxShownText / 4);
}

}  // namespace
}  // namespace kv
