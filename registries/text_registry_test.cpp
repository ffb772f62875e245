#include "registries/text_registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "collection/collection_view.h"
#include "collection/registry_services.h"
#include "foundation/clock.h"
#include "foundation/collection_access.h"
#include "foundation/rtf_reader.h"
#include "testing/registry_fixture.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_progress.h"

namespace kv {
namespace {

namespace fs = std::filesystem;


class TextRegistryTest : public testing::TRegistryFixture {
 protected:
  TextRegistryTest() : TRegistryFixture(1) {}
};

TEST_F(TextRegistryTest, RtfStoreAppendsOrOverwritesInPlace) {
  TTextRegistry r(rkText, nullptr, "text", dir_.string());
  const std::string big = "{\\rtf1 " + std::string(120, 'a') + "}";
  const int32_t p = r.AddRtf(big);
  ASSERT_NE(p, 0);
  EXPECT_EQ(r.GetMemberFormat(*const_cast<int32_t*>(&p)), 1);
  EXPECT_EQ(r.GetMemberSlot(p), 1);
  EXPECT_EQ(r.GetMemberPlainText(p), std::string(120, 'a'));
  const int32_t q = r.AddMember("other");
  const std::string small = "{\\rtf1 tiny}";
  r.IntegrateRtf(q, small, false);
  EXPECT_EQ(box_.Informations().back(), "Warning! RTF file is only12 bytes long!");
  EXPECT_EQ(r.GetMemberSlot(q), static_cast<int32_t>(big.size()) + 1) << "appended after the first RTF";
  // A smaller RTF goes over the old stretch; the store does not shrink.
  r.IntegrateRtf(p, small, false);
  EXPECT_EQ(r.GetMemberSlot(p), 1);
  EXPECT_EQ(r.GetMemberSlotData(p), static_cast<int32_t>(small.size()));
  EXPECT_EQ(fs::file_size(r.RtfStorePath()), big.size() + small.size());
  // A larger one is appended.
  r.IntegrateRtf(q, big, false);
  EXPECT_EQ(r.GetMemberSlot(q), static_cast<int32_t>(big.size() + small.size()) + 1);
  // Extracting copies the stored bytes unchanged.
  r.ExtractRTF("", r.GetMemberSlot(q), "", r.GetMemberSlotData(q));
  EXPECT_EQ(TTempFolder::Read(r.TempRtfPath()), big);
}

TEST_F(TextRegistryTest, LockedFileLeavesTheMemberAlone) {
  TTextRegistry r(rkText, nullptr, "text", dir_.string());
  const int32_t p = r.AddMember("text");
  r.IntegrateRTFFile(p, (dir_ / "missing.rtf").string(), false);
  EXPECT_EQ(box_.Errors().back().rfind("File locked: ", 0), 0u);
  int32_t q = p;
  EXPECT_EQ(r.GetMemberFormat(q), 0);
}

TEST_F(TextRegistryTest, ReplacingTextRenamesAndRewritesRtf) {
  TTextRegistry r(rkText, nullptr, "text", dir_.string());
  const std::string rtf = "{\\rtf1\\ansi\\b The red car" + std::string(100, ' ') + "}";
  const int32_t p = r.AddRtf(rtf);
  EXPECT_EQ(r.ReplaceMemberText(p, "The red car", "red", "blue", 0x20), 1);
  std::string name;
  int32_t q = p;
  r.GetMemberName(q, name);
  EXPECT_EQ(name, "The blue car");
  EXPECT_EQ(r.GetMemberPlainText(p).substr(0, 12), "The blue car");
}

// A rich edit that holds its content as an RTF document.
class TFakeRichEdit final : public IRichEdit {
 public:
  void Clear() override { rtf.clear(); plain.clear(); }
  void LoadRtfFile(const std::string& fileName) override {
    rtf = TTempFolder::Read(fileName);
    plain = RtfToPlainText(rtf);
  }
  void SaveRtfFile(const std::string& fileName) override { std::ofstream(fileName, std::ios::binary) << rtf; }
  std::string PlainText() override { return plain; }
  void SetPlainText(const std::string& utf8) override {
    plain = utf8;
    rtf.clear();
  }
  void SetAllFont(const TFontRecord& f) override { font = ReadShortString(f.Name); }
  bool IsAnswerComponent() const override { return answer; }
  void SetModified(bool m) override { modified = m; }
  std::string rtf, plain, font;
  bool answer = false, modified = true;
};

class TFontHost final : public ICollectionView {
 public:
  bool CollectionFont(bool answer, TFontRecord& font) override {
    WriteShortString(font.Name, answer ? "Answer Sans" : "Default Serif");
    return true;
  }
};

TEST_F(TextRegistryTest, RichEditTransfersGoThroughTheStore) {
  TFontHost host;
  TCollectionViewGuard hostGuard{&host};
  TTextRegistry r(rkText, nullptr, "text", dir_.string());
  TFakeRichEdit edit;
  edit.rtf = "{\\rtf1\\ansi\\b Bold words" + std::string(100, ' ') + "}";
  edit.plain = "Bold words";
  const int32_t p = r.AddRTFFromControl(edit, 0);
  ASSERT_NE(p, 0);
  int32_t q = p;
  EXPECT_EQ(r.GetMemberFormat(q), 1);

  TFakeRichEdit view;
  r.LoadRTFComponent(view, p);
  EXPECT_EQ(view.rtf, edit.rtf);
  EXPECT_FALSE(view.modified);
  EXPECT_EQ(view.font, "");

  // A plain member shows its text in the collection's default or answer font.
  const int32_t plain = r.AddMember("Plain words");
  for (bool answer : {false, true}) {
    TFakeRichEdit shown;
    shown.answer = answer;
    r.LoadRTFComponent(shown, plain);
    EXPECT_EQ(shown.plain, "Plain words");
    EXPECT_EQ(shown.font, answer ? "Answer Sans" : "Default Serif");
    EXPECT_FALSE(shown.modified);
  }

  // Saving from a control replaces the member's RTF.
  view.rtf = "{\\rtf1\\ansi\\i Bold words" + std::string(100, ' ') + "}";
  r.SaveRTFFromControl(view, p);
  TFakeRichEdit again;
  r.LoadRTFIntoControl(again, p);
  EXPECT_EQ(again.rtf, view.rtf);
  EXPECT_TRUE(box_.Errors().empty());
}

// A rich text from a file or an edit goes into a member of its own text
// only where that holds no other formatting: a member found by the text
// keeps its own RTF or page.
TEST_F(TextRegistryTest, RichTextsNeverOverwriteAnotherMembersFormatting) {
  TTextRegistry r(rkText, nullptr, "text", dir_.string());
  const auto rtf = [](const std::string& control) {
    return "{\\rtf1\\ansi " + control + " Same words" + std::string(100, ' ') + "}";
  };
  const auto stored = [&](int32_t p) {
    std::string s;
    r.GetMemberRtf(p, s);
    return s;
  };
  const int32_t plain = r.AddMember("Same words");
  EXPECT_EQ(r.AddRtf(rtf("\\b")), plain) << "a plain text of the name takes the formatting";
  EXPECT_EQ(r.AddRtf(rtf("\\b")), plain) << "the same RTF, the same member";
  const int32_t italic = r.AddRtf(rtf("\\i"));
  EXPECT_NE(italic, plain);
  EXPECT_EQ(stored(plain), rtf("\\b"));
  EXPECT_EQ(stored(italic), rtf("\\i"));
  const int32_t page = r.AddObjectMember("Page words", 9);
  r.SetMemberFormat(page, 2);
  EXPECT_NE(r.AddRtf("{\\rtf1 Page words" + std::string(100, ' ') + "}"), page);
  int32_t q = page;
  EXPECT_EQ(r.GetMemberFormat(q), 2);

  // An edit goes into the member shown while no other element uses it.
  TFakeRichEdit edit;
  edit.rtf = rtf("\\ul");
  edit.plain = "Same words";
  int32_t users = italic;
  r.AddMemberUser(users, 5);
  EXPECT_EQ(r.AddRTFFromControl(edit, italic), italic);
  EXPECT_EQ(stored(italic), rtf("\\ul"));
  r.AddMemberUser(users, 6);
  edit.rtf = rtf("\\scaps");
  const int32_t own = r.AddRTFFromControl(edit, italic);
  EXPECT_NE(own, italic) << "a shared member is never changed";
  EXPECT_NE(own, plain);
  EXPECT_EQ(stored(italic), rtf("\\ul"));
  EXPECT_EQ(stored(own), rtf("\\scaps"));

  // A page member edited as rich text asks first; declined, it keeps its
  // name and its page.
  box_.Answer(mrNo, "Do you want to change formatting from HTML to RTF?");
  edit.plain = "Page words, edited";
  EXPECT_EQ(r.AddRTFFromControl(edit, page), 0);
  std::string name;
  q = page;
  r.GetMemberName(q, name);
  EXPECT_EQ(name, "Page words");
  EXPECT_EQ(r.GetMemberFormat(q), 2);
  EXPECT_EQ(box_.PendingAnswers(), 0u);
  EXPECT_TRUE(box_.Errors().empty()) << box_.Errors().front();
}

// The members of a format among many, their records read together, are
// those the look at each member one by one finds: live, of the format, in
// the member file.
TEST_F(TextRegistryTest, MembersOfAFormatAreTheLiveOnesOfThatFormat) {
  TTextRegistry r(rkText, nullptr, "text", dir_.string());
  const int32_t plain = r.AddMember("Plain words");
  const int32_t rich = r.AddRtf("{\\rtf1\\ansi\\b Rich words" + std::string(100, ' ') + "}");
  const int32_t page = r.AddObjectMember("Page words", 9);
  r.SetMemberFormat(page, 2);
  const int32_t gone = r.AddMember("Gone page");
  const int32_t last = r.AddObjectMember("Last page", 11);
  r.SetMemberFormat(last, 2);
  // A deleted record that still says it has a page.
  r.DeleteMember(gone, false);
  r.SetMemberFormat(gone, 2);
  ASSERT_TRUE(r.IsMemberDeleted(gone));
  int32_t at = gone;
  ASSERT_EQ(r.GetMemberFormat(at), 2);
  const std::vector<int32_t> all{plain, rich, page, gone, last};
  const struct {
    uint8_t format;
    std::vector<int32_t> found;
  } cases[] = {{2, {page, last}}, {1, {rich}}, {0, {plain}}};
  for (const auto& c : cases) {
    EXPECT_EQ(r.MembersOfFormat(all, c.format), c.found) << int{c.format};
    EXPECT_EQ(r.IRegistry::MembersOfFormat(all, c.format), c.found) << int{c.format};
  }
  EXPECT_EQ(r.MembersOfFormat({page, r.CountMemberRecords() + 1}, 2), std::vector<int32_t>{page})
      << "a position beyond the member file names no member";
  EXPECT_TRUE(box_.Errors().empty()) << box_.Errors().front();
}

// Slot files lie in the folder itself.
class TFlatSlots final : public ICollectionView {
 public:
  explicit TFlatSlots(fs::path root) : root_(std::move(root)) {}
  std::string GetFilespacePath(int32_t slot, const std::string& ext, int) override {
    return (root_ / (std::to_string(slot) + "." + ext)).string();
  }

