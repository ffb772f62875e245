// The learning-process backup: its header and the elements it holds, for
// the whole collection and for a branch.
#include <gtest/gtest.h>

#include <filesystem>

#include "exchange/text_export.h"
#include "foundation/document_text.h"
#include "testing/memorized_elements.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The element numbers of the "Begin Element #" lines, in file order.
std::vector<int32_t> ElementsIn(const std::string& text) {
  std::vector<int32_t> elements;
  const std::string tag = "Begin Element #";
  for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1))
    elements.push_back(std::stoi(text.substr(at + tag.size())));
  return elements;
}

class LearningBackupExport : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(S.Open()); }
  std::string Export(int32_t root, TTextExportMode mode) {
    TTextExportOptions o;
    o.Mode = mode;
    o.Components = false;
    const std::string file = (S.Folder.Path() / "backup.txt").string();
    EXPECT_TRUE(ExportBranchAsText(S.Db, root, file, o));
    return ReadFileToString(file);
  }
  testing::TScratchCollection S;
};

TEST_F(LearningBackupExport, HeaderRecordsAndHistoriesOfTheChosenElements) {
  const int32_t topic = S.AddElement(etTopic, 1, "Branch");
  const std::vector<int32_t> memorized = testing::MemorizeInThePast(S, {{etItem, 3, 2, topic}, {etItem, 5, 1, 1}});
  const int32_t pending = S.AddPendingElement(etItem, topic);
  const int32_t gone = S.AddElement(etItem, topic, "deleted");
  S.Db.DeleteElement(gone);

  const std::string all = Export(1, TTextExportMode::LearningAll);
  EXPECT_EQ(all.rfind("Learning process backup for: " + S.Db.CollectionPath + "\r\nCreated on: ", 0), 0u) << all;
  EXPECT_NE(all.find("\r\n\r\nFirstDay="), std::string::npos);
  EXPECT_NE(all.find("UserProfileFile=" + (S.Folder.Path() / "backup.LR1").string() + "\r\n\r\n"), std::string::npos);
  EXPECT_EQ(ElementsIn(all), (std::vector<int32_t>{1, topic, memorized[0], pending, memorized[1]}));
  EXPECT_EQ(all.find("Begin Component #"), std::string::npos) << "a backup holds no components";
  EXPECT_NE(all.find("Begin RepHist #" + std::to_string(memorized[0])), std::string::npos);

  // Memorized only: the header still, the pending element left out.
  const std::string learned = Export(1, TTextExportMode::LearningMemorized);
  EXPECT_EQ(learned.rfind("Learning process backup for: ", 0), 0u);
  for (int32_t e : ElementsIn(learned)) EXPECT_TRUE(S.Db.IsMemorized(e)) << e;
  EXPECT_EQ(ElementsIn(learned).size(), 2u + (S.Db.IsMemorized(1) ? 1u : 0u) + (S.Db.IsMemorized(topic) ? 1u : 0u));

  // A branch stops where the next subtree begins, or at the end of the tree.
  EXPECT_EQ(ElementsIn(Export(topic, TTextExportMode::LearningAll)), (std::vector<int32_t>{topic, memorized[0], pending}));
  EXPECT_EQ(ElementsIn(Export(memorized[1], TTextExportMode::LearningAll)), std::vector<int32_t>{memorized[1]});
  EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
}

}  // namespace
}  // namespace kv
