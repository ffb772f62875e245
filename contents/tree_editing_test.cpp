#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <random>
#include <stdexcept>
#include <utility>

#include "collection/consistency_check.h"
#include "collection/database.h"
#include "contents/contents.h"
#include "contents/contents_fixture.h"
#include "foundation/collection_access.h"
#include "foundation/element_window_services.h"
#include "foundation/queue.h"

namespace kv {
namespace {


// What the loaded part of a window shows against the collection: every
// read node lists its element's children in their order, every unread one
// shows an expand button exactly when the element has children.
std::vector<std::string> OutOfStep(TDatabase& db, TContents& window) {
  std::vector<std::string> faults;
  for (TContentsNode* node : window.Tree().Flatten()) {
    const std::string at = "#" + std::to_string(node->Element) + ": ";
    if (db.IsDeleted(node->Element)) faults.push_back(at + "a deleted element has a node");
    if (node->Parent != nullptr && node->Parent->Children[node->Row].get() != node)
      faults.push_back(at + "its row is wrong");
    if (node->Restored) {
      TQueue children("", false);
      db.CollectChildren(node->Element, children);
      std::vector<int32_t> stored, shown;
      for (int32_t i = 1; i <= children.Count(); ++i) stored.push_back(children.GetItem(i));
      for (const auto& c : node->Children) shown.push_back(c->Element);
      if (stored != shown) faults.push_back(at + "its children are not the collection's");
    } else if (node->HasChildren != db.HasChildren(node->Element)) {
      faults.push_back(at + "the expand button is wrong");
    }
  }
  return faults;
}

class TreeEditing : public ::testing::Test, public testing::TSmallTree {
 protected:
  TreeEditing() {
    CollectionAccess = amFullAccess;
    MakeConsistent();
    for (TContents* w : {&main_, &mirror_}) {
      w->SetView(&view_);
      w->RebuildTree();
    }
    main_.Other = &mirror_;
    mirror_.Other = &main_;
  }
  ~TreeEditing() override {
    CollectionAccess = amFullAccess;
    DragDropMode = 0;
  }
  void Select(TContents& w, int32_t element) { w.MakeVisible(element, true); }

