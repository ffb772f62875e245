/*
 * Feeds short literal texts to the RTF and HTML filters and compares the whole result, so that a
 * change of a single blank shows. The filters take their letters from the globals RtfFilterOptions
 * and HtmlFilterOptions; a TOptions object sets both before a call and resets both when its scope
 * ends. TablesToLists needs no letters and is called directly. The file filter and the stored
 * letters are tested on files in a temporary folder, the warning and the progress box through
 * scripted dialogs.
 */
#include "foundation/text_filters.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/shell_services.h"
#include "platform/ini_file.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_progress.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

using testing::TScriptedMessageBox;

// Sets the option letters for one test and puts the defaults back.
struct TOptions {
  // Both sets are replaced together, so a test of one filter passes an empty string for the other,
  // which it does not run.
  TOptions(const char* rtf, const char* html) {
    RtfFilterOptions = rtf;
    HtmlFilterOptions = html;
  }
  // Puts back the fixed defaults, not the letters the constructor found. Two objects alive at once
  // would disturb each other: the end of the inner one leaves the rest of the outer one's scope
  // with the default letters.
  ~TOptions() {
    RtfFilterOptions = DefaultRtfFilterOptions;
    HtmlFilterOptions = DialogHtmlFilterOptions;
  }
};

// With S on, three blanks become one and six become two. With W on, each part of a white colour
// entry goes from 255 to 210. The lower-case r leaves <b> in place while H takes the addresses
// before it; the upper-case R takes <b> and </b> as well. Letters all in lower case give the text
// back unchanged.
TEST(FilterRtfCodes, OptionGroups) {
  const struct {
    const char* Options;
    std::string Text, Filtered;
  } cases[] = {
      {"TWBASHrd", R"({\trowd\trgaph108\trleft-108\clbrdrt\brdrw10\brdrs\cellx1500\cellx3000\pard\intbl A\cell B\cell\row})",
       R"({\trleft-108\pard A  | B  |  \row})"},
      {"TWBASHrd", R"({\pntext\'b7\tab}{\*\pn\pnlvlblt\pnf1}x)", R"({\pntext*}{\*\pn\pnf1}x)"},
      {"TWBASHrd", "a   b      c", "a b  c"},
      {"TWBASHrd", R"({\colortbl;\red255\green255\blue255;})", R"({\colortbl;\red210\green210\blue210;})"},
      {"TWBASHrd", R"(see <http://x.org/a> and {\ul link\ul0} <mailto:a@b.c>!)", R"(see and { link\ul0} !)"},
      {"TWBASHrd", R"(<../page.htm> </pic.jpg> <b>)", " <b>"},
      {"TWBASHRd", "<b>bold</b> text", "bold text"},
      {"twbashrd", R"(\tab\cell   <b>)", R"(\tab\cell   <b>)"},
      {"TWBASHRd", "<only tags>", "RTF code"},
      {"TWBASHrd", "", "RTF code"},
  };
  for (const auto& c : cases) {
    // Built inside the loop, so a row's letters are gone before the next row sets its own.
    TOptions options(c.Options, "");
    EXPECT_EQ(FilterRtfCodes(c.Text), c.Filtered) << c.Options << " " << c.Text;
  }
}

TEST(FilterRtfCodes, ProtectedTextWarnsAndLosesTheProtection) {
  TScriptedMessageBox box;
  EXPECT_EQ(FilterRtfCodes(R"({\rtf1\protect\b x})"), R"({\rtf1\b x})");
  // Comparing the whole list also fails the test when a second box is shown.
  EXPECT_EQ(box.Informations(), std::vector<std::string>{"Warning! This text is marked as read-only\r\n"
                                                         "The changes will take place only when you reenter this element"});
}

