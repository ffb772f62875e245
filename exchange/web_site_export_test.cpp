// The web-site export of a small tree: the pages against golden text, the
// leaves as tables on their parent's page, the template's tags, images
// copied into the site, and the folder rules (only the collection's own
// html folder is emptied; nothing lands beside the program).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "collection/component_data.h"
#include "collection/item_texts.h"
#include "exchange/web_site_export.h"
#include "foundation/document_text.h"
#include "testing/recording_desktop.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TScratchCollection;

bool SiteTextShown(const std::vector<std::string>& texts, const std::string& part) {
  for (const std::string& t : texts)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

// Each test gets a fresh collection with root 1 "Geography", two topics below it (Rivers with Nile
// and Amazon, Lakes with Baikal) and the item Loose directly under the root. The tests rely on
// this shape: three elements with children give three pages, and the four leaves have none of
// their own.
class SiteExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    S.Db.SetTitleText(1, "Geography");
    // The ampersand and angle brackets here and in the site title make the pages show whether
    // titles are escaped.
    Rivers = S.AddElement(etTopic, 1, "Rivers & <Streams>");
    Nile = Item(Rivers, "Nile", "Longest river?", "The Nile");
    Amazon = Item(Rivers, "Amazon", "Largest by flow?", "Amazon & Orinoco");
    Lakes = S.AddElement(etTopic, 1, "Lakes");
    Baikal = Item(Lakes, "Baikal", "Deepest lake?", "Baikal");
    Loose = Item(1, "Loose leaf", "Capital of Peru?", "Lima");
    Settings.Title = "World & Water";
    // The folder is asked of the open collection, so this has to follow Open; it is the one folder
    // the export agrees to empty.
    Settings.OutputFolder = CollectionHtmlFolder(S.Db);
    Settings.Root = 1;
  }
  int32_t Item(int32_t parent, const std::string& title, const std::string& q, const std::string& a) {
    const int32_t e = S.AddElement(etItem, parent, title);
    TItemTexts texts;
    SetItemTexts(texts, q, a);
    S.Db.BuildComponentsFromTexts(e, texts);
    // Set again after the components are built, so that the element ends with the given title
    // whatever the building does to it.
    S.Db.SetTitleText(e, title);
    return e;
  }
  std::string Page(const std::string& name) { return ReadFileToString((fs::path(Settings.OutputFolder) / name).string()); }
  // Pages are named by element number; the root of an export is the exception and is index.htm.
  std::string Html(int32_t e) { return std::to_string(e) + ".htm"; }

  TScratchCollection S;
  testing::TRecordingDesktop Desktop;
  THTMLExportSettings Settings;
  int32_t Rivers = 0, Nile = 0, Amazon = 0, Lakes = 0, Baikal = 0, Loose = 0;
};

