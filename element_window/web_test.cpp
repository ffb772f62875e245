// The HTML control and the text documents under it, without widgets.
#include "element_window/web.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextList>

#include "element_window/rich_edit.h"
#include "foundation/html_sanitizer.h"
#include "foundation/rtf_reader.h"
#include "foundation/text_utils.h"
#include "testing/deep_pages.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Keeps the links the control hands over, in call order, so that a test can compare whole lists.
// Mark plays the part of the "Mark HTML borders" setting.
class TRecordingHost final : public IWebHost {
 public:
  std::vector<std::string> Internal, External;
  bool Mark = false;
  bool HandleInternalLink(const std::string& link) override {
    // Returning false passes the link back to the control, which then has to treat it as a page or
    // an outside address.
    if (link.find("KelvandorElementNo=(") == std::string::npos) return false;
    Internal.push_back(link);
    return true;
  }
  void OpenExternalLink(const std::string& address) override { External.push_back(address); }
  bool MarkBorders() override { return Mark; }
  TFont DefaultFont() override {
    TFont f;
    // A name that no page in these tests sets, so finding it at the selection shows that the font
    // came from the host.
    f.Name = "Default Sans";
    f.SetSize(12);
    return f;
  }
};

class WebTest : public ::testing::Test {
 protected:
  TTempFolder folder_;
  TRecordingHost host_;
  // Declared after host_, because members are built in this order and destroyed in reverse: the
  // host outlives the control that holds its pointer.
  TWeb web_{&host_};

  // The name may contain subfolders, which are created first. The full path is returned, ready for
  // LoadFile.
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = folder_.Path() / name;
    fs::create_directories(p.parent_path());
    TTempFolder::Write(p, text);
    return p.string();
  }
};

TEST_F(WebTest, FullPagesKeepTheirHeadAndBodyTag) {
  const std::string page =
      "<html><head><title>Kept title</title><style>p { color: green; }</style></head>"
      "<body dir=\"rtl\" class=\"note\" contentEditable=true><p>First <b>bold</b></p><p>caf\xC3\xA9</p></body></html>";
  web_.LoadFile(Write("page.htm", page));
  EXPECT_FALSE(web_.Modified());
  EXPECT_EQ(web_.GetDirection(), "rtl");
  // The direction stands on the body tag, which is kept apart from the document, so the paragraphs
  // have to carry it themselves.
  for (QTextBlock b = web_.Document().begin(); b.isValid(); b = b.next())
    EXPECT_EQ(b.blockFormat().layoutDirection(), Qt::RightToLeft) << "every paragraph in the page's direction";
  EXPECT_EQ(web_.PageText(), "First bold\r\ncaf\xC3\xA9");

  const std::string body = web_.GetHTML(false);
  EXPECT_EQ(body.find("<title>"), std::string::npos) << "the body alone";
  // The bytes C3 A9 are U+00E9, which is 233 in decimal.
  EXPECT_NE(body.find("caf&#233;"), std::string::npos) << "characters from 128 up as references";
  EXPECT_NE(body.find("bold"), std::string::npos);

  const std::string full = web_.GetHTML(true);
  // Searching backwards from position 0 can match only at the start, so this checks a prefix and
  // the order of head and body tag.
  EXPECT_EQ(full.rfind("<html><head><title>Kept title</title><style>p { color: green; }</style></head><body dir=\"rtl\"", 0),
            0u)
      << full;
  EXPECT_NE(full.find("class=\"note\""), std::string::npos);

  // Saved pages are never editable, whatever the letter case or quoting.
  web_.FullHTML = true;
  // FullHTML is set first so that the saved page includes its body tag, where the contentEditable
  // attribute stands.
  const std::string saved = (folder_.Path() / "saved.htm").string();
  ASSERT_EQ(web_.SaveToFile(saved), TPageSave::Written);
  const std::string written = TTempFolder::Read(saved);
  EXPECT_EQ(FindIgnoreCase(written, "contentEditable=true"), std::string::npos);
  EXPECT_NE(written.find("contentEditable=false"), std::string::npos);
  // The attribute name has 15 characters, so "=false" must follow it directly: in the first case
  // the name is at 5 and "=false" at 20. If neither were found, the two sides would still differ,
  // so a missing attribute cannot pass.
  for (const char* editable : {"<div CONTENTEDITABLE=\"true\">", "<div contenteditable = 'TRUE'>", "<p contentEditable=true>"})
    EXPECT_EQ(NeutralizeContentEditable(editable).find("=false"), NeutralizeContentEditable(editable).find("contentEditable") + 15)
        << editable;
  // A value that merely begins with "true" is left as it was.
  EXPECT_EQ(NeutralizeContentEditable("<p contentEditable=truely>"), "<p contentEditable=truely>");
}