// The length of the text decides: 900 characters open no box, 1001 open one. The exact limit
// between the two is not fixed by this test.
TEST(FilterRtfCodes, LongTextsShowAProgressBoxOfTheirOwn) {
  testing::TScriptedProgress progress;
  FilterRtfCodes(std::string(900, 'x'));
  EXPECT_TRUE(progress.Views().empty());
  FilterRtfCodes(std::string(1001, 'x'));
  // An ASSERT, because the lines below index the first view and must not run when there is none.
  ASSERT_EQ(progress.Views().size(), 1u);
  EXPECT_TRUE(progress.Views()[0]->Closed);
  EXPECT_EQ(progress.Views()[0]->Updates.back().Fraction, 7.0 / 8.0) << "one step per group of the 8 letters";
}

// The rows with a single letter show what that group does alone. Renaming keeps the attributes:
// <input type=text> becomes <zzzInput type=text>. T and O together rename the table as T alone
// does and make no list. The dialog's letters hold t, o and f in lower case, which is why a table
// and a font pass through them untouched.
TEST(FilterHtmlContent, OptionGroups) {
  const struct {
    const char* Options;
    std::string Text, Filtered;
  } cases[] = {
      {"S", "<script type=x>alert(1)</script>", ">"},
      {"S", R"h(<a href="javascript:go()">x</a><img src="javascript:x" onclick=f()>)h", "<a >x</a><img f()>"},
      {"S", R"(<object data=x><param name=a></object><embed src=y>z</embed>)",
       "<zzzObject data=x><zzzParam name=a></zzzObject>"},
      {"B", "<select><option>1</option></select><input type=text><button>b</button>",
       "<zzzSelect></zzzSelect><zzzInput type=text><zzzButton>b</zzzButton>"},
      {"Y", R"(<frame><div style="DISPLAY: none">x</div><o:p></o:p>)", R"(<zzzFrame><div  none">x</div>)"},
      {"I", "<iframe src=x></iframe>", "<i zzzIFrame src=x></i zzzIFrame>"},
      {"C", "a<!-- note -->b", "ab"},
      {"C", "<!-- only a comment -->", "HTM code"},
      {"F", "<font color=red>x</font><em>y</em>", "<zzzFont color=red>x</zzzFont><zzzEm>y</zzzEm>"},
      {"T", "<table align=right><tr><td>A</td></tr></table>",
       "<zzzTable zzzalign=right><zzzTR><zzzTD>A</zzzTD></zzzTR></zzzTable>"},
      {"P", "  <BR><br><P><p>Hello<P>World</P>&nbsp;<H2 class=x>Title</H2><BR><BR>-----", "HelloWorld<b>Title</B>-----"},
      {"TO", "<table><tr><td>A</td></tr></table>", "<zzzTable><zzzTR><zzzTD>A</zzzTD></zzzTR></zzzTable>"},
      {"SBYIPCtof", "<table><tr><td>A</td></tr></table><font>x</font>", "<table><tr><td>A</td></tr></table><font>x</font>"},
      {"sbyipctofe", "<script>x</script>", "<script>x</script>"},
  };
  for (const auto& c : cases) {
    TOptions options("", c.Options);
    EXPECT_EQ(FilterHtmlContent(c.Text), c.Filtered) << c.Options << " " << c.Text;
  }
}

// The marker line and its break disappear, the text ahead of them stays, the sender line goes into
// the yellow block and the subject into the blue bar. The break after the subject becomes <hr>,
// which sets the body apart.
TEST(FilterHtmlContent, MailHeaderBecomesAYellowBlockAndABlueSubjectBar) {
  TOptions options("", "E");
  // The yellow block ends with "Subject:</FONT>", which the blue bar takes
  // over and closes.
  const std::string mail =
      "Thanks!<br>-----Original Message-----<br>From: Ann<br>Subject: Plans<br>Body";
  EXPECT_EQ(FilterHtmlContent(mail),
            "Thanks!<br><FONT size=1 style=\"BACKGROUND-COLOR: #ffff80\">From: Ann<br>"
            "<b>Subject:</b><FONT style=\"BACKGROUND-COLOR: #0000ff\" color=#ffffff size=2><STRONG> Plans"
            "</FONT></FONT></STRONG><hr>Body");
  // The second marker also turns the quoted address into a bracketed one.
  const std::string quoted =
      "----- Original Message -----<br>From: Ann &lt;<A href=\"mailto:a@b.c\">a@b.c</A>&gt;<br>Subject: Hi<br>x";
  EXPECT_EQ(FilterHtmlContent(quoted),
            "<FONT size=1 style=\"BACKGROUND-COLOR: #ffff80\">From: Ann [mailto:<A href=mailto:a@b.c>a@b.c</A>];<br>"
            "<b>Subject:</b><FONT style=\"BACKGROUND-COLOR: #0000ff\" color=#ffffff size=2><STRONG> Hi"
            "</FONT></FONT></STRONG><hr>x");
  // A subject line alone starts nothing: without a marker the page comes back as it was.
  EXPECT_EQ(FilterHtmlContent("No header<br>Subject: none"), "No header<br>Subject: none");
}

