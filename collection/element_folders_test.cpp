#include "collection/element_folders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collection/item_texts.h"
#include "collection/registry_services.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

std::vector<int32_t> Children(TDatabase& db, int32_t parent) {
  std::vector<int32_t> children;
  for (int32_t c = db.GetFirstChild(parent); c != 0; c = db.GetNextSibling(c)) children.push_back(c);
  return children;
}

// The elements below root that are not folders, in tree order.
std::vector<int32_t> Placed(TDatabase& db, int32_t root) {
  std::vector<int32_t> placed;
  TQueue all("", false);
  db.CollectDescendants(root, all);
  for (int32_t i = 1; i <= all.Count(); ++i)
    if (all.GetItem(i) != root && !db.IsDismissed(all.GetItem(i))) placed.push_back(all.GetItem(i));
  return placed;
}

TEST(ElementFolders, LevelsAndFoldersPerFolder) {
  const struct {
    int64_t count;
    int32_t size, levels, folders;
  } cases[] = {
      {150, 60, 2, 3},        // 150 elements: folders of 60, 60 and 30
      {60, 60, 1, 0},         // fits: nothing is moved
      {61, 60, 2, 2},
      {3601, 60, 3, 8},       // 60 x 8 x 8 = 3,840
      {10000, 70, 3, 12},     // 12 x 12 folders of 70
      {100000, 70, 3, 38},
      {4, 3, 2, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MinFoldersPerLevel(c.count, c.size), c.levels) << c.count << "/" << c.size;
    EXPECT_EQ(FoldersPerFolder(c.count, c.levels, c.size), c.folders) << c.count << "/" << c.size;
  }
}

struct TBranch {
  testing::TScratchCollection S;
  int32_t Root = 0;
  std::vector<int32_t> Elements;
  // A branch "Biology" of n pending items, the first titled, the others
  // with their default titles.
  explicit TBranch(int n) {
    EXPECT_TRUE(S.Open());
    Root = S.AddElement(etTopic, 1, "Biology");
    for (int i = 0; i < n; ++i) Elements.push_back(S.AddPendingElement(etItem, Root));
    S.Db.SetTitleText(Elements[0], "Cell");
    S.Box.Clear();
  }
  TDatabase& Db() { return S.Db; }
};

TEST(ElementFolders, ArrangeSplitsABranchAndRenumbers) {
  TBranch b(150);
  ArrangeInFolders(b.Db(), b.Root, 60, false);
  EXPECT_TRUE(b.S.Box.Errors().empty()) << testing::JoinedLines(b.S.Box.Errors());
  const std::vector<int32_t> folders = Children(b.Db(), b.Root);
  ASSERT_EQ(folders.size(), 3u);
  const size_t sizes[] = {60, 60, 30};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(b.Db().IsDismissed(folders[i]));
    EXPECT_TRUE(b.Db().IsTopic(folders[i]));
    EXPECT_EQ(Children(b.Db(), folders[i]).size(), sizes[i]);
    EXPECT_EQ(b.Db().GetTitleText(folders[i]), "[" + std::to_string(i + 1) + "] Biology");
  }
  EXPECT_EQ(Placed(b.Db(), b.Root), b.Elements);  // in their order, none lost
  EXPECT_EQ(b.Db().GetTitleText(b.Elements[0]), "Cell");  // a title of the user's stays
  EXPECT_EQ(b.Db().GetTitleText(b.Elements[61]), "[2.2] Biology");
}

TEST(ElementFolders, ATenThousandBranchRearrangedReusesNoOldFolder) {
  TBranch b(10000);
  ArrangeInFolders(b.Db(), b.Root, 70, false);
  const std::vector<int32_t> first = Children(b.Db(), b.Root);
  ASSERT_EQ(first.size(), 12u);
  // 143 of the 144 folders of the last level are needed; the last goes.
  EXPECT_EQ(b.Db().GetDescendantCount(b.Root), 10000 + 12 + 143);
  EXPECT_EQ(Children(b.Db(), first[11]).size(), 11u);
  EXPECT_EQ(b.Db().GetTitleText(Children(b.Db(), first[11])[10]), "[12.11] Biology");
  // Again, with folders of 100: the old folders are collected as
  // dispensable and deleted once emptied.
  ArrangeInFolders(b.Db(), b.Root, 100, false);
  EXPECT_TRUE(b.S.Box.Errors().empty()) << testing::JoinedLines(b.S.Box.Errors());
  EXPECT_EQ(Children(b.Db(), b.Root).size(), 100u);
  EXPECT_EQ(b.Db().GetDescendantCount(b.Root), 10000 + 100);
  for (int32_t f : first) EXPECT_TRUE(b.Db().IsDeleted(f)) << f;
  EXPECT_EQ(Placed(b.Db(), b.Root), b.Elements);
}

