/*
 * Checks the sorting of the pending queue by ordinal against a scratch collection that is opened
 * before each test. One test compares the sorted queue in memory and again after closing and
 * reopening, one checks the integer keys made from ordinals, and one makes the queue's file
 * impossible to replace and expects the old order, a single error and no leftover temporary.
 */
#include "scheduling/pending_sort.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "collection/database.h"
#include "testing/immutable_file.h"
#include "testing/queue_values.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"

namespace kv {
namespace {

using testing::QueueValues;
using V = std::vector<int32_t>;

class PendingSort : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(s_.Open()); }
  // Pending elements with the ordinals given, in that queue order.
  V Pending(std::initializer_list<double> ordinals) {
    V elements;
    for (double o : ordinals) {
      elements.push_back(s_.AddPendingElement());
      s_.Db.SetOrdinal(elements.back(), o);
    }
    return elements;
  }

  testing::TScratchCollection s_;
  testing::TScriptedProgress progress_;
};

TEST_F(PendingSort, SmallestOrdinalFirstNegativeAndHugeOnesIncluded) {
  const V e = Pending({5, -3, 3e9, 2.5, -7, 0});
  SortPendingQueue(s_.Db);
  EXPECT_EQ(QueueValues(*s_.Db.PendingQueue), (V{e[4], e[1], e[5], e[3], e[0], e[2]}));
  // The file holds the same order: opening again finds it.
  s_.Close();
  ASSERT_TRUE(s_.Open());
  EXPECT_EQ(QueueValues(*s_.Db.PendingQueue), (V{e[4], e[1], e[5], e[3], e[0], e[2]}));
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{"Sorting completed"});
  EXPECT_EQ(progress_.Last().Caption, "Sorting pending queue");
}

TEST_F(PendingSort, KeysNeverOverflow) {
  // The key is the negated ordinal in hundredths, so 1.5 gives -150 and a smaller ordinal gets the
  // larger key. Beyond 21474836.47 on either side the key stays at the limit instead of wrapping.
  struct Case {
    double ordinal;
    int32_t key;
  } cases[] = {{0, 0}, {1.5, -150}, {-1.5, 150}, {21474836.47, -2147483647}, {1e12, -2147483647},
               {-21474836.47, 2147483647}, {-1e12, 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(PendingSortKey(c.ordinal), c.key) << c.ordinal;
}

TEST_F(PendingSort, AFailedReplaceLeavesTheQueueAsItWas) {
  const V e = Pending({9, 1, 5});
  // Replacing an immutable file fails with "Operation not permitted", the cause looked for below.
  // Setting the attribute may itself be refused, and then the test is skipped.
  testing::TImmutableFile locked(s_.Db.CollectionFile("info\\intact.dat"));
  if (!locked.Set()) GTEST_SKIP() << "no immutable files here";
  SortPendingQueue(s_.Db);
  EXPECT_EQ(QueueValues(*s_.Db.PendingQueue), e);
  EXPECT_TRUE(s_.Box.Informations().empty()) << "no success reported";
  // The failure is told once, with the file and its cause.
  ASSERT_EQ(s_.Box.Errors().size(), 1u) << testing::JoinedLines(s_.Box.Texts());
  EXPECT_NE(s_.Box.Errors()[0].find("intact.dat"), std::string::npos) << s_.Box.Errors()[0];
  EXPECT_NE(s_.Box.Errors()[0].find("Operation not permitted"), std::string::npos) << s_.Box.Errors()[0];
  const std::filesystem::path info = s_.Db.CollectionFile("info");
  // The trailing dot in the pattern keeps intact.dat itself from matching.
  for (const auto& entry : std::filesystem::directory_iterator(info))
    EXPECT_EQ(entry.path().filename().string().find("intact.dat."), std::string::npos) << "no temporary left";
}

}  // namespace
}  // namespace kv