TEST_F(WebTest, PlainPagesAreTheirTextAndAreNotStoredAsPages) {
  web_.WriteHTML("<p>Just words &lt;here&gt;</p>");
  EXPECT_TRUE(web_.Modified());
  // The paragraph markup is dropped but the escapes stay, so the result is still valid as HTML.
  EXPECT_EQ(web_.GetHTML(false), "Just words &lt;here&gt;");
  EXPECT_EQ(web_.SaveToFile((folder_.Path() / "plain.htm").string()), TPageSave::NoMarkup) << "nothing written";
  EXPECT_FALSE(fs::exists(folder_.Path() / "plain.htm"));
  // Deciding not to write also clears the flag; only a failed write keeps the page modified.
  EXPECT_FALSE(web_.Modified());

  // Here the angle brackets and the ampersand are literal characters and must not be read as
  // markup.
  web_.ShowPlainText("a <b> tag & more");
  EXPECT_EQ(web_.PageText(), "a <b> tag & more") << "a plain text shows as typed";
  EXPECT_EQ(web_.BorderState, wbPlainText);

  web_.LoadFile((folder_.Path() / "missing.htm").string());
  EXPECT_EQ(web_.PageText().rfind("Cannot find file: ", 0), 0u);
  // The message takes the page's place, yet the missing name is not remembered as the loaded file.
  EXPECT_TRUE(web_.LoadedFile.empty());
}

TEST_F(WebTest, SelectionIsCountedInCharactersEverywhere) {
  web_.WriteHTML("<p>abc</p><p>de</p>");
  // The positions are a 0, b 1, c 2, paragraph end 3, d 4, e 5, so four characters from 1 end
  // after d. The text taken out has five, because the paragraph end becomes CR LF there.
  web_.SetSelection(1, 4);
  EXPECT_EQ(web_.SelStart(), 1);
  EXPECT_EQ(web_.SelLength(), 4);
  EXPECT_EQ(web_.GetSelectedText(), "bc\r\nd") << "a paragraph end counts as one character";
  EXPECT_NE(web_.GetSelectedHTML().find("bc"), std::string::npos);
  web_.SelectAll();
  EXPECT_EQ(web_.SelStart(), 0);
  // Three letters, one paragraph end and two letters make 6, although SelectAll asks for 500000.
  EXPECT_EQ(web_.SelLength(), 6) << "clamped to the text";
  web_.SetSelection(0, 0);
  EXPECT_TRUE(web_.FindText("de"));
  EXPECT_EQ(web_.SelStart(), 4);
  // The first search left its match selected, and the next one starts from there without wrapping
  // round.
  EXPECT_FALSE(web_.FindText("de")) << "searched from the selection on";
  web_.SetCaretAt(0, 0);
  EXPECT_EQ(web_.SelLength(), 0);
  EXPECT_EQ(web_.SelStart(), 0);
}

TEST_F(WebTest, FontSizesStayInTheHtmlSteps) {
  web_.WriteHTML("<p>sized text</p>");
  // Sizes fall to a whole step of three points, limited to steps 1 to 7: 14 gives step 4 and shows
  // 12, 30 is held at step 7 and shows 21, and 2 or 0 is raised to step 1 and shows 3.
  struct Case {
    int points, shown;
  } cases[] = {{10, 9}, {14, 12}, {21, 21}, {30, 21}, {2, 3}, {0, 3}};
  for (const Case& c : cases) {
    web_.SelectAll();
    TFont font;
    font.SetSize(c.points);
    web_.SetFontPart(font, fpSize);
    EXPECT_EQ(web_.GetFont().Size(), c.shown) << c.points;
  }
  EXPECT_EQ(HtmlFontSize(-5), 1);

  // Style part: bold stays on however often it is applied.
  TFont bold = web_.GetFont();
  bold.Style = fsBold;
  // Applying a style sets it, so the second round must not switch bold off; ToggleBold below does
  // flip it.
  for (int i = 0; i < 2; ++i) {
    web_.SelectAll();
    web_.SetFontPart(bold, fpStyle);
    EXPECT_EQ(web_.GetFont().Style & fsBold, fsBold);
  }
  web_.ToggleBold();
  EXPECT_EQ(web_.GetFont().Style & fsBold, 0);
  EXPECT_EQ(web_.GetFont().Name, "Default Sans") << "what the page leaves open is the default font";

  web_.SetBackColor(0x00FFFF);
  EXPECT_EQ(web_.GetBackColor(), 0x00FFFF);
  // clWindow stands for no highlight: setting it removes the colour, and reading an unmarked
  // selection gives it back.
  web_.SetBackColor(clWindow);
  EXPECT_EQ(web_.GetBackColor(), clWindow);
}

