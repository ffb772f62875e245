/*
 * Checks the way of a page between a web control and the text registry: StoreWebText takes the
 * page out of the control into a member, and LoadHTMLComponent puts a member back into it. The
 * fake control holds the page as a string, so a test sets Page, stores it and reads Shown to see
 * what came back. LoadedMember ties the two directions together: an edited page goes to the member
 * it names, so the tests set it or rely on the load before. Messages gathered in box_ are checked
 * as part of the result.
 */
#include "registries/html_members.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "collection/collection_view.h"
#include "foundation/document_text.h"
#include "foundation/file_ops.h"
#include "foundation/rtf_reader.h"
#include "foundation/text_utils.h"
#include "registries/text_registry.h"
#include "platform/inside_folder.h"
#include "testing/registry_fixture.h"
#include "testing/slot_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// A page is its text; it holds markup when the text does.
class TFakeWeb final : public IWebText {
 public:
  std::string Page;
  std::string Shown;  // what the control was last given
  // Forgets the page and its member but not Shown, which goes on telling what the control was
  // given last.
  void ClearDocument() override {
    Page.clear();
    LoadedMember = 0;
  }
  void LoadFile(const std::string& fileName) override { Page = Shown = TTempFolder::Read(fileName); }
  void ShowPlainText(const std::string& utf8) override { Page = Shown = utf8; }
  // The paragraph tags give the converted RTF markup, so that SaveToFile writes it instead of
  // answering NoMarkup.
  void ShowRtf(const std::string& rtf) override { Page = Shown = "<p>" + RtfToPlainText(rtf) + "</p>"; }
  // Takes out just these four tags; another one, such as "<BR>", stays in the text.
  std::string PageText() override {
    std::string text = Page;
    for (const char* tag : {"<p>", "</p>", "<b>", "</b>"}) ReplaceAll(text, tag, "");
    return text;
  }
  // The markup is tested first, so a plain page leaves the file system untouched.
  TPageSave SaveToFile(const std::string& fileName) override {
    if (!ContainsHtmlMarkup(Page)) return TPageSave::NoMarkup;
    return WriteStringToTextFile(fileName, Page) ? TPageSave::Written : TPageSave::Failed;
  }
};

class HtmlMembersTest : public testing::TRegistryFixture {
 protected:
  HtmlMembersTest() : TRegistryFixture(5) {}
  // Declared ahead of the registry, so it is built before it and destroyed after it.
  testing::TSlotFolder storage_{dir_ / "slots", 100};
  // No lexicon is attached, so texts stored here feed no words anywhere.
  TTextRegistry texts_{rkText, nullptr, "text", dir_.string()};
  TFakeWeb web_;

  uint8_t Format(int32_t member) { return texts_.GetMemberFormat(member); }
  std::string Name(int32_t member) {
    std::string name;
    texts_.GetMemberName(member, name);
    return name;
  }
};

// The steps build on one another: the load in the second one sets LoadedMember, which is why the
// later pages go to the same member instead of a new one.
TEST_F(HtmlMembersTest, PagesAreStoredUnderTheirTextAndShownAgain) {
  web_.Page = "<p>Some <b>bold</b> words</p>";
  const int32_t page = StoreWebText(texts_, web_);
  ASSERT_NE(page, 0);
  EXPECT_EQ(Name(page), "Some bold words");
  EXPECT_EQ(Format(page), 2);

  int32_t shown = page;
  LoadHTMLComponent(texts_, web_, shown);
  EXPECT_EQ(shown, page);
  EXPECT_EQ(web_.Shown, "<p>Some <b>bold</b> words</p>");
  EXPECT_EQ(web_.LoadedMember, page);
  EXPECT_EQ(web_.LoadedSlot, texts_.GetMemberSlot(page));

  // A page whose text names another member stays in the member shown: the
  // other member keeps what it holds.
  const int32_t other = texts_.AddMember("Other words");
  web_.Page = "<p>Other <b>words</b></p>";
  // The name now stands twice in the registry, once for each of the two members.
  EXPECT_EQ(StoreWebText(texts_, web_), page);
  EXPECT_EQ(Name(page), "Other words");
  EXPECT_EQ(Format(other), 0) << "the member of the same text is left as it was";
  EXPECT_EQ(Format(page), 2);

  // A page without markup makes the member plain again and drops its file.
  int32_t q = page;
  std::string file;
  TMemberFileStatus status = mfsNone;
  // The file name is fetched while the member still has its page; afterwards its slot is 0 and
  // leads nowhere.
  texts_.GetMemberFile(q, 2, file, false, status);
  ASSERT_TRUE(FileExistsPlain(file));
  const int32_t pageSlot = texts_.GetMemberSlot(page);
  web_.Page = "Other words";
  EXPECT_EQ(StoreWebText(texts_, web_), page);
  EXPECT_EQ(Format(page), 0);
  EXPECT_EQ(texts_.GetMemberSlot(page), 0);
  EXPECT_EQ(storage_.Emptied, std::vector<int32_t>{pageSlot}) << "the slot is free again";
  EXPECT_FALSE(FileExistsPlain(file));

  // LoadedMember still names a member here, yet a page without content gives 0: empty, white
  // space, a lone break tag or a browser's error text.
  for (const char* nothing : {"", "  \r\n", "<BR>", "The page cannot be displayed because"}) {
    web_.Page = nothing;
    EXPECT_EQ(StoreWebText(texts_, web_), 0) << nothing;
  }
}

