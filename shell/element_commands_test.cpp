// The element editing commands the main window decides itself: titles, the
// component clipbox and the access the editing modes need.
#include "shell/element_commands.h"

#include <gtest/gtest.h>

#include "collection/component_data.h"
#include "registries/registry.h"
#include "shell/shell_fixture.h"

namespace kv {
namespace {

class ElementCommands : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_TRUE(F.Start()); }
  testing::TShellFixture F;
  testing::TRecordingElementWindow Window;
};

TEST_F(ElementCommands, TitlesAreOneLineAndAnEmptyOneGivesTheDefault) {
  const int32_t e = F.AddPendingItem();
  EXPECT_GT(F.Shell->SetElementTitle(e, "  First line\r\nsecond line  "), 0);
  // The outer blanks are trimmed and each of the two line break characters becomes a full stop,
  // hence the two dots.
  EXPECT_EQ(F.Db().GetTitleText(e), "First line.. second line");
  EXPECT_TRUE(Window.Calls.empty());  // not shown: no caption to change

  // With the element on show, a title change must also reach the window's caption.
  Window.Shown = e;
  EXPECT_GT(F.Shell->SetElementTitle(e, ""), 0);
  EXPECT_EQ(F.Db().GetTitleText(e), F.Db().GetDefaultTitle(e, F.Db().CollectionName));
  EXPECT_EQ(Window.Calls.back(), "caption " + F.Db().GetTitleText(e));

  const std::string longTitle(200, 'x');
  F.Shell->SetElementTitle(e, longTitle);
  // Titles are limited in length: 200 characters must come back as 94 or fewer.
  EXPECT_LE(F.Db().GetTitleText(e).size(), 94u);
}

TEST_F(ElementCommands, TheClipBoxHoldsOneComponentAtATime) {
  TComponentData& data = *F.Db().ComponentData;
  // The data is set up with exactly two components, the second with bounds of its own, so that
  // taking number 2 can be told from taking number 1.
  data.DisposeComponents();
  ASSERT_TRUE(data.AddComponent(1, ctText));
  ASSERT_TRUE(data.AddComponent(2, ctImage));
  data.SetComponentBounds(2, 10, 20, 300, 200);
  data.ComponentNo = 2;
  Window.Data = &data;
  const int32_t e = F.AddPendingItem();
  F.Shell->SetElementTitle(e, "Capitals");

  EXPECT_TRUE(F.Shell->PutComponentInClipBox(2, e));
  // Held by reference, so the later checks see the shell's own box as it changes.
  const TComponentClipBox& box = F.Shell->ClipBox();
  EXPECT_EQ(box.Type, ctImage);
  EXPECT_EQ(box.Record.size(), ComponentRecordSize(ctImage));
  EXPECT_EQ(box.Width, data.GetWidth(2));
  EXPECT_EQ(box.Height, data.GetHeight(2));
  EXPECT_EQ(F.View.ClipBoxHint, "Component ClipBox\r\nComponent 2 of\r\n\"Capitals\"");

  EXPECT_FALSE(F.Shell->PutComponentInClipBox(1, e));
  EXPECT_EQ(F.Box.Errors().back(), "ClipBox not empty!");
  // The refused second take must leave component 2 in the box.
  EXPECT_EQ(box.ComponentNo, 2);

  // Closing the collection empties it.
  F.Shell->Collections().CloseCollection();
  EXPECT_FALSE(box.Holding());
  EXPECT_EQ(F.View.ClipBoxHint, "Component ClipBox (empty)");
  // The box is empty by now, so this is not the refusal for a held component.
  EXPECT_FALSE(F.Shell->PutComponentInClipBox(7, e));  // no such component
}

TEST_F(ElementCommands, TheTasklistBoxListsLiveMembersWithTheCurrentOne) {
  auto* registry = dynamic_cast<TRegistry*>(F.Db().Registries.TasklistRegistry.get());
  ASSERT_NE(registry, nullptr);
  // A new collection has the tasklist "Tasks".
  int32_t tasks = 0;
  ASSERT_TRUE(registry->FindMember("Tasks", tasks));
  const int32_t home = registry->AddMember("Home");
  const int32_t work = registry->AddMember("Work");
  const int32_t gone = registry->AddMember("Gone");
  registry->DeleteMember(gone, false);
  // Starts at a value the checks below do not expect, so a call that left current untouched would
  // show.
  int current = -2;
  const std::vector<TRegistryBoxEntry> entries = RegistryBoxEntries(registry, work, current);
  std::vector<std::pair<std::string, int32_t>> listed;
  for (const auto& e : entries) listed.emplace_back(e.Name, e.Position);
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, int32_t>>{{"Tasks", tasks}, {"Home", home}, {"Work", work}}));
  // The index counts from zero in the returned list: Tasks 0, Home 1, Work 2.
  EXPECT_EQ(current, 2);
  // A deleted member is not listed, so it has no index and current becomes -1.
  RegistryBoxEntries(registry, gone, current);
  EXPECT_EQ(current, -1);
  EXPECT_TRUE(RegistryBoxEntries(nullptr, 1, current).empty());
}

TEST(ElementModes, EditingAndDraggingNeedFullAccess) {
  // Learn-only access is refused just like read-only; the guard sets the mode for one pass of the
  // loop.
  for (auto [access, allowed] : {std::pair{amReadOnly, false}, {amLearnOnly, false}, {amFullAccess, true}}) {
    TAccessModeGuard guard(access);
    EXPECT_EQ(MayEnterEditingMode(), allowed) << access;
  }
  // Spot checks at indexes 2 and 5 pin the order of the table, which AddComponentCommandOf relies
  // on.
  EXPECT_EQ(std::string(AddComponentCommands[2].Caption), "&HTML");
  EXPECT_EQ(AddComponentCommands[2].Type, ctHTML);
  EXPECT_EQ(AddComponentCommands[5].Mode, emDragging);
  EXPECT_DOUBLE_EQ(AddComponentCommands[5].Size, 0.5);
}

}  // namespace
}  // namespace kv
