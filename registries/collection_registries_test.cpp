// The collection object with the real registries on disk.
#include <gtest/gtest.h>

#include <filesystem>

#include "registries/registry.h"
#include "registries/registry_factory.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

TEST(CollectionRegistries, MembersSurviveClosingAndReopening) {
  TRegistryFactory factory;
  testing::TScratchCollection s(0, &factory);
  ASSERT_TRUE(s.Open());
  const fs::path folder = fs::path(s.Db.CollectionPath) / "registry";
  for (const char* file : {"text.mem", "text.reg", "text.lst", "text.ptr", "text.rtf", "comment.mem", "lexicon.mem",
                           "font.mem", "font.dat", "image.mem", "template.mem", "category.dat", "tasklist.dat"})
    EXPECT_TRUE(fs::exists(folder / file)) << file;

  const int32_t topic = s.AddElement(etTopic, 1, "Photosynthesis");
  const int32_t item = s.AddElement(etItem, topic, "Light reactions");
  IRegistry* texts = s.Db.Registries.TextRegistry.get();
  const int32_t shared = texts->AddItem("Chlorophyll", topic);
  EXPECT_EQ(texts->AddItem("Chlorophyll  \r\n", item), shared);
  s.Close();

  ASSERT_TRUE(s.Open());
  texts = s.Db.Registries.TextRegistry.get();
  EXPECT_NE(texts, nullptr);
  EXPECT_EQ(s.Db.GetTitleText(topic), "Photosynthesis");
  EXPECT_EQ(s.Db.GetTitleText(item), "Light reactions");
  int32_t found = 0;
  ASSERT_TRUE(texts->FindMember("Chlorophyll", found));
  EXPECT_EQ(found, shared);
  std::vector<int32_t> users;
  texts->GetNoOfUser(shared, users, false);
  EXPECT_EQ(users, (std::vector<int32_t>{topic, item}));
  EXPECT_EQ(texts->GetUseCount(shared), 2);

  // Users are named and judged by the open collection.
  auto* registry = dynamic_cast<TRegistry*>(texts);
  ASSERT_NE(registry, nullptr);
  std::vector<std::pair<std::string, int32_t>> lines;
  registry->ListUsers(shared, lines, false);
  EXPECT_EQ(lines, (std::vector<std::pair<std::string, int32_t>>{{"Photosynthesis", topic}, {"Light reactions", item}}));
  bool onlyUser = true;
  EXPECT_EQ(texts->GetFirstUser(shared, onlyUser), item);
  EXPECT_FALSE(onlyUser);
  s.Db.SetItemStatus(item, esDeleted);
  EXPECT_EQ(texts->GetFirstUser(shared, onlyUser), topic) << "a deleted element is passed over";
  EXPECT_TRUE(s.Box.Errors().empty()) << s.Box.Errors().front();
}

}  // namespace
}  // namespace kv
