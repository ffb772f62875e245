// A run of erasures lets go of what the erased records named only once the
// record that no longer names it is in the element file: at every use let
// go, the file holds the user's record deleted, as a kill there would leave
// it. Erasing one element at a time holds the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "collection/database.h"
#include "collection/erasure_batch.h"
#include "testing/memory_registries.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

// The text registry in memory; at each use let go it reads the user's
// record from the element file.
class TWatchedTexts final : public testing::TMemoryRegistry {
 public:
  TWatchedTexts(const std::string& folder, const std::string& stem, std::vector<TMember>& store)
      : TMemoryRegistry(rkText, folder, stem, store), elements_(folder + "/info/elinfo.dat") {}
  void RemoveMemberUser(int32_t& position, int32_t& user) override {
    TItemInfo record{};
    std::ifstream file(elements_, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(user - 1) * static_cast<std::streamoff>(sizeof record));
    file.read(reinterpret_cast<char*>(&record), sizeof record);
    LetGoBy.push_back(user);
    if (!file || record.Status != esDeleted) NamedInTheFile.push_back(user);
    TMemoryRegistry::RemoveMemberUser(position, user);
  }
  std::vector<int32_t> LetGoBy, NamedInTheFile;

 private:
  std::string elements_;
};

// Memory registries, the text registry watched.
class TWatchingFactory final : public IRegistryFactory {
 public:
  std::unique_ptr<IRegistry> CreateRegistry(TRegistryKind kind, const std::string& folder, const std::string& stem,
                                            IRegistry* lexicon) override {
    if (kind != rkText) return inner_.CreateRegistry(kind, folder, stem, lexicon);
    auto texts = std::make_unique<TWatchedTexts>(folder, stem.empty() ? "text" : stem, inner_.Store(folder, kind, stem));
    Texts = texts.get();
    return texts;
  }
  std::unique_ptr<ITwinRegistries> CreateTwinRegistries(const std::string& folder, const std::string& language) override {
    return inner_.CreateTwinRegistries(folder, language);
  }
  TWatchedTexts* Texts = nullptr;

 private:
  testing::TMemoryRegistryFactory inner_;
};

class ErasureBatch : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(S.Open()); }
  // An element with a title of its own.
  int32_t Titled(TElementType type, int32_t parent, const std::string& title) {
    const int32_t e = S.AddPendingElement(type, parent);
    S.Db.SetTitleText(e, title);
    return e;
  }
  TWatchedTexts& Texts() { return *factory_.Texts; }

  TWatchingFactory factory_;
  testing::TScratchCollection S{0, &factory_};
};

TEST_F(ErasureBatch, ABranchLetsGoOfItsTitlesOnlyOnceItsRecordsAreDeletedInTheFile) {
  const int32_t branch = Titled(etTopic, 1, "Branch");
  const int32_t child = Titled(etTopic, branch, "Child");
  const std::vector<int32_t> erased = {branch, child, Titled(etItem, child, "Grandchild 1"),
                                       Titled(etItem, child, "Grandchild 2"), Titled(etItem, branch, "Child 2")};
  S.Db.DeleteBranch(branch);
  for (const int32_t e : erased) EXPECT_TRUE(S.Db.IsDeleted(e)) << e;
  std::vector<int32_t> letGo = Texts().LetGoBy;
  std::sort(letGo.begin(), letGo.end());
  EXPECT_EQ(letGo, erased) << "each erased element lets go of its title";
  EXPECT_EQ(Texts().NamedInTheFile, std::vector<int32_t>{}) << "let go while the file still held the record";
}

TEST_F(ErasureBatch, ASingleErasureLetsGoOnceItsRecordIsDeletedInTheFile) {
  const int32_t leaf = Titled(etItem, 1, "Leaf");
  ASSERT_TRUE(S.Db.DeleteElement(leaf));
  EXPECT_EQ(Texts().LetGoBy, std::vector<int32_t>{leaf});
  EXPECT_EQ(Texts().NamedInTheFile, std::vector<int32_t>{});
}

}  // namespace
}  // namespace kv