// The first row labels itself too: in the two by two table both B and D get (B). An empty cell
// still counts as a column, so the z in third place is labelled H3. Escaped characters stay
// escaped in the list, so a cell reading &lt;table&gt; opens no table. A character the page's
// charset lacks becomes a number: 0x4E2D is 20013, written as the bytes E4 B8 AD in the UTF-8 page
// and as &#20013; in the Windows-1252 one.
TEST(TablesToLists, RowsBecomeItemsAndCellsCarryTheirColumnHeads) {
  const struct {
    const char* What;
    std::string Html, Lists;
  } cases[] = {
      {"two by two", "<TABLE><TR><TD>A</TD><TD>B</TD></TR><TR><TD>C</TD><TD>D</TD></TR></TABLE>",
       "<LI><OI>A (A)</OI><OI>B (B)</OI></LI><LI><OI>C (A)</OI><OI>D (B)</OI></LI>"},
      {"an empty cell keeps the cells after it", "<table><tr><td>H1</td><td>H2</td><td>H3</td></tr>"
                                                 "<tr><td>x</td><td></td><td>z</td></tr></table>",
       "<LI><OI>H1 (H1)</OI><OI>H2 (H2)</OI><OI>H3 (H3)</OI></LI><LI><OI>x (H1)</OI><OI> (H2)</OI><OI>z (H3)</OI></LI>"},
      {"an empty head adds no brackets", "<table><tr><td></td><td>H</td></tr><tr><td>a</td><td>b</td></tr></table>",
       "<LI><OI></OI><OI>H (H)</OI></LI><LI><OI>a</OI><OI>b (H)</OI></LI>"},
      {"a header cell in front keeps its column", "<table><tr><th>Name</th><td>Bob</td></tr></table>",
       "<LI><OI>Name (Name)</OI><OI>Bob (Bob)</OI></LI>"},
      {"cells are plain text on one line", "<table><tr><td>\r\n <b>bold</b>\r\ntext &amp; more </td></tr></table>",
       "<LI><OI>bold text &amp; more (bold text &amp; more)</OI></LI>"},
      {"a cell's markup characters stay text", "<table><tr><td>a &lt;b c</td><td>&lt;TD&gt;</td></tr></table>d",
       "<LI><OI>a &lt;b c (a &lt;b c)</OI><OI>&lt;TD&gt; (&lt;TD&gt;)</OI></LI>d"},
      {"a cell naming a table leaves the next table whole",
       "<table><tr><td>&lt;table&gt;</td></tr></table>mid<table><tr><td>2</td></tr></table>end",
       "<LI><OI>&lt;table&gt; (&lt;table&gt;)</OI></LI>mid<LI><OI>2 (2)</OI></LI>end"},
      {"an unclosed table and row run to the end", "x<table><tr><td>A</td><td>B", "x<LI><OI>A (A)</OI><OI>B (B)</OI></LI>"},
      {"text around and two tables", "a<table><tr><td>1</td></tr></table>b<table><tr><td>2</td></tr></table>c",
       "a<LI><OI>1 (1)</OI></LI>b<LI><OI>2 (2)</OI></LI>c"},
      {"no table", "plain <b>text</b>", "plain <b>text</b>"},
      // Accented letters stay in the page's own encoding.
      {"a UTF-8 page", "<meta charset=\"utf-8\"><table><tr><td>Caf\xC3\xA9</td><td>&eacute;&#x4E2D;</td></tr></table>",
       "<meta charset=\"utf-8\"><LI><OI>Caf\xC3\xA9 (Caf\xC3\xA9)</OI><OI>\xC3\xA9\xE4\xB8\xAD (\xC3\xA9\xE4\xB8\xAD)</OI></LI>"},
      {"a page of UTF-8 bytes naming no charset", "<table><tr><td>Z\xC3\xBCrich</td></tr></table>",
       "<LI><OI>Z\xC3\xBCrich (Z\xC3\xBCrich)</OI></LI>"},
      {"a Windows-1252 page",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
       "<table><tr><td>Caf\xE9</td><td>&eacute;&#x4E2D;</td></tr></table>",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
       "<LI><OI>Caf\xE9 (Caf\xE9)</OI><OI>\xE9&#20013; (\xE9&#20013;)</OI></LI>"},
      {"a Windows-1252 page whose bytes read as UTF-8",
       "<meta charset=\"windows-1252\"><table><tr><td>\xC3\xA9</td></tr></table>",
       "<meta charset=\"windows-1252\"><LI><OI>\xC3\xA9 (\xC3\xA9)</OI></LI>"},
      {"a page naming no charset in Windows-1252", "<table><tr><td>Z\xFCrich</td></tr></table>",
       "<LI><OI>Z\xFCrich (Z\xFCrich)</OI></LI>"},
  };
  for (const auto& c : cases) {
    // The function edits its argument in place and the rows are const, so it gets a copy.
    std::string html = c.Html;
    TablesToLists(html);
    EXPECT_EQ(html, c.Lists) << c.What;
  }
}