TEST_F(WebTest, CopyWithoutSelectionTakesTheWholePage) {
  web_.WriteHTML("<p>whole page</p>");
  // Emptied first, so that the text found afterwards can only have come from CopySelection.
  QGuiApplication::clipboard()->clear();
  web_.CopySelection();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "whole page");
  EXPECT_EQ(web_.SelLength(), 0);

  // With an empty page there is no text to fall back on, so the clipboard must still hold none.
  web_.ClearDocument();
  QGuiApplication::clipboard()->clear();
  web_.CopySelection();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

TEST_F(WebTest, CommandsAndDirectionMarkThePageModified) {
  web_.WriteHTML("<p>one</p><p>two</p>");
  // WriteHTML leaves the page modified, so the flag is cleared before the command whose effect on
  // it is checked.
  web_.SetModified(false);
  web_.SelectAll();
  web_.ExecEditCommand(wcUnorderedList);
  EXPECT_TRUE(web_.Modified());
  EXPECT_EQ(web_.ListAt(), TListKind::Bullet);
  web_.ExecEditCommand(wcUnorderedList);
  EXPECT_EQ(web_.ListAt(), TListKind::None) << "a second toggle removes the list";
  web_.ExecEditCommand(wcJustifyRight);
  EXPECT_TRUE(web_.Alignment() & Qt::AlignRight);
  web_.ExecEditCommand(wcJustifyCenter);
  EXPECT_TRUE(web_.Alignment() & Qt::AlignHCenter);

  web_.SetModified(false);
  web_.SwapDirection();
  EXPECT_EQ(web_.GetDirection(), "rtl");
  EXPECT_TRUE(web_.Modified());
  // The page was written without a body tag, so the one in the full page has to be supplied along
  // with the direction.
  EXPECT_NE(web_.GetHTML(true).find("<body dir=\"rtl\">"), std::string::npos);
  web_.SwapDirection();
  EXPECT_EQ(web_.GetDirection(), "ltr");

  web_.SetModified(false);
  // Selects "one" without its paragraph end, so the deletion leaves both paragraphs in place.
  web_.SetSelection(0, 3);
  web_.DeleteSelection();
  EXPECT_TRUE(web_.Pasted);
  EXPECT_TRUE(web_.Modified());
  // A single undo brings the deleted word back.
  web_.Undo();
  EXPECT_EQ(web_.PageText(), "one\r\ntwo");
}

// A page nested far deeper than Qt's reader takes in time comes in within
// the bound by every way a page comes in: its file, a page the program
// writes, HTML pasted by the program and from the clipboard.
TEST_F(WebTest, DeepPagesComeInWithinTheBound) {
  const std::string lists = testing::NestedLists(20000);
  const std::string tables = testing::NestedTables(40);
  // Checks both depth limits and then the text: the words from the two ends of the 20000 lists and
  // 40 tables must survive, so depth may not be cut by dropping content. The route names the way
  // in when a check fails.
  const auto bounded = [&](const char* route) {
    EXPECT_LE(testing::DeepestListLevel(web_.Document()), int(MaxHtmlNesting)) << route;
    EXPECT_LE(testing::DeepestTableLevel(web_.Document()), int(MaxHtmlTableNesting)) << route;
    const std::string text = testing::ReadText(web_.Document()).toStdString();
    for (const char* word : {"w0", "w19999", "bottom", "t0", "t39"})
      EXPECT_NE(text.find(word), std::string::npos) << route << ": " << word;
  };
  web_.LoadFile(Write("deep.htm", lists + tables));
  bounded("file");
  web_.WriteHTML(lists + tables);
  bounded("written");
  // Emptied between the routes, so that text left by the previous one cannot satisfy the check.
  web_.ClearDocument();
  web_.PasteHTML(lists + tables);
  bounded("pasted by the program");
  web_.ClearDocument();
  auto* mime = new QMimeData;
  mime->setHtml(QString::fromStdString(lists + tables));
  // The clipboard takes ownership of the mime data, which is why it is created with new and not
  // deleted here.
  QGuiApplication::clipboard()->setMimeData(mime);
  web_.Paste();
  bounded("clipboard");
}

