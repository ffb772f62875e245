// Element texts that name files of the collection they came from, read into a
// collection with the real registries: pages keep their links to each other
// under their new slots, and a text file's stated length is checked against
// the file.
#include <gtest/gtest.h>

#include <filesystem>

#include "collection/element_text.h"
#include "collection/filespace_slots.h"
#include "foundation/document_text.h"
#include "registries/html_members.h"
#include "registries/registry_factory.h"
#include "registries/text_registry.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class ElementTextFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    Source.Folder = Elsewhere.Path().string();
  }
  TTextRegistry& Texts() { return *dynamic_cast<TTextRegistry*>(S.Db.GetRegistry(rkText)); }
  std::unique_ptr<TComponentData> Read(std::vector<std::string> lines) {
    auto d = std::make_unique<TComponentData>(&S.Db.View());
    LoadFromList(S.Db, *d, lines, false, false, Source);
    return d;
  }

  TRegistryFactory Factory;
  testing::TScratchCollection S{0, &Factory};
  TTempFolder Elsewhere;
  TElementTextSource Source;
  TImportTables Tables;
};

// Two pages of slots 17 and 18 of another collection, the first linking to
// the second: after the transfer the link names the second page's new slot.
TEST_F(ElementTextFiles, TransferredPagesLinkToTheNewSlotsOfEachOther) {
  const std::string linking = Elsewhere / "17.htm", linked = Elsewhere / "18.htm";
  TTempFolder::Write(linking, "<html><body><p>See <a href=\"KelvandorSlotFile=(18)\">the other page</a></p></body></html>");
  TTempFolder::Write(linked, "<html><body><p>The <b>other</b> page</p></body></html>");
  auto d = Read({"ComponentNo=2", "Begin Component #1", "Type=HTML", "HTMName=See the other page",
                 "HTMFile=" + linking, "End Component #1", "Begin Component #2", "Type=HTML",
                 "HTMName=The other page", "HTMFile=" + linked, "End Component #2"});
  ASSERT_EQ(d->ComponentNo, 2);
  const int32_t first = Texts().GetMemberSlot(d->GetTextMember(1));
  const int32_t second = Texts().GetMemberSlot(d->GetTextMember(2));
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  EXPECT_EQ(ImportSlotMap[17], first);
  EXPECT_EQ(ImportSlotMap[18], second);

  S.Db.ConvertQueuedHtmlFiles();
  const std::string page = ReadTextMemberHTML(Texts(), d->GetTextMember(1));
  EXPECT_NE(page.find("KelvandorSlotFile=(" + std::to_string(second) + ")\">the other page</a>"), std::string::npos)
      << page;
  EXPECT_TRUE(S.Box.Errors().empty()) << S.Box.Errors().front();
}

// The text of a plain text component travels in its registry text file at a
// stated offset and length; a length the file does not hold is reported with
// its cause, and the component keeps the text the element text carries.
TEST_F(ElementTextFiles, ATextLengthPastTheFilesEndIsReported) {
  const std::string reg = Elsewhere / "text.reg";
  const std::string entry = std::string(120, 'w') + std::string(6, '\0');
  TTempFolder::Write(reg, "head" + entry);
  const struct {
    const char* What;
    int Length;
    bool Read;
  } cases[] = {{"the whole entry", static_cast<int>(entry.size()), true},
               {"past the end", 2000, false},
               {"far past the end", 2147483000, false}};
  for (const auto& c : cases) {
    S.Box.Clear();
    auto d = Read({"ComponentNo=1", "Begin Component #1", "Type=Text", "Text=" + std::string(90, 'w'),
                   "TextFile=" + reg, "TextPos=5", "TextLen=" + std::to_string(c.Length), "End Component #1"});
    ASSERT_EQ(d->ComponentNo, 1) << c.What;
    if (c.Read) {
      EXPECT_EQ(d->GetComponentText(1), std::string(120, 'w')) << c.What;
      EXPECT_TRUE(S.Box.Errors().empty()) << c.What;
      continue;
    }
    EXPECT_EQ(d->GetComponentText(1), std::string(90, 'w')) << c.What;
    ASSERT_EQ(S.Box.Errors().size(), 1u) << c.What;
    EXPECT_NE(S.Box.Errors()[0].find("Cannot import from text file: " + reg), std::string::npos) << c.What;
    EXPECT_NE(S.Box.Errors()[0].find("runs past the end of the file"), std::string::npos) << S.Box.Errors()[0];
  }
}

}  // namespace
}  // namespace kv