// The page of a topic with two leaves, line for line (the date line aside).
TEST_F(SiteExport, ABranchPageMatchesItsGoldenText) {
  ASSERT_TRUE(ExportHTMLSite(S.Db, Settings));
  // This is the one test that leaves out the last argument of ExportHTMLSite, and the site is then
  // opened: exactly one file, the index, though the page compared below is that of Rivers.
  EXPECT_EQ(Desktop.Opened, std::vector<std::string>{(fs::path(Settings.OutputFolder) / "index.htm").string()});
  std::string page = Page(Html(Rivers));
  // The date changes from run to run, so the line is cut from "date: " up to its line break and a
  // fixed text put in; the break itself stays. The first match is taken, so no title in the
  // fixture may contain "date: ".
  const size_t date = page.find("date: ");
  // Must be fatal: replace with a position of npos would throw instead of reporting a missing date
  // line.
  ASSERT_NE(date, std::string::npos);
  page.replace(date, page.find('\n', date) - date, "date: <now><br>");
  const std::string r = std::to_string(Rivers), n = std::to_string(Nile), a = std::to_string(Amazon),
                    l = std::to_string(Lakes);
  // The pages run index, Rivers, Lakes, so Next and Next sibling both lead to Lakes, and Previous
  // and Parent both to the index. The leaves are listed with links to anchors on this same page,
  // not to files. The first item has no link to the top, the second has one. Product name, build
  // number and build day stand here literally and must be changed together with the program's own.
  const std::string golden =
      "<html>\n\n<head>\n"
      "<meta http-equiv=\"description\" content=\"Kelvandor Collection: World &amp; Water, Page: Rivers &amp; "
      "&lt;Streams&gt;\">\n"
      "<meta http-equiv=\"keywords\" content=\"Kelvandor, World &amp; Water, Rivers &amp; &lt;Streams&gt;\">\n"
      "<meta name=\"GENERATOR\" content=\"Kelvandor for Linux (Build 1.0)\">\n"
      "<title>World &amp; Water: Rivers &amp; &lt;Streams&gt; (Kelvandor collection)</title>\n"
      "</head>\n\n<body>\n\n"
      "<p align=\"center\"><b><font size=\"5\">World &amp; Water: Rivers &amp; &lt;Streams&gt; </font></b><br>(2 "
      "elements)</p>\n"
      "<a name=\"TopOfPages\"> </a>\n<b>Contents:</b>\n"
      "<div align=\"center\">\n<center>\n"
      "<table border=\"1\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\" bgcolor=\"#FFCCFF\">\n"
      "<tr>\n<td width=\"100%\">\n"
      " <a href=\"index.htm\">Root</a> <a href=\"" + l + ".htm\"> - Next</a> - <a href=\"index.htm\">Previous</a>"
      " - <a href=\"index.htm\">Parent</a> - <a href=\"" + l + ".htm\">Next sibling</a>\n"
      "<font size=\"2\">\n"
      "<ul>\n<li><a href=\"index.htm\">Geography</a></li>\n"
      "<ul>\n<li>This page: Rivers &amp; &lt;Streams&gt;</li>\n"
      "<ol>\n<li>Nile (see <a href=\"#" + n + "\">below)</a>\n<li>Amazon (see <a href=\"#" + a + "\">below)</a>\n</ol>\n"
      "</ul>\n</ul>\n"
      "</font>\n</td>\n</tr>\n</table>\n</center>\n</div>\n\n"
      "<P align=\"center\"><b><a name=\"" + n + "\">Item #" + n + ": Nile</a></P>\n"
      "<div align=\"center\">\n<center>\n"
      "<table border=\"1\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\" bgcolor=\"#99CCFF\">\n"
      "<tr>\n<td bordercolor=\"#0066FF\">\nLongest river?\n</td>\n</tr>\n"
      "<tr>\n<td bordercolor=\"#0066FF\" bgcolor=\"#D0E8FF\"> \nThe Nile\n</td>\n</tr>\n"
      "</table>\n</center>\n</div>\n<hr>\n"
      "<P align=\"center\"><b><a name=\"" + a + "\">Item #" + a + ": Amazon</a> (<a href=\"#TopOfPages\"><font "
      "size=\"1\">top</font></a></b>)</P>\n"
      "<div align=\"center\">\n<center>\n"
      "<table border=\"1\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\" bgcolor=\"#99CCFF\">\n"
      "<tr>\n<td bordercolor=\"#0066FF\">\nLargest by flow?\n</td>\n</tr>\n"
      "<tr>\n<td bordercolor=\"#0066FF\" bgcolor=\"#D0E8FF\"> \nAmazon &amp; Orinoco\n</td>\n</tr>\n"
      "</table>\n</center>\n</div>\n<hr>\n"
      "<div align=\"center\">\n<center>\n"
      "<table border=\"2\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\" bgcolor=\"#FFCC66\">\n"
      "<tr>\n<td width=\"100%\">\n"
      "<p><b>About using this material:</b></p>\n"
      "<p>The best way to <b>learn</b> this material is to use <a href=\"" + ProductIntroductionPage() +
      "\">Kelvandor</a> software.<br>\n"
      "Kelvandor is the world's leader in accelerated learning technologies\n"
      " (see: <a href=\"" + ProductWebSite + "\">Kelvandor Website</a>)\n<p>\n"
      "No download URL currently available\n"
      "</td>\n</tr>\n<tr>\n<td width=\"100%\">\n"
      "<b>Contact data:</b></p>\n"
      "date: <now><br>\n"
      "Page generated with:<br> Kelvandor 2004 Linux<br>Build: 1.0 of Dec 15, 2026\n"
      "</td>\n</tr>\n<tr>\n<td width=\"100%\">\n</td>\n</tr>\n"
      "</table>\n</center>\n</div>\n"
      "</body>\n\n</html>\n";
  EXPECT_EQ(page, golden);
}