TEST_F(WebTest, LinksWithMarkupCharactersStayValid) {
  // Quotes are escaped in the address, where one would end the attribute, but stay as they are in
  // the text.
  EXPECT_EQ(HtmlLink("page.htm?a=1&b=\"2\"", "x < y & \"z\""),
            "<a href=\"page.htm?a=1&amp;b=&quot;2&quot;\">x &lt; y &amp; \"z\"</a>");
  web_.WriteHTML("<p>before</p>");
  // "before" has six characters, so the caret stands at its end and the link's text begins at
  // position 6.
  web_.SetSelection(6, 0);
  // Unescaped, the quote and bracket would close the tag early and leave the rest in the page's
  // text.
  const std::string address = "KelvandorElementNo=(5)\"><script>";
  web_.PasteHTML(HtmlLink(address, "a <b> & c"));
  EXPECT_EQ(web_.PageText(), "beforea <b> & c");
  EXPECT_EQ(web_.LinkAt(7), address);
}

TEST_F(WebTest, LinksAreFollowedThroughTheProgram) {
  Write("page_files/next.htm", "<p>next page</p>");
  web_.LoadFile(Write("page.htm", "<p><a href=\"page_files/next.htm\">local</a> "
                                  "<a href=\"KelvandorElementNo=(12)\">element</a> "
                                  "<a href=\"https://example.com/x\">web</a> <a href=\"../outside.htm\">out</a></p>"));
  // Set after loading, so that the same number further down shows it survived following a link and
  // the change of page.
  web_.LoadedMember = 9;
  web_.FollowLink("KelvandorElementNo=(12)", false);
  EXPECT_EQ(host_.Internal.size(), 1u);
  EXPECT_FALSE(web_.NavigatedAway);
  EXPECT_TRUE(web_.LastLink.empty());

  web_.FollowLink("https://example.com/x", false);
  web_.FollowLink("../outside.htm", false);
  // The page lies directly in folder_, so "../outside.htm" resolves to the parent folder. The path
  // is normalized because the comparison is by text.
  const std::string outside = (folder_.Path().parent_path() / "outside.htm").lexically_normal().string();
  EXPECT_EQ(host_.External, (std::vector<std::string>{"https://example.com/x", outside}))
      << "nothing outside the page's folder is shown in place; a file is named from the page's folder";

  web_.FollowLink("page_files/next.htm", true);
  EXPECT_FALSE(web_.NavigatedAway) << "Shift+click does nothing";
  // Sets the field alone, without SetEditable, since FollowLink is what is under test.
  web_.Editing = true;
  web_.FollowLink("page_files/next.htm", false);
  EXPECT_FALSE(web_.NavigatedAway) << "no link is followed while editing";
  web_.Editing = false;

  web_.FollowLink("page_files/next.htm", false);
  EXPECT_TRUE(web_.NavigatedAway);
  EXPECT_FALSE(web_.OwnMenu);
  EXPECT_EQ(web_.PageText(), "next page");
  EXPECT_EQ(web_.LoadedMember, 9);
  // Stops the test here if no page was kept, before GoBack is called.
  ASSERT_TRUE(web_.CanGoBack());
  web_.GoBack();
  EXPECT_FALSE(web_.NavigatedAway);
  EXPECT_FALSE(web_.CanGoBack());
  // Going back shows the first page again, whose text begins with the first link's "local".
  EXPECT_EQ(web_.PageText().substr(0, 5), "local");
}