TEST(FilterTextFile, RewritesOnlyAChangedFile) {
  TTempFolder folder;
  // One object serves the whole test because both filters run in it.
  TOptions options("TWBASHrd", "C");
  // The inode tells whether the path still leads to the same file: it stays when the file is left
  // alone and differs when a new file has taken its place.
  auto inode = [](const std::string& path) {
    // Zero-filled, so that a failed stat gives 0 and not an indeterminate number.
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
  };
  const std::string html = folder / "page.htm", rtf = folder / "text.rtf", empty = folder / "empty.htm";
  TTempFolder::Write(html, "a<!-- b -->c");
  // Plain words without any code the RTF letters act on, so the filter returns the text unchanged.
  TTempFolder::Write(rtf, "{\\rtf1 plain}");
  TTempFolder::Write(empty, "");

  FilterTextFile(html, TTextFilter::Html);
  EXPECT_EQ(TTempFolder::Read(html), "ac");
  const auto rtfInode = inode(rtf);
  FilterTextFile(rtf, TTextFilter::Rtf);
  EXPECT_EQ(inode(rtf), rtfInode) << "an unchanged text is not written back";
  FilterTextFile(empty, TTextFilter::Html);
  EXPECT_EQ(TTempFolder::Read(empty), "") << "an empty file does not become \"HTM code\"";
}

// Both values are stored in turn under the same key. Eight letters are taken as they are, with
// their upper and lower case; TWB has three, so the whole default set is loaded and not a mixture
// of the two.
TEST(FilterOptions, StoredRtfLettersMustBeEightLong) {
  TTempFolder folder;
  TIniFile ini(folder / "kelvandor.ini");
  for (const auto& [stored, loaded] : {std::pair{"twbashRD", "twbashRD"}, std::pair{"TWB", "TWBASHrd"}}) {
    ini.WriteString("Reading", "RTF filter", stored);
    LoadRtfFilterOptions(ini);
    EXPECT_EQ(RtfFilterOptions, loaded);
  }
  // The file holds TWB at this point and the read below falls back to an empty string, so only the
  // save can produce the expected letters.
  RtfFilterOptions = "TWBASHRD";
  SaveRtfFilterOptions(ini);
  EXPECT_EQ(ini.ReadString("Reading", "RTF filter", ""), "TWBASHRD");
  // The global was set here without a TOptions, so the test itself has to put the default back for
  // those that run after it.
  RtfFilterOptions = DefaultRtfFilterOptions;
}

}  // namespace
}  // namespace kv