// The root page: only the Root label and Next; every page with children
// gets a file, the leaves none; a branch export never leads out of it.
TEST_F(SiteExport, PagesOfTheTreeAndOfABranch) {
  // A title never names a file.
  S.Db.SetTitleText(Baikal, "../../outside/index");
  // Lakes gets a question of its own while Rivers keeps none, so the index can show both cases: a
  // table for a topic with components, and none for a topic without.
  TItemTexts lakes;
  SetItemTexts(lakes, "Lakes of the world", "");
  S.Db.BuildComponentsFromTexts(Lakes, lakes);
  S.Db.SetTitleText(Lakes, "Lakes");
  ASSERT_TRUE(ExportHTMLSite(S.Db, Settings, false));
  // Joined to the output folder, the title given to Baikal would lead two levels up to "outside";
  // this looks at just that place.
  EXPECT_FALSE(fs::exists(fs::path(Settings.OutputFolder).parent_path().parent_path() / "outside"));
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(Settings.OutputFolder)) files.insert(entry.path().filename().string());
  // Equality rather than a search also proves that Nile, Amazon, Baikal and Loose got no file.
  EXPECT_EQ(files, (std::set<std::string>{"index.htm", Html(Rivers), Html(Lakes)}));
  const std::string index = Page("index.htm");
  // Root is plain text because this is the root page, and the line ends right after Next, so no
  // Previous or sibling link follows.
  EXPECT_NE(index.find(" Root <a href=\"" + Html(Rivers) + "\"> - Next</a>\n"), std::string::npos) << index;
  EXPECT_EQ(index.find(">Parent</a>"), std::string::npos);
  EXPECT_NE(index.find("(Kelvandor collection)</title>"), std::string::npos);
  EXPECT_NE(index.find("World &amp; Water (<a href=\"" + ProductIntroductionPage() + "\">Kelvandor collection</a>)"),
            std::string::npos);
  EXPECT_NE(index.find("<li><a href=\"" + Html(Rivers) + "\">Rivers &amp; &lt;Streams&gt;</a> (2 elements)"),
            std::string::npos);
  // One element is one, in the list, the table's caption and the page's heading.
  EXPECT_NE(index.find("<li><a href=\"" + Html(Lakes) + "\">Lakes</a> (1 element)"), std::string::npos);
  EXPECT_NE(index.find("Lakes</a></b> <font size=\"2\">(1 element)</font>"), std::string::npos) << index;
  EXPECT_NE(Page(Html(Lakes)).find("<br>(1 element)</p>"), std::string::npos);
  EXPECT_EQ(index.find("<a href=\"" + Html(Rivers) + "\">Topic #"), std::string::npos)
      << "an element without components has no table";
  EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
  // Loose hangs on the root itself, so its table and anchor belong to the index page.
  EXPECT_NE(index.find("<a name=\"" + std::to_string(Loose) + "\">"), std::string::npos);
  // The last page: Next leads nowhere.
  EXPECT_NE(Page(Html(Lakes)).find(" - Next - <a href=\"" + Html(Rivers) + "\">Previous</a>"), std::string::npos);

  // The branch of Lakes alone: its page is index.htm, with nothing beyond it.
  Settings.Root = Lakes;
  // The second export goes into the same folder as the first, so the pages of Rivers and Lakes
  // left there must be gone for the check below to hold.
  ASSERT_TRUE(ExportHTMLSite(S.Db, Settings, false));
  files.clear();
  for (const auto& entry : fs::directory_iterator(Settings.OutputFolder)) files.insert(entry.path().filename().string());
  EXPECT_EQ(files, std::set<std::string>{"index.htm"}) << "the folder is made anew";
  const std::string branch = Page("index.htm");
  // Neither word is a link: the branch's own root is this page, and Baikal, being a leaf, gives no
  // next page.
  EXPECT_NE(branch.find(" Root - Next\n"), std::string::npos) << branch;
  EXPECT_EQ(branch.find("Geography"), std::string::npos) << "ancestors above the branch stay out";
  EXPECT_NE(branch.find("Deepest lake?"), std::string::npos);
}

