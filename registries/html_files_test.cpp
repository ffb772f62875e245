// HTML pages from files and texts as text members, their "_files" folders
// and the turning of a page member into a plain one.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/html_sanitizer.h"
#include "registries/html_members.h"
#include "registries/text_registry.h"
#include "testing/deep_pages.h"
#include "testing/registry_fixture.h"
#include "testing/registry_test_host.h"
#include "testing/test_filespace.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Drives the page functions against a registry and a filespace kept in a temporary folder, then
// checks both the member's record (name, format, slot, use count) and the files on disk. Pages go
// in by import, as HTML text or through a stub control, and come back through ReadTextMemberHTML.
// Two tests work on reference strings directly, as moving a page between slots depends on them.
class HtmlFilesTest : public testing::TRegistryFixture {
 protected:
  HtmlFilesTest() : TRegistryFixture(23) { filespace_.Last = 100; }
  fs::path Outside(const std::string& name) const { return dir_ / "outside" / name; }
  std::string Name(int32_t p) {
    std::string s;
    texts_.GetMemberName(p, s);
    return s;
  }
  // Gives "" when the member has no present .HTM file, so an empty result also stands for a member
  // without a page.
  std::string Page(int32_t p) { return ReadTextMemberHTML(texts_, p); }

  testing::TTestRegistryHost host_;
  // Declared ahead of texts_, so the host and the filespace exist before the registry is built and
  // outlive it.
  testing::TTestFilespace filespace_{dir_};
  TTextRegistry texts_{rkText, nullptr, "text", dir_.string()};
};

TEST_F(HtmlFilesTest, ImportedPagesComeWithTheirPartsAndWithoutScripts) {
  TTempFolder::Write(Outside("Lesson.html"),
                     "<html><body><p>Cells divide</p><img src=\"Lesson_files/cell.png\">"
                     "<script src=\"evil.js\"></script></body></html>");
  TTempFolder::Write(Outside("Lesson_files/cell.png"), "png");
  // With copyIn true the file is copied into a slot and cleaned there, and only then is its
  // "_files" folder brought along and the references renamed.
  const int32_t p = ImportHTMLFile(texts_, Outside("Lesson.html").string(), true);
  ASSERT_NE(p, 0);
  EXPECT_EQ(Name(p), "Cells divide");
  int32_t q = p;
  EXPECT_EQ(texts_.GetMemberFormat(q), 2);
  const int32_t slot = texts_.GetMemberSlot(p);
  const std::string page = Page(p);
  // The folder takes the bare name of the slot's file: in slot 120, "Lesson_files/" would become
  // "120_files/". The reference stays relative because page and folder lie side by side.
  EXPECT_NE(page.find("src=\"" + std::to_string(slot) + "_files/cell.png\""), std::string::npos) << page;
  EXPECT_EQ(page.find("<script"), std::string::npos) << page;
  EXPECT_EQ(TTempFolder::Read(filespace_.File(slot, "").string() + "_files/cell.png"), "png");
  // The name leads to a member already of format 2, so the import returns it before a slot is
  // taken or a file copied.
  EXPECT_EQ(ImportHTMLFile(texts_, Outside("Lesson.html").string(), true), p) << "the same page, the same member";
  // A failed folder copy is caught and shown while the import still returns the member, so p alone
  // would not reveal it.
  EXPECT_TRUE(box_.Errors().empty());
}