TEST_F(WebTest, PicturesComeOnlyFromThePagesFolder) {
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  fs::create_directories(folder_.Path() / "page_files");
  ASSERT_TRUE(picture.save(QString::fromStdString((folder_.Path() / "page_files" / "a.png").string())));
  ASSERT_TRUE(picture.save(QString::fromStdString((folder_.Path() / "b.png").string())));
  // The page lies in a subfolder, so "../b.png" names a picture that does exist but outside the
  // page's folder. The mark therefore shows a refusal, not a missing file.
  web_.LoadFile(Write("pages/page.htm", "<p><img src=\"page_files/a.png\"></p>"));
  // A picture from elsewhere shows the mark of a missing one.
  auto& document = static_cast<TWebDocument&>(web_.Document());
  const auto shown = [&](const char* name) {
    // Asks the document for the resource directly, so the test needs no layout or painting.
    return document.loadResource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
  };
  EXPECT_EQ(shown("../b.png"), MissingPictureMark());
  EXPECT_EQ(shown("https://example.com/c.png"), MissingPictureMark());
  // Now the page lies next to page_files, which brings the red picture within its own folder.
  web_.LoadFile(Write("page.htm", "<p><img src=\"page_files\\a.png\"></p>"));
  EXPECT_EQ(shown("page_files/a.png").pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(WebTest, BordersMarkTheState) {
  web_.WriteHTML("<p>x</p>");
  web_.BorderState = wbStripped;
  web_.SetBorderState(wbStripped);
  EXPECT_EQ(web_.Border(), wbNone) << "without Mark HTML borders";
  web_.SetEditable(true);
  EXPECT_EQ(web_.Border(), wbEditing);
  EXPECT_TRUE(web_.Editing);
  web_.SetEditable(false);
  EXPECT_EQ(web_.Border(), wbNone);
  host_.Mark = true;
  // The state is set again because changing Mark, a plain field of the host, tells the control
  // nothing.
  web_.SetBorderState(wbStripped);
  EXPECT_EQ(web_.Border(), wbStripped);

  // Entering editing with an editing font changes nothing in the page.
  TFont font;
  font.Name = "Editing Serif";
  // The editing font applies at the caret, so text typed later takes it while the existing page
  // stays unmodified.
  web_.EditingFont = font;
  web_.SetModified(false);
  web_.SetEditable(true);
  EXPECT_FALSE(web_.Modified());
  web_.InsertText("typed");
  EXPECT_EQ(web_.GetFont().Name, "Editing Serif");

  web_.SetEditable(false);
  web_.SetReadOnly(true);
  web_.SetEditable(true);
  EXPECT_FALSE(web_.Editing) << "a read-only component never edits";
}

TEST(TextDocument, PlainTextsKeepTheirLineBreaks) {
  TTextDocument memo;
  memo.SetPlainText("first\r\nsecond");
  EXPECT_EQ(memo.PlainText(), "first\r\nsecond");
  EXPECT_FALSE(memo.Modified());
  // "first" ends at 5 and the line break counts as one, so five characters from 3 are "st", the
  // break and "se". Inserting X replaces them and joins the lines into "firXcond".
  memo.SetSelection(3, 5);
  EXPECT_EQ(memo.SelectedText(), "st\r\nse");
  memo.InsertText("X");
  EXPECT_TRUE(memo.Modified());
  EXPECT_EQ(memo.PlainText(), "firXcond");
}

TEST(RichEdit, RtfLoadedEditedAndSavedKeepsItsFormatting) {
  TRichEdit edit;
  // RTF gives sizes in half points, so \fs24 is the 12 points expected below.
  edit.LoadRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 plain {\\b bold}\\par second}");
  EXPECT_FALSE(edit.Modified());
  EXPECT_EQ(edit.PlainText(), "plain bold\r\nsecond");
  edit.SetSelection(0, 5);
  TFont italic = edit.FontAt(TFont{});
  EXPECT_EQ(italic.Name, "Arial");
  EXPECT_EQ(italic.Size(), 12);
  italic.Style = fsItalic;
  // Only the style part is applied, so the run keeps its Arial.
  edit.ApplyFont(italic, fpStyle);
  EXPECT_TRUE(edit.Modified());
  // With nothing selected, alignment and list apply to the caret's paragraph, which is why the
  // second one must come back without a list.
  edit.SetSelection(0, 0);
  edit.SetAlignment(taCenter);
  edit.ToggleList(TListKind::Bullet);
  // Reading the saved RTF back compares what it means, not how it happens to be written.
  const TRtfDocument saved = ReadRtf(edit.Rtf());
  ASSERT_EQ(saved.Paragraphs.size(), 2u);
  EXPECT_EQ(saved.Paragraphs[0].Alignment, TRtfAlignment::Center);
  EXPECT_EQ(saved.Paragraphs[0].List, TRtfList::Bullet);
  EXPECT_EQ(saved.Paragraphs[1].List, TRtfList::None);
  EXPECT_TRUE(saved.Paragraphs[0].Runs[0].Format.Italic);
  EXPECT_EQ(saved.Paragraphs[0].Runs[0].Format.Font, "Arial");
  EXPECT_TRUE(saved.Paragraphs[0].Runs.back().Format.Bold);
  EXPECT_FALSE(saved.Paragraphs[0].Runs.back().Format.Italic);
}

}  // namespace
}  // namespace kv