 private:
  fs::path root_;
};

TEST_F(TextRegistryTest, HtmlReplacementKeepsTheTags) {
  TFlatSlots storage(dir_);
  TCollectionViewGuard storageGuard{&storage};
  TTextRegistry r(rkText, nullptr, "text", dir_.string());
  const int32_t p = r.AddObjectMember("red in red", 9);
  r.SetMemberFormat(p, 2);
  std::ofstream(dir_ / "9.HTM", std::ios::binary) << "<p class=\"red\">red in <b style=\"color:red\">R<i>E</i>D</b></p>";
  EXPECT_EQ(r.ReplaceMemberText(p, "red in red", "red", "blue", 0), 2);
  EXPECT_EQ(TTempFolder::Read(dir_ / "9.HTM"), "<p class=\"red\">blue in <b style=\"color:red\">b<i>l</i>ue</b></p>");
  std::string name;
  int32_t q = p;
  r.GetMemberName(q, name);
  EXPECT_EQ(name, "blue in blue");
  EXPECT_TRUE(box_.Errors().empty());
}

// A page's slot file planted as a link to a file of the user's: the name
// is replaced, the file outside is not written and the person is told why.
TEST_F(TextRegistryTest, HtmlReplacementDoesNotWriteThroughALinkOut) {
  TFlatSlots storage(dir_);
  TCollectionViewGuard storageGuard{&storage};
  TTempFolder outside;
  TTempFolder::Write(outside.Path() / "bashrc", "<p>red</p>");
  fs::create_symlink(outside.Path() / "bashrc", dir_ / "9.HTM");
  TTextRegistry r(rkText, nullptr, "text", dir_.string());
  const int32_t p = r.AddObjectMember("red", 9);
  r.SetMemberFormat(p, 2);
  EXPECT_EQ(r.ReplaceMemberText(p, "red", "red", "blue", 0), 1);
  EXPECT_EQ(TTempFolder::Read(outside.Path() / "bashrc"), "<p>red</p>");
  ASSERT_EQ(box_.Errors().size(), 1u);
  EXPECT_NE(box_.Errors()[0].find("leads outside the folder"), std::string::npos) << box_.Errors()[0];
}

TEST_F(TextRegistryTest, ExportNumbersLiveMembersOnly) {
  TTextRegistry r(rkComment, nullptr, "comment", dir_.string());
  r.AddMember("alpha");
  int32_t gone = r.AddItem("beta", 4);
  r.AddMember("gamma");
  int32_t user = 4;
  r.RemoveMemberUser(gone, user);
  const fs::path out = dir_ / "export.txt";
  r.ExportToTextFile(out.string(), false, 0);
  const std::string star21(21, '*');
  EXPECT_EQ(TTempFolder::Read(out), "***** #1 Text (Pos=1)\r\nalpha\r\n" + star21 + "\r\n\r\n***** #2 Text (Pos=3)\r\ngamma\r\n" +
                               star21 + "\r\n\r\n");
}

// A long export shows its progress and stops where it is cancelled.
TEST_F(TextRegistryTest, ExportShowsProgressAndStopsOnCancel) {
  testing::TScriptedProgress progress;
  TTextRegistry r(rkComment, nullptr, "comment", dir_.string());
  for (int i = 0; i < 20; ++i) r.AddMember("member " + std::to_string(100 + i));
  progress.CancelAfterPolls(1);  // the second poll, after 8 members, cancels
  const fs::path out = dir_ / "export.txt";
  r.ExportToTextFile(out.string(), false, 0);
  ASSERT_FALSE(progress.Views().empty());
  EXPECT_EQ(progress.Last().Caption, "Writing to: " + out.string());
  EXPECT_EQ(progress.Last().CountCaption, "Exported");
  EXPECT_EQ(progress.Last().CountValue, "8");
  const std::string text = TTempFolder::Read(out);
  EXPECT_NE(text.find("***** #8 Text"), std::string::npos);
  EXPECT_EQ(text.find("***** #9 Text"), std::string::npos);
}

}  // namespace
}  // namespace kv