// Status, price and addresses of the download block; the contact block
// escapes what the user typed.
TEST_F(SiteExport, DownloadTextByStatusAndPrice) {
  THTMLExportSettings s;
  s.Title = "T";
  // The ampersand in the address has to be escaped in both the link's target and its visible text.
  s.DownloadURL = "http://example.net/get?a=1&b=2";
  s.InfoURL = "http://example.net/info";
  s.Price = "19.5";
  const std::string link = "<a href=\"http://example.net/get?a=1&amp;b=2\"> http://example.net/get?a=1&amp;b=2</a><br>";
  const std::string info =
      "<br>For more <b>information</b> about this collection see:<br> <a href=\"http://example.net/info\">About \"T\"</a>";
  // The price is set here too, yet the expected text for a free collection does not mention it.
  s.Status = THTMLStatus::Free;
  EXPECT_EQ(BuildDownloadText(s), "You can <b>download</b> this collection free from " + link + info);
  s.Status = THTMLStatus::Shareware;
  EXPECT_EQ(BuildDownloadText(s), "You can <b>download</b> this shareware collection from " + link + " (Price=$19.5)" + info);
  s.Status = THTMLStatus::Commercial;
  // "cheap" is not a number, and no price part is expected.
  s.Price = "cheap";
  EXPECT_EQ(BuildDownloadText(s), "You can <b>order</b> this collection in Kelvandor format from " + link + info);

  Settings.Author = "Ann <admin>";
  // The quote and the bracket would end an attribute early if they were written as they stand, and
  // the script tag would become part of the page.
  Settings.EMail = "ann@example.net\"><script>";
  ASSERT_TRUE(ExportHTMLSite(S.Db, Settings, false));
  const std::string index = Page("index.htm");
  EXPECT_NE(index.find("<p><b>Author: Ann &lt;admin&gt;</b><br>"), std::string::npos);
  EXPECT_EQ(index.find("<script>"), std::string::npos);
  EXPECT_NE(index.find("<p><b>Error report:</b></p>"), std::string::npos);
}

// An image member's file goes into the site under the member's number (and
// not into the working folder); a missing file gives its name; HTML
// components pass the sanitizer.
TEST_F(SiteExport, ImagesAreCopiedAndHtmlIsSanitized) {
  const fs::path picture = S.Folder.Path() / "pictures" / "map.png";
  TTempFolder::Write(picture, "png bytes");
  IRegistry* images = S.Db.GetRegistry(rkImage);
  // The returned member number names the copy in the site; the member's name becomes the alt text,
  // so it carries brackets to be escaped.
  const int32_t image = images->AddObjectFileNoUser(picture.string(), "Map of <rivers>");
  // No such file is ever written, so this member has a name but nothing to copy.
  const int32_t gone = images->AddObjectFileNoUser((S.Folder.Path() / "missing.jpg").string(), "Lost map");
  const fs::path page = S.Folder.Path() / "pages" / "note.htm";
  TTempFolder::Write(page, "<p onclick=\"x()\">Delta<script>alert(1)</script><img src=\"http://example.net/t.gif\"></p>");
  const int32_t note = S.Db.GetRegistry(rkText)->AddObjectFileNoUser(page.string(), "Delta");
  // A topic, but without children, so it is shown as a leaf on the page of Rivers, where the
  // checks below look for it.
  const int32_t e = S.AddElement(etTopic, Rivers, "With pictures");
  {
    // Filled by hand to get a mix of kinds: an image with a file, an image without, an HTML text
    // and a sound with no member. Each component is added before its member is set.
    TComponentData d(S.Db.ComponentData->Database);
    d.ParentElement = e;
    ASSERT_TRUE(d.AddComponent(1, ctImage));
    d.SetImageMember(1, image);
    ASSERT_TRUE(d.AddComponent(2, ctImage));
    d.SetImageMember(2, gone);
    ASSERT_TRUE(d.AddComponent(3, ctHTML));
    d.SetComponentText(3, note, false);
    ASSERT_TRUE(d.AddComponent(4, ctSound));
    d.Save(e);
  }
  // Made just before the export, so that Empty below speaks only of what the export does.
  TScratchCurrentFolder cwd;
  ASSERT_TRUE(ExportHTMLSite(S.Db, Settings, false));
  // Member number plus the extension of the source: map.png as member 7 would become 7.png.
  const std::string copied = std::to_string(image) + ".png";
  EXPECT_EQ(ReadFileToString((fs::path(Settings.OutputFolder) / copied).string()), "png bytes");
  EXPECT_TRUE(cwd.Empty());
  const std::string rivers = Page(Html(Rivers));
  EXPECT_NE(rivers.find("<img src=\"" + copied + "\" alt=\"Map of &lt;rivers&gt;\">"), std::string::npos) << rivers;
  EXPECT_NE(rivers.find("Image: Lost map"), std::string::npos);
  EXPECT_NE(rivers.find("(sound not included)"), std::string::npos);
  EXPECT_NE(rivers.find("Delta"), std::string::npos);
  EXPECT_EQ(rivers.find("<script"), std::string::npos);
  EXPECT_EQ(rivers.find("onclick"), std::string::npos);
}