// The page stored is the sanitized one, in UTF-8: nested within the bound,
// without what may run, its words and characters kept.
TEST_F(HtmlFilesTest, ImportedPagesAreStoredSanitized) {
  TTempFolder::Write(Outside("Deep.htm"),
                     "<html><head><meta charset=\"windows-1252\"><script>steal()</script></head><body>"
                     "<p onclick=\"steal()\">Caf\xE9 lists</p>" + testing::NestedLists(20000) + "</body></html>");
  const int32_t p = ImportHTMLFile(texts_, Outside("Deep.htm").string(), true);
  ASSERT_NE(p, 0);
  const std::string page = Page(p);
  // "steal" stands in both the script body and the onclick value, so removing just the tag or the
  // attribute name would not pass.
  for (const char* gone : {"<script", "steal", "onclick"}) EXPECT_EQ(page.find(gone), std::string::npos) << gone;
  size_t lists = 0;
  for (size_t at = page.find("<ul"); at != std::string::npos; at = page.find("<ul", at + 1)) ++lists;
  EXPECT_LE(lists, MaxHtmlNesting);
  // The lower bound keeps a sanitizer that drops the lists altogether from passing.
  EXPECT_GE(lists, MaxHtmlNesting / 4);
  // The windows-1252 byte E9 must arrive as C3 A9, so the page's declared charset has to be
  // applied when it is converted.
  for (const char* word : {"Caf\xC3\xA9 lists", "w0", "w19999", "bottom"})
    EXPECT_NE(page.find(word), std::string::npos) << word;
  EXPECT_TRUE(box_.Errors().empty());
}

TEST(HtmlReferences, FilesFolderReferencesAreFound) {
  struct Case {
    std::string html, reference;
    // 0 when no digits stand right before "_files", even though a reference was found. In the
    // second case the digits are read back to the backslash, giving 120, while the reference keeps
    // its leading path with slashes turned forward.
    int32_t slot;
  } cases[] = {
      {"<img src=\"120_files/a.png\">", "120_files/", 120},
      {"<img src=\"..\\12\\120_files\\a.png\">", "../12/120_files/", 120},
      {"<img src=\"page_files/a.png\">", "page_files/", 0},
      {"<p>no parts</p>", "", 0},
  };
  for (const auto& c : cases) {
    std::string reference;
    EXPECT_EQ(FindFilesFolderReference(c.html, reference), c.slot) << c.html;
    EXPECT_EQ(reference, c.reference) << c.html;
  }
}

TEST_F(HtmlFilesTest, MovedPageStillReachesItsParts) {
  // Only the first reference is looked up, but its text is replaced throughout the page and
  // regardless of case, so "120_FILES/" changes too.
  std::string html = "<img src=\"120_files/a.png\"><a href=\"120_FILES/b.htm\">b</a>";
  EXPECT_TRUE(CorrectFilesFolderReference(html, 5000));
  EXPECT_EQ(html, "<img src=\"../12/120_files/a.png\"><a href=\"../12/120_files/b.htm\">b</a>");
  // The reference found is now "../12/120_files/", equal to the one computed, so no second prefix
  // is put in front.
  EXPECT_FALSE(CorrectFilesFolderReference(html, 5000)) << "already right";
  std::string own = "<img src=\"7_files/a.png\">";
  EXPECT_FALSE(CorrectFilesFolderReference(own, 7));

  // Written through a file, with the filter asked for.
  TTempFolder::Write(filespace_.File(5000, "htm"), "<img src=\"120_files/a.png\"><iframe src=\"x\"></iframe>");
  // The slot in the reference is read from the page itself; 120 is only compared with 5000 to
  // decide whether to correct at all. Correction comes first, then the filter, and the file is
  // written once.
  CorrectHTMLReferences(filespace_.File(5000, "htm").string(), 120, true, 5000);
  const std::string page = TTempFolder::Read(filespace_.File(5000, "htm"));
  EXPECT_NE(page.find("../12/120_files/a.png"), std::string::npos);
  EXPECT_EQ(page.find("<iframe"), std::string::npos) << page;
}