TEST_F(HtmlMembersTest, AnEditedPageRenamesItsMemberOnlyWhenNoOtherElementUsesIt) {
  web_.Page = "<p>Draft</p>";
  const int32_t mine = StoreWebText(texts_, web_);
  int32_t m = mine;
  texts_.AddMemberUser(m, 7);
  // Set by hand in place of a load, to mark the page below as an edit of this member.
  web_.LoadedMember = mine;
  web_.Page = "<p>Draft, edited</p>";
  EXPECT_EQ(StoreWebText(texts_, web_), mine) << "used by this element alone: renamed";
  EXPECT_EQ(Name(mine), "Draft, edited");

  // Shared, it keeps its page even when the edit has its very text.
  texts_.AddMemberUser(m, 8);
  web_.LoadedMember = mine;
  web_.Page = "<p><b>Draft, edited</b></p>";
  const int32_t fresh = StoreWebText(texts_, web_);
  EXPECT_NE(fresh, mine) << "a shared member is never changed";
  EXPECT_EQ(Name(fresh), "Draft, edited");
  // Both pages are read back, since two members of one name could otherwise share a file
  // unnoticed.
  EXPECT_EQ(ReadTextMemberHTML(texts_, mine), "<p>Draft, edited</p>");
  EXPECT_EQ(ReadTextMemberHTML(texts_, fresh), "<p><b>Draft, edited</b></p>");
}

// A page's slot file planted as a link to a file of the user's is not
// written through, whether the page is saved anew or filtered in place.
TEST_F(HtmlMembersTest, APageWhoseSlotFileLinksOutsideIsNotWrittenThrough) {
  web_.Page = "<p>Kept page</p>";
  const int32_t page = StoreWebText(texts_, web_);
  ASSERT_NE(page, 0);
  // The path must be the very file the page was saved to, or the link planted below would test
  // nothing.
  const fs::path file = storage_.GetFilespacePath(texts_.GetMemberSlot(page), "HTM", 1);
  ASSERT_TRUE(fs::exists(file));
  TTempFolder outside;
  TTempFolder::Write(outside.Path() / "bashrc", "mine");
  fs::remove(file);
  fs::create_symlink(outside.Path() / "bashrc", file);
  // Emptied so that the first error found below comes from the save that follows.
  box_.Clear();
  // The two ways differ in how they refuse: the save reports an error in the box, the filter
  // throws to its caller.
  SaveHTMLText(texts_, "<p>echo owned</p>", page);
  EXPECT_THROW(FilterMemberHTML(texts_, page), TOutsideFolder);
  EXPECT_EQ(TTempFolder::Read(outside.Path() / "bashrc"), "mine");
  ASSERT_FALSE(box_.Errors().empty());
  EXPECT_NE(box_.Errors()[0].find("leads outside the folder"), std::string::npos) << box_.Errors()[0];
}

TEST_F(HtmlMembersTest, ShownMembersByFormat) {
  const int32_t plain = texts_.AddMember("a <b> tag");
  int32_t p = plain;
  LoadHTMLComponent(texts_, web_, p);
  EXPECT_EQ(web_.Shown, "a <b> tag") << "a plain member is shown as text";
  EXPECT_EQ(Format(plain), 0);

  const int32_t rtf = texts_.AddRtf("{\\rtf1 Rich " + std::string(100, ' ') + "text}");
  int32_t r = rtf;
  LoadHTMLComponent(texts_, web_, r);
  // The load has turned the member into format 2, the format with a page file, so a later load
  // finds a page.
  EXPECT_EQ(Format(r), 2) << "an RTF member is converted once";
  EXPECT_EQ(web_.LoadedMember, r);

  // A page whose file is gone shows the member's text.
  int32_t q = r;
  std::string file;
  TMemberFileStatus status = mfsNone;
  texts_.GetMemberFile(q, 2, file, false, status);
  fs::remove(file);
  int32_t again = r;
  LoadHTMLComponent(texts_, web_, again);
  EXPECT_EQ(web_.Shown, Name(r));
  // Exactly one error also proves that the plain and the RTF load before it reported nothing.
  ASSERT_EQ(box_.Errors().size(), 1u);
  EXPECT_EQ(box_.Errors()[0].rfind("HTML file not found!\r\nLoading plain text instead", 0), 0u);

  int32_t none = 0;
  // Starts from a number other than 0, so that the reset by a load of position 0 can be seen.
  web_.LoadedMember = 5;
  LoadHTMLComponent(texts_, web_, none);
  EXPECT_EQ(web_.LoadedMember, 0);
}

}  // namespace
}  // namespace kv