  testing::TQuietContentsView view_;
  testing::TShownElements elWind_;
  TSeamGuard<IElementWindowServices> elWindGuard_{ElementWindowSeam, &elWind_};
  testing::TRecordingMessageBus bus_;
  TContents main_{S.Db};
  TContents mirror_{S.Db, true};
};

// Adds, inserts, deletions and moves at random, from either window, with
// branches unfolded in both: after each step both models pass Qt's model
// tester and show what the collection holds; at the end the collection is
// consistent.
TEST_F(TreeEditing, BothWindowsStayInStepThroughALongRandomSequence) {
  testing::TModelComplaints complaints;
  std::mt19937 draw(35);
  auto live = [&] {
    std::vector<int32_t> out;
    S.Db.WalkBranch(1, [&](int32_t e) {
      out.push_back(e);
      return true;
    });
    return out;
  };
  auto pick = [&](const std::vector<int32_t>& from) { return from[draw() % from.size()]; };
  for (int step = 0; step < 400; ++step) {
    const std::vector<int32_t> elements = live();
    TContents& w = draw() % 2 ? main_ : mirror_;
    const int32_t e = pick(elements), t = pick(elements);
    std::string what;
    switch (draw() % 6) {
      case 0:
        what = "add under " + std::to_string(e);
        w.AddChildElement(-1, e, etItem);
        break;
      case 1:
        if (e == 1) continue;
        what = "insert before " + std::to_string(e);
        w.InsertElementBefore(e, etTopic);
        break;
      case 2:
        if (e == 1 || elements.size() < 8) continue;
        what = "delete " + std::to_string(e);
        Select(w, e);
        w.DeleteSelectedBranch(false);
        break;
      case 3:
      case 4:
        if (e == 1 || (t == 1 && step % 2)) continue;
        what = "move " + std::to_string(e) + " to " + std::to_string(t);
        w.MoveNode(e, t, 0, t == 1 ? 0 : step % 2);
        break;
      case 5:
        what = "show " + std::to_string(e);
        Select(w, e);
        break;
    }
    for (TContents* window : {&main_, &mirror_}) {
      // A tester made now checks the model as it stands (one kept over a
      // rebuild would fetch rows inside the reset it is told of).
      QAbstractItemModelTester tester(&window->Tree(), QAbstractItemModelTester::FailureReportingMode::Warning);
      const std::vector<std::string> faults = OutOfStep(S.Db, *window);
      ASSERT_TRUE(faults.empty()) << "after step " << step << " (" << what << ") in "
                                  << (window->IsMirror() ? "the mirror: " : "the main window: ") << faults.front();
    }
    ASSERT_TRUE(complaints.Messages.empty()) << "after " << what << ": " << complaints.Messages.front();
  }
  EXPECT_EQ(CheckCollectionConsistency(S.Db), std::vector<std::string>{});
  EXPECT_TRUE(S.Box.Errors().empty()) << S.Box.Errors().front();
}

// A window that asks for elements and keeps those it is given; while
// Refuse is set it fails to take one.
class TChoiceTaker final : public IElementChoiceCaller {
 public:
  std::vector<std::pair<TElementChoiceKind, int32_t>> Given;
  bool Refuse = false;
  void ElementChosen(const TElementChoice& choice, int32_t element) override {
    if (Refuse) throw std::runtime_error("not taken");
    Given.emplace_back(choice.Kind, element);
  }
};

// The accepted element goes to the window that asked, once; a failed
// handover leaves the choice waiting; a caller that goes ends only its own
// choice; a choice without a caller or none at all is an error.
TEST_F(TreeEditing, AnAcceptedElementGoesOnceToTheWindowThatAsked) {
  TChoiceTaker caller, stranger;
  TElementChoice choice;
  choice.Kind = TElementChoiceKind::BranchChild;
  choice.Caller = &caller;
  choice.Preset = BetaOne;
  main_.StartElementChoice(choice);
  EXPECT_EQ(main_.GetSelectedElement(), BetaOne) << "the preset is shown";
  caller.Refuse = true;
  main_.AcceptChoice();
  ASSERT_FALSE(S.Box.Errors().empty());
  EXPECT_EQ(S.Box.Errors().back().rfind("Cannot set up Contents link", 0), 0u) << S.Box.Errors().back();
  EXPECT_TRUE(main_.ChoiceActive) << "the user may try another element";
  caller.Refuse = false;
  Select(main_, Gamma);
  main_.AcceptChoice();
  using Given = std::vector<std::pair<TElementChoiceKind, int32_t>>;
  EXPECT_EQ(caller.Given, (Given{{TElementChoiceKind::BranchChild, Gamma}}));
  EXPECT_FALSE(main_.ChoiceActive);
  S.Box.Clear();
  main_.AcceptChoice();
  EXPECT_EQ(S.Box.Errors(), std::vector<std::string>{"LinkStatus=lsInactive at TContents.LinkClick"});
  EXPECT_EQ(caller.Given.size(), 1u);

  main_.StartElementChoice(choice);
  main_.EndElementChoiceOf(&stranger);
  EXPECT_TRUE(main_.ChoiceActive);
  main_.EndElementChoiceOf(&caller);
  EXPECT_FALSE(main_.ChoiceActive);
  choice.Caller = nullptr;
  main_.StartElementChoice(choice);
  S.Box.Clear();
  main_.AcceptChoice();
  EXPECT_EQ(S.Box.Errors(), std::vector<std::string>{"Caller=nil at TContents.LinkClick"});
  EXPECT_FALSE(main_.ChoiceActive);
  EXPECT_TRUE(caller.Given.size() == 1 && stranger.Given.empty());

  // "To a branch" from the mirror: the main window waits, the mirror moves.
  Select(mirror_, Alpha);
  mirror_.Run(TContentsCommand::MoveToBranch);
  ASSERT_TRUE(main_.ChoiceActive);
  EXPECT_EQ(main_.Choice.Caller, &mirror_);
  Select(main_, Gamma);
  main_.AcceptChoice();
  EXPECT_EQ(S.Db.GetParent(Alpha), Gamma);
  EXPECT_EQ(mirror_.GetSelectedElement(), Gamma) << "the window that asked shows where the branch went";
  EXPECT_EQ(OutOfStep(S.Db, main_), std::vector<std::string>{});
  EXPECT_EQ(OutOfStep(S.Db, mirror_), std::vector<std::string>{});
}

TEST_F(TreeEditing, DeletionAsksAboutTheDescendantsFirst) {
  const int32_t three = S.AddElement(etTopic, Gamma, "three");
  S.AddElement(etTopic, three, "a");
  S.AddElement(etTopic, three, "b");
  S.AddElement(etTopic, three, "c");
  struct TCase {
    int32_t Element;
    std::vector<std::string> Questions;  // the start of each
  } cases[] = {
      {AlphaOne, {"Delete element?\r\n"}},
      {BetaOne, {"Warning! This element has a child!\r\nContinue?", "Delete element and a child?\r\n"}},
      {three, {"Warning! This element has 3 descendants!\r\nContinue?", "Delete element and 3 descendants?\r\n"}},
  };
  for (const TCase& c : cases) {
    // Refused at the last question, nothing goes.
    S.Box.Clear();
    for (size_t i = 0; i + 1 < c.Questions.size(); ++i) S.Box.Answer(mrYes);
    S.Box.Answer(mrNo);
    Select(main_, c.Element);
    EXPECT_FALSE(main_.DeleteSelectedBranch(true));
    EXPECT_FALSE(S.Db.IsDeleted(c.Element));
    const std::vector<std::string> asked = S.Box.Texts();
    ASSERT_EQ(asked.size(), c.Questions.size()) << c.Element;
    for (size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(asked[i].rfind(c.Questions[i], 0), 0u) << asked[i];
    // Answered Yes throughout, the branch goes.
    for (size_t i = 0; i < c.Questions.size(); ++i) S.Box.Answer(mrYes);
    EXPECT_TRUE(main_.DeleteSelectedBranch(true));
    EXPECT_TRUE(S.Db.IsDeleted(c.Element));
  }
  // The last child gone, the element window hears of its parent.
  EXPECT_EQ(bus_.Count(UM_LastChildRemoved), 2u);  // of Beta one and of "three"
  Select(main_, 1);
  EXPECT_FALSE(main_.DeleteSelectedBranch(false));
  // A refusal says so in an information; the error box is for faults.
  ASSERT_FALSE(S.Box.Informations().empty());
  EXPECT_EQ(S.Box.Informations().back().rfind("Cannot delete the tree root", 0), 0u);
  CollectionAccess = amLearnOnly;
  Select(main_, Gamma);
  EXPECT_FALSE(main_.DeleteSelectedBranch(false));
  EXPECT_FALSE(S.Db.IsDeleted(Gamma));
}

TEST_F(TreeEditing, InsertingBeforeStopsAboveTheChildrenLimitOnly) {
  S.Db.Settings.ChildrenLimit = 3;  // the root has 3 children
  EXPECT_NE(main_.InsertElementBefore(Alpha, etTopic), 0);
  EXPECT_EQ(main_.InsertElementBefore(Alpha, etTopic), 0);  // 4 > 3
  EXPECT_EQ(S.Box.Informations().back(), "Too many children");
  // Adding a child or inserting after never asks about the limit.
  EXPECT_NE(main_.AddChildElement(-1, 1, etTopic), 0);
  EXPECT_NE(main_.InsertElementAfter(Gamma, etItem), 0);
  EXPECT_EQ(S.Db.GetChildrenCount(1), 6);
  // With the root selected, inserting adds the root's last child.
  Select(main_, 1);
  const int32_t added = main_.InsertAtSelection(etItem);
  EXPECT_EQ(S.Db.GetLastChild(1), added);
}

TEST_F(TreeEditing, DropsAreTakenOnlyWhereAMoveCanGo) {
  struct TCase {
    uint8_t Mode;
    int32_t Dragged, Target;
    bool Accepted;
  } cases[] = {
      {0, Alpha, 1, true},          {1, Alpha, 1, false},      {0, Beta, BetaDeep, false},
      {1, Beta, BetaOne, false},    {0, Beta, Beta, false},    {0, AlphaOne, Gamma, true},
      {1, AlphaOne, BetaDeep, true},
  };
  for (const TCase& c : cases) {
    DragDropMode = c.Mode;
    EXPECT_EQ(main_.AcceptsDrop(c.Dragged, c.Target), c.Accepted) << c.Dragged << " on " << c.Target;
  }
  CollectionAccess = amLearnOnly;
  EXPECT_FALSE(main_.AcceptsDrop(AlphaOne, Gamma));
}

// However the selection was made, the dropped elements arrive in the order
// they stood in the tree.
TEST_F(TreeEditing, DroppedElementsKeepTheirTreeOrder) {
  Select(mirror_, Alpha);
  main_.Expand(main_.MakeVisible(Alpha, true), true);
  Select(mirror_, AlphaTwo);
  auto& selection = mirror_.Selection();
  selection.select(mirror_.Tree().IndexOf(mirror_.Tree().Find(Gamma)), QItemSelectionModel::Select);
  selection.select(mirror_.Tree().IndexOf(mirror_.Tree().Find(AlphaOne)), QItemSelectionModel::Select);
  ASSERT_EQ(mirror_.SelectedElements(), (std::vector<int32_t>{AlphaTwo, Gamma, AlphaOne}));
  main_.DropSelection(mirror_, BetaOne);
  TQueue children("", false);
  S.Db.CollectChildren(BetaOne, children);
  EXPECT_EQ(children.Count(), 4);
  EXPECT_EQ(children.GetItem(2), AlphaOne);
  EXPECT_EQ(children.GetItem(3), AlphaTwo);
  EXPECT_EQ(children.GetItem(4), Gamma);
  for (TContents* w : {&main_, &mirror_}) EXPECT_EQ(OutOfStep(S.Db, *w), std::vector<std::string>{});
}

// Untitled elements are collected under the target from the whole tree,
// also after the target's branch when the target is the last of its
// siblings.
TEST_F(TreeEditing, MovingEmptyElementsWalksTheWholeTree) {
  const int32_t before = S.AddPendingElement(etItem, Alpha);
  const int32_t after = S.AddPendingElement(etItem, Gamma);
  const int32_t target = S.AddPendingElement(etTopic, Beta);  // Beta's last child
  S.Db.SetTitleText(target, "Collected");
  const int32_t inside = S.AddPendingElement(etItem, target);
  ASSERT_EQ(S.Db.GetTitle(before), 0);
  Select(main_, target);
  main_.MoveEmptyElements();
  TQueue children("", false);
  S.Db.CollectChildren(target, children);
  ASSERT_EQ(children.Count(), 3);
  EXPECT_EQ(children.GetItem(1), inside);  // already there
  EXPECT_EQ(children.GetItem(2), before);
  EXPECT_EQ(children.GetItem(3), after);
  EXPECT_EQ(S.Db.GetParent(AlphaOne), Alpha) << "titled elements stay";
  EXPECT_EQ(CheckCollectionConsistency(S.Db), std::vector<std::string>{});
}

}  // namespace
}  // namespace kv
