#include "contents/contents_tree.h"

#include <gtest/gtest.h>

#include "collection/database.h"
#include "contents/contents_fixture.h"
#include "collection/element_names.h"

namespace kv {
namespace {

class ContentsTree : public ::testing::Test, public testing::TSmallTree {
 protected:
  ContentsTree() { tree_.Reset(); }
  std::string Text(const QModelIndex& i) { return tree_.data(i).toString().toStdString(); }
  std::vector<int32_t> ChildElements(const TContentsNode* n) {
    std::vector<int32_t> out;
    for (const auto& c : n->Children) out.push_back(c->Element);
    return out;
  }

  // What Find must answer: the first node in tree order that shows the
  // element, found by walking every loaded node.
  TContentsNode* Walked(int32_t element) {
    for (TContentsNode* n : tree_.Flatten())
      if (n->Element == element) return n;
    return nullptr;
  }
  void ExpectFindAsTheWalk(const char* after) {
    for (int32_t e = 0; e <= S.Db.GetElementCount() + 1; ++e)
      EXPECT_EQ(tree_.Find(e), Walked(e)) << "element " << e << " after " << after;
  }

  TContentsTree tree_{S.Db};
};

// Qt's model tester reads the whole model (fetching every branch) when it
// is attached and after every layout change, and checks each signal.
TEST_F(ContentsTree, PassesTheModelTester) {
  testing::TModelComplaints complaints;
  {
    QAbstractItemModelTester tester(&tree_, QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_NE(tree_.Find(BetaDeep), nullptr);  // fetched by the tester
    TContentsNode* beta = tree_.Find(Beta);
    tree_.Unrestore(beta);
    EXPECT_EQ(tree_.rowCount(tree_.IndexOf(beta)), 0);
    tree_.Restore(beta);
    tree_.Restore(tree_.Find(BetaOne));
    tree_.SetTitle(tree_.Find(Gamma), "Aa");
    tree_.SetStateImage(tree_.Find(Gamma), 3);
    tree_.Sorted = true;
    tree_.SortBranch(tree_.Root());
    EXPECT_EQ(tree_.Root()->Children[0]->Element, Gamma);
    // Elements linked in after their parents were read.
    tree_.AddLinkedNode(S.AddElement(etItem, Beta, "Beta two"));
    tree_.AddLinkedNode(S.Db.AddNewElement(0, Gamma, etTopic, lmPrevSibling));
    tree_.Remove(tree_.Find(Alpha));
    tree_.Unrestore(tree_.Root());
  }
  EXPECT_TRUE(complaints.Messages.empty()) << complaints.Messages.front();
}

TEST_F(ContentsTree, LoadsOneLevelPerRestore) {
  ASSERT_EQ(tree_.rowCount(), 1);
  const QModelIndex root = tree_.index(0, 0);
  EXPECT_EQ(tree_.data(root, TContentsTree::ElementRole).toInt(), 1);
  EXPECT_TRUE(tree_.hasChildren(root));
  EXPECT_EQ(tree_.rowCount(root), 0);
  ASSERT_TRUE(tree_.canFetchMore(root));

  tree_.fetchMore(root);
  EXPECT_FALSE(tree_.canFetchMore(root));
  EXPECT_EQ(ChildElements(tree_.Root()), (std::vector<int32_t>{Alpha, Beta, Gamma}));
  const QModelIndex beta = tree_.index(1, 0, root);
  EXPECT_EQ(Text(beta), "Beta");
  EXPECT_EQ(tree_.parent(beta), root);
  // Below the first level nothing is read yet, but Beta shows it has children.
  EXPECT_TRUE(tree_.hasChildren(beta));
  EXPECT_EQ(tree_.rowCount(beta), 0);
  EXPECT_FALSE(tree_.hasChildren(tree_.index(2, 0, root)));  // Gamma
  EXPECT_TRUE(tree_.flags(tree_.index(2, 0, root)).testFlag(Qt::ItemNeverHasChildren));
  EXPECT_FALSE(tree_.Restore(tree_.Root()));  // restored already

  tree_.fetchMore(beta);
  const QModelIndex betaOne = tree_.index(0, 0, beta);
  EXPECT_EQ(Text(betaOne), "Beta one");
  EXPECT_EQ(tree_.data(betaOne, TContentsTree::StateImageRole).toInt(), ElementStateIndex(esPending, etTopic));

  // Dropping a branch and reading it again picks up what changed meanwhile.
  const int32_t added = S.AddElement(etItem, Beta, "Beta two");
  tree_.Unrestore(tree_.NodeOf(beta));
  EXPECT_EQ(tree_.rowCount(beta), 0);
  EXPECT_TRUE(tree_.canFetchMore(beta));
  tree_.fetchMore(beta);
  EXPECT_EQ(ChildElements(tree_.NodeOf(beta)), (std::vector<int32_t>{BetaOne, added}));

  tree_.Remove(tree_.NodeOf(beta));
  EXPECT_EQ(ChildElements(tree_.Root()), (std::vector<int32_t>{Alpha, Gamma}));
  EXPECT_EQ(tree_.Find(BetaOne), nullptr);
  EXPECT_EQ(tree_.Find(Gamma)->Row, 1);
}

TEST_F(ContentsTree, FindsNodesInTreeOrder) {
  tree_.Restore(tree_.Root());
  tree_.Restore(tree_.Find(Alpha));
  tree_.Restore(tree_.Find(Beta));
  std::vector<int32_t> order;
  for (const TContentsNode* n : tree_.Flatten()) order.push_back(n->Element);
  EXPECT_EQ(order, (std::vector<int32_t>{1, Alpha, AlphaOne, AlphaTwo, Beta, BetaOne, Gamma}));
  EXPECT_EQ(tree_.AbsoluteIndex(tree_.Find(BetaOne)), 5);
  EXPECT_EQ(tree_.Find(BetaDeep), nullptr);  // not loaded
  EXPECT_EQ(tree_.FindChild(tree_.Find(Alpha), AlphaTwo)->Element, AlphaTwo);
  EXPECT_EQ(tree_.FindChild(tree_.Find(Alpha), BetaOne), nullptr);
}

TEST_F(ContentsTree, SortedKeepsTitlesInOrderAndIndexesValid) {
  const int32_t aardvark = S.AddElement(etItem, 1, "Aardvark");
  tree_.Restore(tree_.Root());
  const QPersistentModelIndex gamma = tree_.IndexOf(tree_.Find(Gamma));
  tree_.Sorted = true;
  tree_.SortBranch(tree_.Root());
  EXPECT_EQ(ChildElements(tree_.Root()), (std::vector<int32_t>{aardvark, Alpha, Beta, Gamma}));
  EXPECT_EQ(gamma.row(), 3);
  tree_.Restore(tree_.Find(Alpha));
  EXPECT_EQ(ChildElements(tree_.Find(Alpha)), (std::vector<int32_t>{AlphaOne, AlphaTwo}));
}

TEST_F(ContentsTree, LinkedElementsTakeTheirPlaceAmongLoadedSiblings) {
  tree_.Restore(tree_.Root());
  tree_.Restore(tree_.Find(Alpha));
  // Before Beta, at the end of Alpha's children, below a leaf, below an
  // unread branch.
  const int32_t beforeBeta = S.Db.AddNewElement(0, Beta, etTopic, lmPrevSibling);
  const int32_t lastOfAlpha = S.AddElement(etItem, Alpha, "Alpha three");
  const int32_t underGamma = S.AddElement(etItem, Gamma, "Gamma one");
  const int32_t underBetaOne = S.AddElement(etItem, BetaOne, "Beta one two");
  EXPECT_EQ(tree_.AddLinkedNode(beforeBeta)->Row, 1);
  EXPECT_EQ(tree_.AddLinkedNode(lastOfAlpha)->Element, lastOfAlpha);
  EXPECT_EQ(tree_.AddLinkedNode(underGamma), nullptr);
  EXPECT_EQ(tree_.AddLinkedNode(underBetaOne), nullptr);
  EXPECT_EQ(ChildElements(tree_.Root()), (std::vector<int32_t>{Alpha, beforeBeta, Beta, Gamma}));
  EXPECT_EQ(ChildElements(tree_.Find(Alpha)), (std::vector<int32_t>{AlphaOne, AlphaTwo, lastOfAlpha}));
  EXPECT_EQ(tree_.AddLinkedNode(lastOfAlpha), tree_.Find(lastOfAlpha)) << "no second node";
  EXPECT_EQ(ChildElements(tree_.Find(Alpha)).size(), 3u);
  // The leaf now unfolds, and reads its child then.
  const QModelIndex gamma = tree_.IndexOf(tree_.Find(Gamma));
  EXPECT_FALSE(tree_.flags(gamma).testFlag(Qt::ItemNeverHasChildren));
  ASSERT_TRUE(tree_.canFetchMore(gamma));
  tree_.fetchMore(gamma);
  EXPECT_EQ(ChildElements(tree_.Find(Gamma)), (std::vector<int32_t>{underGamma}));
  EXPECT_EQ(tree_.Find(underBetaOne), nullptr);

  // Sorted, a new title goes where the sort would put it.
  tree_.Sorted = true;
  tree_.SortBranch(tree_.Root());
  const int32_t betaTwo = S.AddElement(etItem, 1, "Beta two");
  EXPECT_EQ(tree_.AddLinkedNode(betaTwo)->Row, 3);
  EXPECT_EQ(ChildElements(tree_.Root()), (std::vector<int32_t>{beforeBeta, Alpha, Beta, betaTwo, Gamma}));
  EXPECT_TRUE(S.Box.Errors().empty()) << S.Box.Errors().front();
}

// The tree window takes a deletion as the collection does: only the mark 1
// (or a deleted record) takes an element out of the tree. An element whose
// damaged mark reads otherwise stays linked in, and the repair sets the mark
// to 1.
TEST_F(ContentsTree, OnlyTheCollectionsDeletionMarkKeepsALinkedElementOut) {
  tree_.Restore(tree_.Root());
  tree_.Restore(tree_.Find(Alpha));
  const int32_t marked = S.AddElement(etItem, Alpha, "Alpha three");
  const int32_t deleted = S.AddElement(etItem, Alpha, "Alpha four");
  TContentsRecord r = S.Db.GetContentsRecord(marked);
  r.Deleted = 2;
  S.Db.SetContentsRecord(marked, r);
  r = S.Db.GetContentsRecord(deleted);
  r.Deleted = 1;
  S.Db.SetContentsRecord(deleted, r);
  ASSERT_FALSE(S.Db.DeletedInTree(marked));
  ASSERT_TRUE(S.Db.DeletedInTree(deleted));
  ASSERT_NE(tree_.AddLinkedNode(marked), nullptr);
  EXPECT_EQ(tree_.AddLinkedNode(deleted), nullptr);
  EXPECT_EQ(ChildElements(tree_.Find(Alpha)), (std::vector<int32_t>{AlphaOne, AlphaTwo, marked}));
}

// Find takes a node by its element's number: the index follows every node
// read, linked in, moved, sorted, removed and dropped, and where a damaged
// tree lists an element at two places it answers the first in tree order.
TEST_F(ContentsTree, FindFollowsEveryChangeOfTheLoadedNodes) {
  ExpectFindAsTheWalk("the reset");
  tree_.Restore(tree_.Root());
  tree_.Restore(tree_.Find(Alpha));
  tree_.Restore(tree_.Find(Beta));
  ExpectFindAsTheWalk("restoring");
  const int32_t linked = S.AddElement(etItem, Alpha, "Alpha three");
  ASSERT_NE(tree_.AddLinkedNode(linked), nullptr);
  ExpectFindAsTheWalk("a node linked in");
  tree_.Move(tree_.Find(AlphaTwo), tree_.Root(), 0);
  ExpectFindAsTheWalk("a move");

  // Beta one's children run on into Alpha's: Alpha one and Alpha three
  // stand at two places, the first under Alpha.
  TContentsRecord deep = S.Db.GetContentsRecord(BetaDeep);
  deep.NextSibling = AlphaOne;
  S.Db.SetContentsRecord(BetaDeep, deep);
  tree_.Restore(tree_.Find(BetaOne));
  TContentsNode* underAlpha = tree_.Find(AlphaOne);
  ASSERT_NE(underAlpha, nullptr);
  EXPECT_EQ(underAlpha->Parent->Element, Alpha);
  ExpectFindAsTheWalk("an element read at a second place");
  // Alpha moves after Gamma: the place under Beta one comes first now.
  tree_.Move(tree_.Find(Alpha), tree_.Root(), static_cast<int>(tree_.Root()->Children.size()));
  EXPECT_EQ(tree_.Find(AlphaOne)->Parent->Element, BetaOne);
  ExpectFindAsTheWalk("a move of the first place behind the second");
  tree_.Sorted = true;
  tree_.SortBranch(tree_.Root());
  ExpectFindAsTheWalk("sorting");
  tree_.Remove(tree_.Find(BetaOne));
  EXPECT_EQ(tree_.Find(AlphaOne), underAlpha);
  ExpectFindAsTheWalk("removing a branch");
  tree_.Unrestore(tree_.Find(Alpha));
  ExpectFindAsTheWalk("dropping a branch's children");
  tree_.Unrestore(tree_.Root());
  ExpectFindAsTheWalk("dropping the whole tree");
  tree_.Reset();
  tree_.Restore(tree_.Root());
  tree_.Restore(tree_.Find(Beta));
  tree_.Restore(tree_.Find(BetaOne));
  ExpectFindAsTheWalk("a reload");
}

// A long child list is listed whole; only a list that returns to an element
// it has listed is cut, and reported.
TEST_F(ContentsTree, LongListsStayWholeCircularListsAreCut) {
  std::vector<int32_t> many;
  for (int i = 0; i < 600; ++i) many.push_back(S.AddElement(etItem, Gamma));
  const int32_t deepChild = S.AddElement(etItem, many[550], "deep");
  (void)deepChild;
  tree_.Restore(tree_.Root());
  TContentsNode* gamma = tree_.Find(Gamma);
  tree_.Restore(gamma);
  ASSERT_EQ(gamma->Children.size(), 600u);
  EXPECT_TRUE(gamma->Children[550]->HasChildren);
  EXPECT_TRUE(tree_.canFetchMore(tree_.IndexOf(gamma->Children[550].get())));
  EXPECT_TRUE(S.Box.Errors().empty());

  // Alpha two's next sibling leads back to Alpha one.
  TContentsRecord r = S.Db.GetContentsRecord(AlphaTwo);
  r.NextSibling = AlphaOne;
  S.Db.SetContentsRecord(AlphaTwo, r);
  TContentsNode* alpha = tree_.Find(Alpha);
  EXPECT_TRUE(tree_.Restore(alpha));
  EXPECT_EQ(ChildElements(alpha), (std::vector<int32_t>{AlphaOne, AlphaTwo}));
  ASSERT_EQ(S.Box.Errors().size(), 1u);
  EXPECT_NE(S.Box.Errors()[0].find("Possibly circular"), std::string::npos);
}

}  // namespace
}  // namespace kv