TEST_F(HtmlFilesTest, PagesFromTextsAndBackToPlainMembers) {
  const int32_t p = AddHTMLMember(texts_, "<p><b>Mitosis</b> &amp; meiosis</p>");
  ASSERT_NE(p, 0);
  EXPECT_EQ(Name(p), "Mitosis & meiosis");
  // Pages added as text are stored as given; only the name is extracted, with "&amp;" decoded to
  // "&".
  EXPECT_EQ(Page(p), "<p><b>Mitosis</b> &amp; meiosis</p>");
  EXPECT_EQ(AddHTMLMember(texts_, "<p><b>Mitosis</b> &amp; meiosis</p>"), p) << "the same page, the same member";
  // Another page of the same text is a member of its own; the first page
  // stays. A plain text of the name takes the page, a rich text keeps its own.
  const int32_t other = AddHTMLMember(texts_, "<div>Mitosis &amp; meiosis</div>");
  EXPECT_NE(other, p);
  EXPECT_EQ(Name(other), "Mitosis & meiosis");
  EXPECT_EQ(Page(other), "<div>Mitosis &amp; meiosis</div>");
  EXPECT_EQ(Page(p), "<p><b>Mitosis</b> &amp; meiosis</p>");
  const int32_t plain = texts_.AddMember("Cells");
  // "Cells" has format 0, so it takes the page in a new slot and keeps its position.
  EXPECT_EQ(AddHTMLMember(texts_, "<i>Cells</i>"), plain);
  EXPECT_EQ(Page(plain), "<i>Cells</i>");
  const int32_t rich = texts_.AddRtf("{\\rtf1 Spindle" + std::string(100, ' ') + "}");
  const int32_t page = AddHTMLMember(texts_, "<b>Spindle</b>");
  EXPECT_NE(page, rich);
  int32_t r = rich;
  EXPECT_EQ(texts_.GetMemberFormat(r), 1);

  // Used once: the page goes, the slot is free again and no marker stays.
  const int32_t slot = texts_.GetMemberSlot(p);
  int32_t user = p;
  texts_.AddMemberUser(user, 9);
  texts_.DropHTMLFile(p);
  int32_t q = p;
  EXPECT_EQ(texts_.GetMemberFormat(q), 0);
  EXPECT_EQ(texts_.GetMemberSlot(p), 0);
  // Dropping the page leaves the use by element 9 counted.
  EXPECT_EQ(texts_.GetUseCount(p), 1);
  // Needs the slot number read before the drop, since the member now answers 0.
  EXPECT_FALSE(fs::exists(filespace_.File(slot, "htm")));
  EXPECT_FALSE(fs::exists(filespace_.File(slot, "del")));
  EXPECT_EQ(filespace_.Empty.count(slot), 1u);
  EXPECT_EQ(Page(p), "");
  EXPECT_TRUE(box_.Errors().empty());
}

// A page the member reaches through a link is read there but written into
// the member's own slot; the link goes and the outside page stays as it was.
TEST_F(HtmlFilesTest, LinkedPagesAreNeverWrittenOutside) {
  struct TPage final : IWebText {
    void ClearDocument() override {}
    void LoadFile(const std::string&) override {}
    void ShowPlainText(const std::string&) override {}
    void ShowRtf(const std::string&) override {}
    std::string PageText() override { return "Edited"; }
    // Writes wherever it is told, so a save that followed the link would overwrite the outside
    // page and fail the check below.
    TPageSave SaveToFile(const std::string& fileName) override {
      TTempFolder::Write(fileName, "<p>Edited</p>");
      return TPageSave::Written;
    }
  } web;
  // Both ways of saving pick their target through the same slot choice and drop the link only
  // after the page is written.
  for (bool fromComponent : {true, false}) {
    const std::string name = fromComponent ? "linked.htm" : "other.htm";
    TTempFolder::Write(Outside(name), "<p>Original</p>");
    box_.Input(name);
    const int32_t p = texts_.AddLinkedFile(Outside(name).string());
    ASSERT_NE(p, 0);
    ASSERT_TRUE(texts_.IsLinkedMember(p));
    EXPECT_EQ(Page(p), "<p>Original</p>");
    if (fromComponent) SaveWebHTML(texts_, web, p);
    else SaveHTMLText(texts_, "<p>Edited</p>", p);
    EXPECT_EQ(TTempFolder::Read(Outside(name)), "<p>Original</p>") << name;
    EXPECT_EQ(Page(p), "<p>Edited</p>") << name;
    EXPECT_FALSE(texts_.IsLinkedMember(p)) << name;
  }
  EXPECT_TRUE(box_.Errors().empty());
}

}  // namespace
}  // namespace kv