// Only the collection's own html folder is emptied: any other folder is
// refused and keeps its files; the old pages go at each export.
TEST_F(SiteExport, OnlyTheCollectionsOwnFolderIsEmptied) {
  const fs::path stale = fs::path(Settings.OutputFolder) / "stale.htm";
  TTempFolder::Write(stale, "old");
  ASSERT_TRUE(ExportHTMLSite(S.Db, Settings, false));
  EXPECT_FALSE(fs::exists(stale));

  const fs::path other = S.Folder.Path() / "documents";
  TTempFolder::Write(other / "letter.txt", "keep me");
  // The second is the first spelled by way of its parent; the third is the folder that holds the
  // html folder, and emptying that one would take more than pages with it.
  for (const fs::path& folder : {other, other / ".." / "documents", fs::path(Settings.OutputFolder) / ".."}) {
    THTMLExportSettings s = Settings;
    s.OutputFolder = folder.string();
    EXPECT_FALSE(ExportHTMLSite(S.Db, s, false)) << folder;
  }
  EXPECT_EQ(ReadFileToString((other / "letter.txt").string()), "keep me");
  EXPECT_TRUE(fs::exists(S.Db.KnoPath()));

  // A link standing where the html folder belongs is not followed.
  fs::remove_all(Settings.OutputFolder);
  // The link can be made only once the real html folder is removed from that name. It leads to the
  // folder with the letter, so an export that followed it would empty that folder.
  fs::create_directory_symlink(other, Settings.OutputFolder);
  EXPECT_FALSE(ExportHTMLSite(S.Db, Settings, false));
  EXPECT_TRUE(fs::exists(other / "letter.txt"));
}