TEST(ElementFolders, KeptBranchesMoveWhole) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  const int32_t root = s.AddElement(etTopic, 1, "Notes");
  std::vector<int32_t> top;
  for (int i = 0; i < 5; ++i) top.push_back(s.AddElement(etTopic, root, "Note " + std::to_string(i)));
  const int32_t child = s.AddElement(etItem, top[1], "Detail");
  ArrangeInFolders(s.Db, root, 3, true);
  // Six descendants need two folders; the note with its detail counts once.
  const std::vector<int32_t> folders = Children(s.Db, root);
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(Children(s.Db, folders[0]), (std::vector<int32_t>{top[0], top[1], top[2]}));
  EXPECT_EQ(Children(s.Db, folders[1]), (std::vector<int32_t>{top[3], top[4]}));
  EXPECT_EQ(s.Db.GetParent(child), top[1]);
}

TEST(ElementFolders, OnlyEmptyFoldersWithoutTextsAreDispensable) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  s.Db.CollectionName = "Biology";
  const auto dismissed = [&](const std::string& title) {
    const int32_t e = s.AddPendingElement(etTopic, 1);
    s.Db.SetTitleText(e, title);
    s.Db.DismissElement(e);
    return e;
  };
  const int32_t empty = dismissed("[1.2] Chemistry");
  const int32_t holder = dismissed("[1.3] Chemistry");
  const int32_t inside = s.AddElement(etItem, holder, "Atom");
  const int32_t withTexts = dismissed("[1.4] Chemistry");
  TItemTexts texts;
  SetItemTexts(texts, "Question?", "Answer");
  s.Db.BuildComponentsFromTexts(withTexts, texts);
  const int32_t newTitle = dismissed("New: #5 (x)");  // dispensable, but not generated
  const int32_t pending = s.AddPendingElement(etTopic, 1);
  s.Db.SetTitleText(pending, "[2] Chemistry");
  TQueue set("", false), folders("", false);
  for (int32_t e : {empty, holder, withTexts, newTitle, pending}) set.Add(e, false);
  CollectDispensableFolders(s.Db, set, folders);
  EXPECT_TRUE(folders.Contains(empty));
  EXPECT_TRUE(folders.Contains(holder));
  EXPECT_FALSE(folders.Contains(withTexts));
  EXPECT_FALSE(folders.Contains(newTitle));
  EXPECT_FALSE(folders.Contains(pending));
  // Handed to the deletion anyway, a folder with a child or with texts stays.
  folders.Add(withTexts, false);
  DeleteDispensableFolders(s.Db, folders);
  EXPECT_TRUE(s.Db.IsDeleted(empty));
  EXPECT_FALSE(s.Db.IsDeleted(holder));
  EXPECT_FALSE(s.Db.IsDeleted(inside));
  EXPECT_FALSE(s.Db.IsDeleted(withTexts));
}

TEST(ElementFolders, OverpopulatedFolderByLimit) {
  const struct {
    uint16_t limit;
    int children;
    std::vector<size_t> folders;  // children of each new folder; none: left
  } cases[] = {
      {100, 99, {60, 39}},
      {100, 98, {}},
      {5, 4, {3, 1}},
      {1, 4, {3, 1}},  // a limit below 5 counts as 5
      {1, 3, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.limit) + " " + std::to_string(c.children));
    TBranch b(c.children);
    b.Db().Settings.ChildrenLimit = c.limit;
    EXPECT_TRUE(RearrangeOverpopulatedFolder(b.Db(), b.Root, false));
    std::vector<size_t> sizes;
    if (!c.folders.empty())
      for (int32_t f : Children(b.Db(), b.Root)) sizes.push_back(Children(b.Db(), f).size());
    EXPECT_EQ(sizes, c.folders);
    if (c.folders.empty()) {
      EXPECT_EQ(Children(b.Db(), b.Root), b.Elements);
    }
  }
  TBranch b(4);
  b.Db().Settings.ChildrenLimit = 5;
  b.S.Box.Answer(mrNo, "Rearrange overpopulated folder?");
  EXPECT_FALSE(RearrangeOverpopulatedFolder(b.Db(), b.Root, true));
  EXPECT_EQ(Children(b.Db(), b.Root), b.Elements);
}