// The template's tags in any case, one per line, with the text around
// them; its files folder goes along; missing tags are warned about once.
TEST_F(SiteExport, TemplateTagsFillTheUsersPage) {
  const fs::path templ = S.Folder.Path() / "site" / "frame.htm";
  TTempFolder::Write(templ,
                     "<html><body class=\"frame\">\r\n<h1>Top: #Element# :end</h1>\r\n<nav>#content#</nav>\r\n"
                     "<main>#PAGES#</main>\r\n<p>#kelvandor#</p>\r\n<address>#Author#</address>\r\n"
                     "<div>#download#</div>\r\n</body></html>\r\n");
  TTempFolder::Write(S.Folder.Path() / "site" / "frame_files" / "style.css", "body{}");
  Settings.UseTemplate = true;
  Settings.TemplateFile = templ.string();
  ASSERT_TRUE(ExportHTMLSite(S.Db, Settings, false));
  // The content and pages tags are both there, so no warning is due; this also makes the count of
  // 1 further down belong to the second export.
  EXPECT_TRUE(S.Box.Informations().empty()) << testing::JoinedLines(S.Box.Texts());
  EXPECT_EQ(ReadFileToString((fs::path(Settings.OutputFolder) / "frame_files" / "style.css").string()), "body{}");
  const std::string rivers = Page(Html(Rivers));
  // Searching backwards from position 0 and expecting 0 asks whether the page begins with this
  // text. The template has CR LF, the page is expected with LF alone.
  EXPECT_EQ(rivers.rfind("<html><body class=\"frame\">\n", 0), 0u) << rivers;
  EXPECT_NE(rivers.find("<a name=\"TopOfPages\"> </a>\n<nav>\n<div align=\"center\">"), std::string::npos);
  EXPECT_NE(rivers.find("<table border=\"1\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\">\n"), std::string::npos)
      << "the template's tables have no colours of their own";
  EXPECT_EQ(rivers.find("bgcolor=\"#FFCCFF\""), std::string::npos);
  // With a template the answer carries a label; the golden page, made without one, has the bare
  // answer.
  EXPECT_NE(rivers.find("<b>Answer:</b><br>The Nile"), std::string::npos);
  EXPECT_NE(rivers.find("<main>\n"), std::string::npos);
  EXPECT_NE(rivers.find("<p>\n<p><b>About using this material:</b></p>"), std::string::npos);
  EXPECT_NE(rivers.find("<b>Contact data:</b></p>"), std::string::npos);
  EXPECT_NE(rivers.find("<div>\nNo download URL currently available\n</div>\n"), std::string::npos);
  EXPECT_EQ(rivers.find("<html>\n\n<head>"), std::string::npos) << "the template supplies the page around the tags";
  EXPECT_TRUE(fs::exists(fs::path(Settings.OutputFolder) / Html(Lakes))) << "the pages tag writes the child pages";

  // Without the pages tag: the root page alone, and the warning once.
  TTempFolder::Write(templ, "<p>#element#</p>\n");
  ASSERT_TRUE(ExportHTMLSite(S.Db, Settings, false));
  EXPECT_EQ(S.Box.Informations().size(), 1u);
  EXPECT_TRUE(SiteTextShown(S.Box.Informations(), "Warning! You need to insert the text #Content# and #Pages#"));
  // The first export wrote this page, so its absence shows that the folder was emptied and no
  // child page written again.
  EXPECT_FALSE(fs::exists(fs::path(Settings.OutputFolder) / Html(Rivers)));
}

// A missing template: No writes nothing (the old site stays), Yes goes on
// with plain pages.
TEST_F(SiteExport, AMissingTemplateIsAskedAbout) {
  ASSERT_TRUE(ExportHTMLSite(S.Db, Settings, false));
  Settings.UseTemplate = true;
  Settings.TemplateFile = (S.Folder.Path() / "gone.htm").string();
  S.Box.Answer(mrNo, "Template file does not exist\r\nFile: " + Settings.TemplateFile + "\r\nContinue?");
  EXPECT_FALSE(ExportHTMLSite(S.Db, Settings, false));
  // The old page is still there, so the question has to come before the folder is emptied.
  EXPECT_TRUE(fs::exists(fs::path(Settings.OutputFolder) / Html(Lakes)));
  S.Box.Answer(mrYes, "Template file does not exist");
  ASSERT_TRUE(ExportHTMLSite(S.Db, Settings, false));
  EXPECT_NE(Page("index.htm").find("<html>\n\n<head>"), std::string::npos);
  // Nothing left in the queue means that both exports did ask.
  EXPECT_EQ(S.Box.PendingAnswers(), 0u);
}

// The template reader: the text before a tag, the tag, the text after the
// last one; CR LF, LF and CR lines.
TEST(SiteTemplate, LinesAreSplitAtTheirTags) {
  // Writes the calls down as one string, a line or the text before a tag in square brackets and
  // the tag as its number, so order and content can be compared at once.
  struct TRecorder final : ITemplateSink {
    void Line(std::string_view text) override { Out += "[" + std::string(text) + "]"; }
    void Tag(TTemplateTag tag, std::string_view before) override {
      Out += "[" + std::string(before) + "]<" + std::to_string(static_cast<int>(tag)) + ">";
    }
    std::string Out;
  } r;
  // The first line gives "a" before tag 0 and "b" as the rest; "plain" has no tag and comes as a
  // line. A line that is just a tag gives empty text on both sides. On the last line the second
  // tag gets everything from the start of the line, the first tag included, and " z" follows as
  // the rest. The numbers are the values of TTemplateTag, so reordering that enum changes the
  // expected text.
  FillTemplate("a#content#b\r\nplain\n#PaGeS#\rx #author# y #download# z", r);
  EXPECT_EQ(r.Out, "[a]<0>[b][plain][]<2>[][x ]<4>[x #author# y ]<5>[ z]");
}

}  // namespace
}  // namespace kv