struct TCategoryTree {
  testing::TScratchCollection S;
  int32_t Root = 0;
  TCategoryRecord Category{};
  TCategoryTree() {
    EXPECT_TRUE(S.Open());
    S.Db.Settings.ChildrenLimit = 5;
    Root = S.AddElement(etTopic, 1, "Languages");
    Category.Root = Root;
  }
  int32_t Fill(int32_t parent, int n) {
    int32_t last = 0;
    for (int i = 0; i < n; ++i) last = S.AddElement(etItem, parent, "Word");
    return last;
  }
  int32_t Depth(int32_t e) {
    int32_t depth = 0;
    for (; e != Root && e > 1; e = S.Db.GetParent(e)) ++depth;
    return depth;
  }
};

TEST(ElementFolders, AFullHookMovesToANewFolder) {
  // The hook's parent has room: one new sibling folder.
  {
    TCategoryTree t;
    const int32_t hook = t.S.AddElement(etTopic, t.Root, "Verbs");
    t.Fill(hook, 5);
    t.Category.Hook = hook;
    EXPECT_TRUE(RelocateFullHook(t.S.Db, t.Category));
    EXPECT_NE(t.Category.Hook, hook);
    EXPECT_EQ(t.S.Db.GetParent(t.Category.Hook), t.Root);
    EXPECT_TRUE(t.S.Db.IsDismissed(t.Category.Hook));
    EXPECT_EQ(t.S.Db.GetTitleText(t.Category.Hook).rfind("[2]", 0), 0u);
  }
  // The hook two levels below a full chain up to the full root: the root's
  // children are gathered in one folder and a nested chain starts beside it.
  {
    TCategoryTree t;
    const int32_t middle = t.S.AddElement(etTopic, t.Root, "Grammar");
    t.Fill(t.Root, 4);
    const int32_t hook = t.S.AddElement(etTopic, middle, "Verbs");
    t.Fill(middle, 4);
    t.Fill(hook, 5);
    t.Category.Hook = hook;
    EXPECT_TRUE(RelocateFullHook(t.S.Db, t.Category));
    const std::vector<int32_t> top = Children(t.S.Db, t.Root);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(t.S.Db.GetParent(middle), top[0]);
    EXPECT_EQ(t.Depth(t.Category.Hook), 3);
    EXPECT_TRUE(t.S.Db.IsDescendant(t.Category.Hook, top[1]));
    EXPECT_EQ(t.S.Db.GetChildrenCount(t.Category.Hook), 0);
  }
  // A hook outside its category's branch: the walk stops at the tree root.
  {
    TCategoryTree t;
    const int32_t elsewhere = t.S.AddElement(etTopic, 1, "Elsewhere");
    t.Fill(elsewhere, 5);
    t.Fill(1, 4);
    t.Category.Hook = elsewhere;
    const int32_t count = t.S.Db.GetElementCount();
    EXPECT_FALSE(RelocateFullHook(t.S.Db, t.Category));
    EXPECT_EQ(t.Category.Hook, elsewhere);
    EXPECT_EQ(t.S.Db.GetElementCount(), count);
  }
}

TEST(ElementFolders, SiblingPositionFromEitherEnd) {
  TCategoryTree t;
  std::vector<int32_t> words;
  for (int i = 0; i < 7; ++i) words.push_back(t.S.AddElement(etItem, t.Root, "Word"));
  for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(GetSiblingPosition(t.S.Db, words[i]), int32_t(i + 1)) << i;
  EXPECT_EQ(GetSiblingPosition(t.S.Db, t.Root), 1);
}

TEST(ElementFolders, AFullHookOnTheCategoryRootGathersOnlyTheLimit) {
  // The hook is the category's root, far beyond the limit: its first five
  // children go into a folder, the new hook is numbered after the
  // children left, and the others stay where they were.
  TCategoryTree t;
  const int32_t first = t.Fill(t.Root, 1);
  t.Fill(t.Root, 4);
  const int32_t sixth = t.Fill(t.Root, 1);
  t.Fill(t.Root, 6);
  t.Category.Hook = t.Root;
  EXPECT_TRUE(RelocateFullHook(t.S.Db, t.Category));
  const std::vector<int32_t> top = Children(t.S.Db, t.Root);
  ASSERT_EQ(top.size(), 9u);  // 7 left, the gathering folder, the new hook
  EXPECT_EQ(top[0], sixth);
  const int32_t gathered = top[7];
  EXPECT_EQ(Children(t.S.Db, gathered).size(), 5u);
  EXPECT_EQ(Children(t.S.Db, gathered).front(), first);
  EXPECT_EQ(t.Category.Hook, top[8]);
  // The category of this collection has no name: the number alone.
  EXPECT_EQ(t.S.Db.GetTitleText(gathered), "[8]");
  EXPECT_EQ(t.S.Db.GetTitleText(t.Category.Hook), "[9]");
}

}  // namespace
}  // namespace kv
